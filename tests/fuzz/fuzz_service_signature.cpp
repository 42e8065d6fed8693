// The service's request check (RequestVerifier). Input: "<ts>\n<sig>[\n<now>]"; a missing
// line is an absent parameter. The application's own signing is checked against it too.
#include "fuzzcommon.h"

#include "catalog/signedurl.h"
#include "service/requestverifier.h"

#include <QList>
#include <QUrlQuery>

static const QByteArray kKey = QByteArrayLiteral("fuzz-signing-key-23chars");
static constexpr qint64 kWindow = 300;
static constexpr qint64 kNow = 1766300000;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    return 0;
}

static bool withinWindow(qint64 stamp, qint64 now)
{
    const __int128 skew = static_cast<__int128>(now) - stamp;
    return skew <= kWindow && skew >= -kWindow;
}

static void checkResult(const RequestVerifier::Result &result)
{
    FUZZ_CHECK(result.accepted == (result.httpStatus == 200));
    FUZZ_CHECK(result.accepted || result.httpStatus == 400 || result.httpStatus == 401 ||
               result.httpStatus == 403);
    FUZZ_CHECK(result.accepted == result.error.isEmpty());
    FUZZ_CHECK(!result.error.contains(QString::fromLatin1(kKey)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QList<QByteArray> lines = input.split('\n');
    const QByteArray ts = lines.value(0);
    const QByteArray sig = lines.size() > 1 ? lines.at(1) : QByteArray();
    bool nowGiven = false;
    const qint64 now = lines.size() > 2 ? lines.at(2).toLongLong(&nowGiven) : 0;
    const qint64 clock = nowGiven ? now : kNow;

    const RequestVerifier verifier(kKey, kWindow);
    const RequestVerifier::Result given = verifier.verify(ts, sig, clock);
    checkResult(given);
    const QByteArray expected = RequestVerifier::hmacHex(kKey, ts);
    FUZZ_CHECK(expected.size() == 64);
    // A signature is accepted only when it is the right one, in either case of hex.
    if (given.accepted)
        FUZZ_CHECK(sig.toLower() == expected);

    // The right signature is accepted exactly when the time is well formed and in the window;
    // one wrong digit in it never is.
    const RequestVerifier::Result right = verifier.verify(ts, expected, clock);
    checkResult(right);
    bool numeric = false;
    const qint64 stamp = ts.toLongLong(&numeric);
    if (right.accepted) {
        FUZZ_CHECK(numeric && withinWindow(stamp, clock));
        FUZZ_CHECK(QByteArray::number(stamp) == ts);
        FUZZ_CHECK(verifier.verify(ts, expected.toUpper(), clock).accepted);
        QByteArray wrong = expected;
        const qsizetype at = qsizetype(size % 64);
        wrong[at] = wrong[at] == '0' ? '1' : '0';
        FUZZ_CHECK(!verifier.verify(ts, wrong, clock).accepted);
    } else if (numeric && stamp >= 0 && QByteArray::number(stamp) == ts && ts.size() <= 18) {
        FUZZ_CHECK(!withinWindow(stamp, clock));
    }

    // The application's signature (Qt) is the service's (OpenSSL), under any key.
    FUZZ_CHECK(requestSignature(input, ts) == RequestVerifier::hmacHex(input, ts));

    // An address the application signs now is accepted by the service now.
    if (nowGiven && now >= 0 && now < 1000000000000000000) {
        const QString url =
            buildSignedUrl(QStringLiteral("https://example.invalid/api"), kKey, now);
        const QUrlQuery query(QUrl(url).query());
        const QByteArray signedTs = query.queryItemValue(QStringLiteral("ts")).toLatin1();
        const QByteArray signedSig = query.queryItemValue(QStringLiteral("sig")).toLatin1();
        FUZZ_CHECK(verifier.verify(signedTs, signedSig, now).accepted);
    }
    return 0;
}
