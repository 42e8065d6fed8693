// Update answers: version ordering, the reply shape, the invalid-package memory.
// Input: "<a>\n<b>" for compareVersions, the whole input also as a reply body.
#include "fuzzcommon.h"

#include "updater/ytdlpupdater.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

static const QString kBadVersion = QStringLiteral("2025.09.26");
static const QString kBadMd5 = QStringLiteral("0123456789abcdef0123456789abcdef");

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Settings go to a private home, never the user's.
    static QTemporaryDir home(QStringLiteral("/tmp/sonorift-fuzz-home-XXXXXX"));
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    fuzz::initApp(argc, argv);
    YtDlpUpdater::rememberInvalidPackage(kBadVersion, kBadMd5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype cut = input.indexOf('\n');
    const QString a = QString::fromUtf8(cut < 0 ? input : input.left(cut));
    const QString b = cut < 0 ? QString() : QString::fromUtf8(input.mid(cut + 1));

    const int ab = YtDlpUpdater::compareVersions(a, b);
    const int ba = YtDlpUpdater::compareVersions(b, a);
    FUZZ_CHECK(ab >= -1 && ab <= 1);
    FUZZ_CHECK(ab == -ba);
    FUZZ_CHECK(YtDlpUpdater::compareVersions(a, a) == 0);

    // The fields read from an update-check reply.
    const QJsonObject object = QJsonDocument::fromJson(input).object();
    if (!object.contains(QStringLiteral("error"))) {
        const QString server = object.value(QStringLiteral("version")).toString().trimmed();
        const QString md5 = object.value(QStringLiteral("md5")).toString();
        (void)object.value(QStringLiteral("download_url")).toString();
        const bool newer = YtDlpUpdater::compareVersions(server, QStringLiteral("2024.01.01")) > 0;
        const bool known = YtDlpUpdater::isKnownInvalidPackage(server, md5);
        if (known)
            FUZZ_CHECK(server == kBadVersion && md5.compare(kBadMd5, Qt::CaseInsensitive) == 0);
        (void)newer;
    }
    (void)YtDlpUpdater::isKnownInvalidPackage(a, b);
    return 0;
}
