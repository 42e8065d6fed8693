// The link catalogue file (links.json) as LinkManager loads it, then every lookup in it.
// The input is written to a file once per run; settings go to a private home.
#include "fuzzcommon.h"

#include "links/linkmanager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// Stores each input as a catalogue on disk, builds a LinkManager from it, and compares its answers
// with a second, plain reading of the same JSON. Initialization sets the path once, and each run
// overwrites that one file before loading it. Input that doesn't parse to an object still
// exercises the loader, but leaves the comparison loops nothing to walk.
static QString cataloguePath;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so the directory outlives this function; its destructor removes it.
    static QTemporaryDir home(QStringLiteral("/tmp/sonorift-fuzz-home-XXXXXX"));
    if (!home.isValid())
        return 1;
    // Set before initApp, so that anything it starts already sees the private home.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    cataloguePath = home.filePath(QStringLiteral("links.json"));
    fuzz::initApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    QFile file(cataloguePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
        fuzz::fail("cannot write the catalogue file");
    // Flushes buffered bytes to disk before LinkManager opens the same path.
    file.close();

    static const QStringList locales = {QStringLiteral("en_US"), QStringLiteral("zh_TW"),
                                        QStringLiteral("zh_HK"), QStringLiteral("zh_CN"),
                                        QStringLiteral("fr_CA"), QStringLiteral("pt"),
                                        QStringLiteral("x"),     QString()};
    // The input's length picks the locale: 10 bytes give 10 % 8 = 2, zh_HK; an empty input gives
    // en_US.
    const LinkManager links(cataloguePath, locales.at(size % locales.size()));

    const QStringList languages = links.languages();
    FUZZ_CHECK(languages.contains(links.language()) || links.language() == links.fallback());
    FUZZ_CHECK(links.getLink(QStringLiteral("no such category"), QStringLiteral("help")).isEmpty());

    // Read as text, as the loader does: carriage returns are dropped.
    const QJsonObject root = QJsonDocument::fromJson(QByteArray(input).replace('\r', "")).object();
    // Capped at eight, so an input naming many languages can't multiply the lookups below.
    const QStringList asked =
        languages.mid(0, 8) + QStringList{links.fallback(), QStringLiteral("xx")};
    for (auto category = root.begin(); category != root.end(); ++category) {
        const QJsonObject keys = category.value().toObject();
        for (auto key = keys.begin(); key != keys.end(); ++key) {
            const QJsonObject addresses = key.value().toObject();
            for (const QString &language : asked) {
                const QString address = links.getLink(category.key(), key.key(), language);
                // Presence decides, not content: with {"fr": 5}, asking for fr expects an empty
                // string, not the fallback's address.
                const QString expected =
                    addresses.value(addresses.contains(language) ? language : links.fallback())
                        .toString();
                FUZZ_CHECK(address == expected);
            }
            const QString current = links.getLink(category.key(), key.key());
            FUZZ_CHECK(current.isEmpty() ||
                       current == addresses.value(links.language()).toString() ||
                       current == addresses.value(links.fallback()).toString());
        }
    }
    return 0;
}
