// Update-check replies through the updater's own decision, YtDlpUpdater::evaluateCheckReply,
// and version ordering. The first input byte picks the key the build is taken to have:
// none, the harness's own, or an unusable one; with bit 0x80 the reply's fields are signed
// with the harness's key first, so the accepted path is reached too. The rest is the reply
// body, and "<a>\n<b>" of it is also compared as two versions.
#include "fuzzcommon.h"

#include "updater/updatesignature.h"
#include "updater/ytdlpupdater.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kLocal = QStringLiteral("2024.01.01");
const QString kBadVersion = QStringLiteral("2025.09.26");
const QString kBadMd5 = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kLocalMd5 = QStringLiteral("fedcba9876543210fedcba9876543210");

QByteArray seed()
{
    return QCryptographicHash::hash("fuzz_updater key", QCryptographicHash::Sha256);
}

bool isHex(const QString &text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text) {
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString publicKeyText =
        QString::fromLatin1(UpdateSignature::publicKeyFromSeed(seed()).toBase64());

    const int mode = data[0];
    QByteArray body = fuzz::bytes(data + 1, size - 1);

    const qsizetype cut = body.indexOf('\n');
    const QString a = QString::fromUtf8(cut < 0 ? body : body.left(cut));
    const QString b = cut < 0 ? QString() : QString::fromUtf8(body.mid(cut + 1));
    const int ab = YtDlpUpdater::compareVersions(a, b);
    FUZZ_CHECK(ab >= -1 && ab <= 1);
    FUZZ_CHECK(ab == -YtDlpUpdater::compareVersions(b, a));
    FUZZ_CHECK(YtDlpUpdater::compareVersions(a, a) == 0);

    YtDlpUpdater::CheckInputs inputs;
    inputs.localVersion = kLocal;
    inputs.invalidVersion = kBadVersion;
    inputs.invalidMd5 = kBadMd5;
    inputs.localMd5 = [] { return kLocalMd5; };
    switch ((mode & 0x7f) % 3) {
    case 0:
        break;
    case 1:
        inputs.publicKey = publicKeyText;
        break;
    default:
        inputs.publicKey = QStringLiteral("not a key");
        break;
    }

    // Signed as the service would sign it, so only the other checks can refuse it.
    QJsonObject object = QJsonDocument::fromJson(body).object();
    const bool resigned = (mode & 0x80) && !object.isEmpty();
    if (resigned) {
        const QByteArray message =
            UpdateSignature::message(object.value(QStringLiteral("version")).toString(),
                                     object.value(QStringLiteral("download_url")).toString(),
                                     object.value(QStringLiteral("md5")).toString(),
                                     object.value(QStringLiteral("sha256")).toString());
        object.insert(QStringLiteral("signature"),
                      QString::fromLatin1(UpdateSignature::sign(seed(), message).toBase64()));
        body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    const YtDlpUpdater::CheckReply reply = YtDlpUpdater::evaluateCheckReply(body, inputs);
    using Action = YtDlpUpdater::CheckReply::Action;
    const QJsonObject parsed = QJsonDocument::fromJson(body).object();

    FUZZ_CHECK((reply.action == Action::ServerError) == parsed.contains(QStringLiteral("error")));
    if (reply.action == Action::ServerError)
        return 0;
    // The outcome an unusable key allows, and the one only a key allows.
    if (inputs.publicKey == QLatin1String("not a key"))
        FUZZ_CHECK(reply.action == Action::Refused);
    if (inputs.publicKey.isEmpty())
        FUZZ_CHECK(reply.action != Action::Refused);
    FUZZ_CHECK(reply.version == parsed.value(QStringLiteral("version")).toString().trimmed());
    FUZZ_CHECK(reply.sha256.isEmpty() || isHex(reply.sha256, 64));
    // A re-signed reply with a usable key and a well-formed sha256 is never refused.
    if (resigned && inputs.publicKey == publicKeyText &&
        isHex(parsed.value(QStringLiteral("sha256")).toString(), 64))
        FUZZ_CHECK(reply.action != Action::Refused);
    if (reply.action == Action::Refused)
        return 0;

    const bool newer = YtDlpUpdater::compareVersions(reply.version, kLocal) > 0;
    FUZZ_CHECK((reply.action == Action::UpToDate) == !newer);
    const bool knownBad =
        reply.version == kBadVersion && reply.md5.compare(kBadMd5, Qt::CaseInsensitive) == 0;
    if (reply.action == Action::Install) {
        FUZZ_CHECK(!knownBad);
        FUZZ_CHECK(reply.md5.compare(kLocalMd5, Qt::CaseInsensitive) != 0);
        FUZZ_CHECK(reply.downloadUrl == parsed.value(QStringLiteral("download_url")).toString());
        FUZZ_CHECK(reply.md5 == parsed.value(QStringLiteral("md5")).toString());
        if (!inputs.publicKey.isEmpty()) {
            // Accepted under a key: a signature and the SHA-256 the package must match.
            FUZZ_CHECK(isHex(reply.sha256, 64));
            FUZZ_CHECK(QByteArray::fromBase64(
                           parsed.value(QStringLiteral("signature")).toString().toLatin1())
                           .size() == 64);
        }
    }
    if (knownBad && newer)
        FUZZ_CHECK(reply.action == Action::KnownInvalid);
    return 0;
}
