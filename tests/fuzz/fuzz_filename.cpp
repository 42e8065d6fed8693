// The final file-name rule for track titles.
#include "fuzzcommon.h"

#include "pipeline/transcodeworker.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name =
        TranscodeWorker::sanitizedFileName(QString::fromUtf8(fuzz::bytes(data, size)));
    FUZZ_CHECK(!name.isEmpty());
    // The limit counts UTF-16 units, so a cut can fall inside a surrogate pair; the high-surrogate
    // check below catches a half left at the end.
    FUZZ_CHECK(name.size() <= 200);
    for (const QChar c : name)
        FUZZ_CHECK(!QStringLiteral("<>:\"/\\|?*").contains(c));
    FUZZ_CHECK(!name.front().isSpace());
    FUZZ_CHECK(!name.back().isSpace());
    FUZZ_CHECK(!name.back().isHighSurrogate());
    // Rejects names made of dots alone: ".." has two dots in two characters.
    FUZZ_CHECK(name.count(QLatin1Char('.')) != name.size());
    return 0;
}
