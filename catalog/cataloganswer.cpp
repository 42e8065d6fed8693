/*
 * Turns the body of a catalogue answer into the few fields that resolution needs. fromBody() tries
 * the streaming reader first and falls back to a full QJsonDocument parse, which fromJson() and
 * songFromJson() then pick apart. Both routes fill the same structure, so a field added to one has
 * to be added to the other.
 */
#include "catalog/cataloganswer.h"

#include "catalog/catalogjsonreader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

CatalogAnswer CatalogAnswer::fromBody(const QByteArray &body)
{
    CatalogAnswer answer;
    if (CatalogJsonReader::read(body, answer))
        return answer;
    // The reader may have filled part of answer before giving up, so that object is dropped and a
    // new one built. A body that is not a JSON object yields an empty root here.
    return fromJson(QJsonDocument::fromJson(body).object());
}

CatalogAnswer CatalogAnswer::fromJson(const QJsonObject &root)
{
    CatalogAnswer answer;
    // Says only whether the root has keys: {"data":[]} is not empty, though it holds no songs.
    answer.empty = root.isEmpty();
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    answer.data.reserve(data.size());
    for (const QJsonValue &element : data)
        answer.data.append(songFromJson(element.toObject()));
    if (!data.isEmpty()) {
        // Only the first resource is searched for embedded tracks. A missing level reads as an
        // empty object, so the chain needs no checks.
        const QJsonObject tracks = data.first()
                                       .toObject()
                                       .value(QLatin1String("relationships"))
                                       .toObject()
                                       .value(QLatin1String("tracks"))
                                       .toObject();
        const QJsonArray songs = tracks.value(QLatin1String("data")).toArray();
        answer.tracks.reserve(songs.size());
        for (const QJsonValue &element : songs)
            answer.tracks.append(songFromJson(element.toObject()));
        answer.tracksNext = tracks.value(QLatin1String("next")).toString();
    }
    answer.next = root.value(QLatin1String("next")).toString();
    return answer;
}

CatalogAnswer::Song CatalogAnswer::songFromJson(const QJsonObject &song)
{
    Song out;
    // Presence and usability are kept apart: "attributes": null sets the first flag and not the
    // second.
    out.hasAttributes = song.contains(QLatin1String("attributes"));
    const QJsonObject attributes = song.value(QLatin1String("attributes")).toObject();
    out.attributesUsable = !attributes.isEmpty();
    out.name = attributes.value(QLatin1String("name")).toString();
    out.artistName = attributes.value(QLatin1String("artistName")).toString();
    out.albumName = attributes.value(QLatin1String("albumName")).toString();
    out.hasDuration = attributes.contains(QLatin1String("durationInMillis"));
    out.durationMs = attributes.value(QLatin1String("durationInMillis")).toInteger();
    out.hasArtwork = attributes.contains(QLatin1String("artwork"));
    out.artworkUrl = attributes.value(QLatin1String("artwork"))
                         .toObject()
                         .value(QLatin1String("url"))
                         .toString();
    const QJsonArray previews = attributes.value(QLatin1String("previews")).toArray();
    if (!previews.isEmpty())
        out.previewUrl = previews.first().toObject().value(QLatin1String("url")).toString();
    return out;
}
