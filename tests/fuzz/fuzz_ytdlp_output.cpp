// yt-dlp output chunks: progress percentage and the final-file marker.
#include "fuzzcommon.h"

#include "pipeline/processrunner.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString chunk = QString::fromLocal8Bit(fuzz::bytes(data, size));
    const int percent = ProcessRunner::progressFromChunk(chunk);
    // -1 stands for a chunk without progress; a real percentage ends at 70 here, not at 100.
    FUZZ_CHECK(percent == -1 || (percent >= 0 && percent <= 70));
    const QString path = ProcessRunner::finalPathFromChunk(chunk);
    FUZZ_CHECK(!path.contains(QLatin1Char('\\')));
    FUZZ_CHECK(!path.contains(QLatin1Char('"')));
    // Checked in one direction only: a path needs the marker in the same chunk, while a marker
    // without a usable path may give an empty result.
    if (!path.isEmpty())
        FUZZ_CHECK(chunk.contains(QLatin1String("__FINAL_FILE__:")));
    return 0;
}
