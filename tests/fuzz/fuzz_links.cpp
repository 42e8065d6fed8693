// Link classification: song-id extraction and parseUrl without a token.
#include "fuzzcommon.h"

#include "catalog/applemusicparser.h"

static AppleMusicParser *parser = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    parser = new AppleMusicParser; // no token: apiRequest returns at once
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString entry = QString::fromUtf8(fuzz::bytes(data, size));
    const QString id = AppleMusicParser::extractSongId(entry);
    for (const QChar c : id)
        FUZZ_CHECK(c.isDigit());
    const QList<TrackInfo> tracks = parser->parseUrl(entry);
    FUZZ_CHECK(tracks.isEmpty());
    return 0;
}
