// Catalogue answers: one song object, a list of them, artwork templates.
#include "fuzzcommon.h"

#include "catalog/applemusicparser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QString fallback = QStringLiteral("https://example.invalid/fallback.jpg");
    const QJsonDocument doc = QJsonDocument::fromJson(input);

    (void)AppleMusicParser::trackFromJson(doc.object(), fallback);
    (void)AppleMusicParser::trackFromJson(doc.object(), QString());

    QJsonArray songs =
        doc.isArray() ? doc.array() : doc.object().value(QLatin1String("data")).toArray();
    QList<TrackInfo> out;
    AppleMusicParser::appendTracks(songs, fallback, out);
    FUZZ_CHECK(out.size() <= songs.size());
    for (const TrackInfo &track : out)
        FUZZ_CHECK(!track.title.isEmpty());

    const QString cover = AppleMusicParser::coverFromTemplate(QString::fromUtf8(input));
    FUZZ_CHECK(!cover.contains(QLatin1String("{w}")) && !cover.contains(QLatin1String("{h}")));
    return 0;
}
