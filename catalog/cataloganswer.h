#pragma once

#include <QList>
#include <QString>

class QByteArray;
class QJsonObject;

// What resolution reads of one catalogue answer: its "data" resources, the tracks embedded in
// the first of them, and the paging links. Every other key is left unread.
struct CatalogAnswer
{
    // One "data" element: a song, or the album, playlist or artist an answer is about. A key
    // that is missing or of another type reads as empty.
    struct Song
    {
        bool hasAttributes = false;    // "attributes" is there, of whatever type
        bool attributesUsable = false; // ... and is an object with at least one key
        QString name;
        QString artistName;
        QString albumName;
        bool hasDuration = false;
        qint64 durationMs = 0; // "durationInMillis" as an integer, 0 when it is none
        bool hasArtwork = false;
        QString artworkUrl; // "artwork" → "url", the size template as given
        QString previewUrl; // "previews" → first element → "url"

        bool operator==(const Song &) const = default;
    };

    bool empty = true; // not a JSON object, or one without keys: the answer is unusable
    QList<Song> data;
    QList<Song> tracks; // first "data" element → "relationships" → "tracks" → "data"
    QString tracksNext; // ... → "tracks" → "next"
    QString next;       // the answer's own "next"

    bool operator==(const CatalogAnswer &) const = default;

    // The one-pass reader when it takes the body, QJsonDocument otherwise: read alike.
    static CatalogAnswer fromBody(const QByteArray &body);
    static CatalogAnswer fromJson(const QJsonObject &root);
    static Song songFromJson(const QJsonObject &song);
};
