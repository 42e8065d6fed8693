/*
 * Checks the service's request signature code with two table-driven tests. One compares the HMAC
 * helper with published SHA-256 vectors; the other passes timestamp and signature pairs through a
 * verifier and compares acceptance, HTTP status and error text. Qt Test calls each _data function
 * first to fill the rows, then runs the function of the same name once per row. Expected
 * signatures are computed through Qt directly, not through the verifier, and the current time is a
 * fixed number, so the results do not depend on when the test runs.
 */
#include "service/requestverifier.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QTest>

namespace {

const QByteArray kKey = "service-signing-key-24ch";
constexpr qint64 kWindow = 300;
constexpr qint64 kNow = 1766275200;

// What the client sends (catalog/signedurl.cpp signs the same way).
QByteArray clientSignature(const QByteArray &key, qint64 ts)
{
    return QMessageAuthenticationCode::hash(QByteArray::number(ts), key, QCryptographicHash::Sha256)
        .toHex();
}

} // namespace

class RequestVerifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hmacMatchesRfc4231_data();
    void hmacMatchesRfc4231();
    void verify_data();
    void verify();
};

void RequestVerifierTest::hmacMatchesRfc4231_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("mac");
    QTest::newRow("case 1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                            << QByteArray("b0344c61d8db38535ca8afceaf0bf12b"
                                          "881dc200c9833da726e9376c2e32cff7");
    QTest::newRow("case 2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                            << QByteArray("5bdcc146bf60754e6a042426089575c7"
                                          "5a003f089d2739839dec58b964ec3843");
    // The 131-byte key is longer than the 64-byte block of SHA-256, so HMAC hashes it first; the
    // 20-byte and 4-byte keys above are padded instead.
    QTest::newRow("case 6 long key")
        << QByteArray(131, '\xaa')
        << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
        << QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

void RequestVerifierTest::hmacMatchesRfc4231()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, mac);
    QCOMPARE(RequestVerifier::hmacHex(key, data), mac);
}

void RequestVerifierTest::verify_data()
{
    QTest::addColumn<QByteArray>("ts"); // null: not in the query
    QTest::addColumn<QByteArray>("sig");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    // Signs the very timestamp it sends, so the signature is right in these rows and the time
    // window alone decides. With 300 seconds allowed, 1766274900 still passes and 1766274899 is
    // expired; both ends of the window are included.
    const auto signedRow = [](const char *name, qint64 ts, int status, const char *error) {
        QTest::newRow(name) << QByteArray::number(ts) << clientSignature(kKey, ts) << status
                            << QString::fromLatin1(error);
    };
    signedRow("fresh", kNow, 200, "");
    signedRow("oldest accepted", kNow - kWindow, 200, "");
    signedRow("newest accepted", kNow + kWindow, 200, "");
    signedRow("stale", kNow - kWindow - 1, 403, "request expired");
    signedRow("future", kNow + kWindow + 1, 403, "request expired");
    signedRow("epoch", 0, 403, "request expired");
    // A stamp of 18 digits is still read as a number and fails on its age, while the one of 19
    // digits below is refused as malformed, although it would fit into a qint64.
    signedRow("largest decimal", 999999999999999999LL, 403, "request expired");

    const QByteArray ts = QByteArray::number(kNow);
    const QByteArray sig = clientSignature(kKey, kNow);
    QTest::newRow("upper-case hex") << ts << sig.toUpper() << 200 << QString();

    const QString missing = QStringLiteral("missing signature");
    QTest::newRow("no ts") << QByteArray() << sig << 401 << missing;
    QTest::newRow("no sig") << ts << QByteArray() << 401 << missing;
    QTest::newRow("neither") << QByteArray() << QByteArray() << 401 << missing;

    // These rows expect 400 although the signature was made for a different text, so the format is
    // judged before the signature. The first entry is empty but not null, which counts as
    // malformed rather than missing.
    const QString malformed = QStringLiteral("malformed timestamp");
    const QList<QByteArray> badStamps = {"",
                                         "17662752OO",
                                         "+1766275200",
                                         "-1766275200",
                                         " 1766275200",
                                         "1766275200 ",
                                         "01766275200",
                                         "1766275200.0",
                                         "0x69474f80",
                                         "1000000000000000000"};
    for (const QByteArray &bad : badStamps) {
        QTest::addRow("ts \"%s\"", bad.constData()) << bad << sig << 400 << malformed;
    }

    const QString badSignature = QStringLiteral("bad signature");
    QTest::newRow("empty sig") << ts << QByteArray("") << 403 << badSignature;
    QTest::newRow("sig of another second")
        << ts << clientSignature(kKey, kNow - 1) << 403 << badSignature;
    QTest::newRow("63 digits") << ts << sig.chopped(1) << 403 << badSignature;
    QTest::newRow("65 digits") << ts << sig + '0' << 403 << badSignature;
    // Works on a copy because sig is const, and replaces two characters with two, so the length
    // stays 64 and the digits alone are wrong.
    QTest::newRow("not hex") << ts << QByteArray(sig).replace(10, 2, "zz") << 403 << badSignature;
    // Picks the new digit by the old one, so that the result differs from the right signature
    // whatever it ends in.
    QTest::newRow("last digit changed")
        << ts << sig.chopped(1) + (sig.endsWith('0') ? '1' : '0') << 403 << badSignature;
    QTest::newRow("key one short")
        << ts << clientSignature(kKey.chopped(1), kNow) << 403 << badSignature;
    QTest::newRow("key one longer")
        << ts << clientSignature(kKey + 'x', kNow) << 403 << badSignature;
}

void RequestVerifierTest::verify()
{
    QFETCH(QByteArray, ts);
    QFETCH(QByteArray, sig);
    QFETCH(int, status);
    QFETCH(QString, error);

    const RequestVerifier verifier(kKey, kWindow);
    const RequestVerifier::Result result = verifier.verify(ts, sig, kNow);
    QCOMPARE(result.accepted, status == 200);
    QCOMPARE(result.httpStatus, status);
    QCOMPARE(result.error, error);
    QVERIFY(!result.error.contains(QString::fromLatin1(kKey)));
}

SONORIFT_TEST_GUILESS_MAIN(RequestVerifierTest)
#include "tst_requestverifier.moc"
