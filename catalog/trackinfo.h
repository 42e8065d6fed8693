#pragma once

#include <QMetaType>
#include <QString>

// One track of a batch, copied by value from stage to stage. Usable only with a
// non-empty title.
struct TrackInfo
{
    QString title;
    QString artist;
    QString coverUrl;
    QString previewUrl;
    QString album;
    QString duration;

    // "m:ss" from milliseconds; minutes are not folded into hours (62:03).
    static QString formatDuration(qint64 milliseconds);
    // Makes the record known under the name "TrackInfo" for queued connections.
    static void registerMetaType();
};

Q_DECLARE_METATYPE(TrackInfo)
