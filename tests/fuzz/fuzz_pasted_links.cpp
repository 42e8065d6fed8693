// Pasted text into link entries (LinkBatch::extractLinks).
#include "fuzzcommon.h"

#include "catalog/linkbatch.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const QStringList entries = LinkBatch::extractLinks(text);
    FUZZ_CHECK(entries.size() <= text.count(QLatin1Char('\n')) + 1);

    const QString bullet = QStringLiteral("• ");
    QStringList lines;
    qsizetype from = 0;
    for (const QString &entry : entries) {
        FUZZ_CHECK(entry.startsWith(bullet));
        const QString line = entry.mid(bullet.size());
        FUZZ_CHECK(line.contains(QLatin1String("https://music.apple.com/")));
        FUZZ_CHECK(line == line.trimmed() && !line.contains(QLatin1Char('\n')));
        // In the order pasted, each taken from the text as it stands.
        const qsizetype at = text.indexOf(line, from);
        FUZZ_CHECK(at >= 0);
        from = at + line.size();
        // An entry's own line is accepted again, as the same entry.
        FUZZ_CHECK(LinkBatch::extractLinks(line) == QStringList{entry});
        lines.append(line);
    }
    FUZZ_CHECK(LinkBatch::extractLinks(lines.join(QLatin1Char('\n'))) == entries);
    return 0;
}
