// A package's "--version" output as the service takes it (PackageCatalog::parseVersionOutput),
// and the order of the versions it offers: the lines of the input, compared pairwise and
// against the application's own order.
#include "fuzzcommon.h"

#include "service/packagecatalog.h"
#include "updater/ytdlpupdater.h"

#include <QList>

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray output = fuzz::bytes(data, size);
    QString version = QStringLiteral("untouched");
    if (PackageCatalog::parseVersionOutput(output, &version)) {
        // It goes into update answers and the log as it is.
        FUZZ_CHECK(!version.isEmpty() && version.size() <= 64);
        for (const QChar c : version)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() <= 0x7e);
        FUZZ_CHECK(version == version.trimmed());
        FUZZ_CHECK(output.contains(version.toLatin1()));
        QString again;
        FUZZ_CHECK(PackageCatalog::parseVersionOutput(version.toLatin1(), &again) &&
                   again == version);
    } else {
        FUZZ_CHECK(version == QLatin1String("untouched"));
    }

    // The newest package is picked by sorting: the order must be a strict weak one.
    QList<QString> versions;
    for (const QByteArray &line : output.split('\n').mid(0, 3))
        versions.append(QString::fromUtf8(line));
    while (versions.size() < 3)
        versions.append(QStringLiteral("2025.10.01"));
    const auto compare = [](const QString &x, const QString &y) {
        const int order = PackageCatalog::compareVersions(x, y);
        FUZZ_CHECK(order >= -1 && order <= 1);
        FUZZ_CHECK(order == -PackageCatalog::compareVersions(y, x));
        // The service offers what the application will take as newer.
        FUZZ_CHECK(order == YtDlpUpdater::compareVersions(x, y));
        return order;
    };
    for (const QString &x : versions) {
        FUZZ_CHECK(compare(x, x) == 0);
        for (const QString &y : versions) {
            for (const QString &z : versions) {
                const int xy = compare(x, y);
                const int yz = compare(y, z);
                if (xy <= 0 && yz <= 0)
                    FUZZ_CHECK(compare(x, z) == std::min(xy, yz));
            }
        }
    }
    return 0;
}
