// Catalogue answers: one song object, a list of them, artwork templates, durations; the
// one-pass reader against QJsonDocument on the same bytes.
#include "fuzzcommon.h"

#include "catalog/applemusicparser.h"
#include "catalog/cataloganswer.h"
#include "catalog/catalogjsonreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace {

// The reading of a song through QJsonObject, as resolution did it before CatalogAnswer.
TrackInfo referenceTrack(const QJsonObject &song, const QString &fallbackCover)
{
    TrackInfo track;
    // Leaves every field empty when the attributes are missing, empty or not an object, since
    // toObject() turns a non-object into an empty one. The list check below skips such a track for
    // its empty title.
    if (!song.contains(QLatin1String("attributes")))
        return track;
    const QJsonObject attributes = song.value(QLatin1String("attributes")).toObject();
    if (attributes.isEmpty())
        return track;
    track.title = attributes.value(QLatin1String("name")).toString();
    track.artist = attributes.value(QLatin1String("artistName")).toString();
    track.album = attributes.value(QLatin1String("albumName")).toString();
    // The key's presence decides, not its content: artwork without a usable url leaves coverUrl
    // empty even when a fallback was given.
    if (attributes.contains(QLatin1String("artwork"))) {
        QString cover = attributes.value(QLatin1String("artwork"))
                            .toObject()
                            .value(QLatin1String("url"))
                            .toString();
        cover.replace(QLatin1String("{w}"), QLatin1String("400"));
        cover.replace(QLatin1String("{h}"), QLatin1String("400"));
        track.coverUrl = cover;
    } else if (!fallbackCover.isEmpty()) {
        track.coverUrl = fallbackCover;
    }
    // 65000 ms is 65 s, so 1 minute and 5 seconds, padded to "1:05". A value that is no integer
    // reads as 0 and gives "0:00", while a missing key leaves the duration empty.
    if (attributes.contains(QLatin1String("durationInMillis"))) {
        const qint64 ms = attributes.value(QLatin1String("durationInMillis")).toInteger();
        const qint64 minutes = ms / 1000 / 60;
        track.duration = QStringLiteral("%1:%2").arg(minutes).arg(ms / 1000 - minutes * 60, 2, 10,
                                                                  QLatin1Char('0'));
    }
    const QJsonArray previews = attributes.value(QLatin1String("previews")).toArray();
    if (!previews.isEmpty())
        track.previewUrl = previews.first().toObject().value(QLatin1String("url")).toString();
    return track;
}

// Compares the six text fields that referenceTrack can fill.
bool sameTrack(const TrackInfo &a, const TrackInfo &b)
{
    return a.title == b.title && a.artist == b.artist && a.coverUrl == b.coverUrl &&
           a.previewUrl == b.previewUrl && a.album == b.album && a.duration == b.duration;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QString fallback = QStringLiteral("https://example.invalid/fallback.jpg");
    // Malformed input gives a null document and an array has no object, so doc.object() is empty
    // in both cases and the checks below still run.
    const QJsonDocument doc = QJsonDocument::fromJson(input);

    // The reader takes a body only when it reads it as QJsonDocument does.
    const CatalogAnswer reference = CatalogAnswer::fromJson(doc.object());
    CatalogAnswer fast;
    // A false return means the reader declined the body, so whatever it left in the answer is not
    // compared. fromBody has no such way out and must match for every input.
    if (CatalogJsonReader::read(input, fast))
        FUZZ_CHECK(fast == reference);
    FUZZ_CHECK(CatalogAnswer::fromBody(input) == reference);
    FUZZ_CHECK(reference.empty == doc.object().isEmpty());

    FUZZ_CHECK(sameTrack(AppleMusicParser::trackFromJson(doc.object(), fallback),
                         referenceTrack(doc.object(), fallback)));
    // Repeated without a fallback, so that a song lacking artwork must end with an empty coverUrl.
    FUZZ_CHECK(sameTrack(AppleMusicParser::trackFromJson(doc.object(), QString()),
                         referenceTrack(doc.object(), QString())));

    QJsonArray songs =
        doc.isArray() ? doc.array() : doc.object().value(QLatin1String("data")).toArray();
    QList<TrackInfo> out;
    AppleMusicParser::appendTracks(songs, fallback, out);
    FUZZ_CHECK(out.size() <= songs.size());
    // Index in out of the next expected track. Untitled songs do not advance it: titled, untitled,
    // titled takes it through 1, 1, 2, and out must then hold exactly two tracks in the same
    // order.
    qsizetype kept = 0;
    for (const QJsonValue &song : std::as_const(songs)) {
        const TrackInfo track = referenceTrack(song.toObject(), fallback);
        if (track.title.isEmpty())
            continue;
        FUZZ_CHECK(kept < out.size() && sameTrack(out.at(kept), track));
        ++kept;
    }
    // The loop looks no further than the expected tracks; this catches extra ones at the end.
    FUZZ_CHECK(kept == out.size());

    const QString text = QString::fromUtf8(input);
    QString replaced = text;
    replaced.replace(QLatin1String("{w}"), QLatin1String("400"));
    replaced.replace(QLatin1String("{h}"), QLatin1String("400"));
    FUZZ_CHECK(AppleMusicParser::coverFromTemplate(text) == replaced);

    qint64 ms = 0;
    // Copies at most eight bytes; a shorter input leaves the rest of ms zero, and an empty one
    // tests 0.
    std::memcpy(&ms, input.constData(), std::min(sizeof ms, size_t(input.size())));
    // Division truncates toward zero, so negative times keep their sign in both parts: -61000
    // gives minutes -1 and seconds -1.
    const qint64 minutes = ms / 1000 / 60;
    FUZZ_CHECK(TrackInfo::formatDuration(ms) ==
               QStringLiteral("%1:%2").arg(minutes).arg(ms / 1000 - minutes * 60, 2, 10,
                                                        QLatin1Char('0')));
    return 0;
}
