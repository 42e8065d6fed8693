#pragma once

#include <QMetaType>
#include <QString>

// Tags written into a converted file; copied by value into the worker's thread.
struct TrackMetadata
{
    QString title;
    QString artist;
    QString album;
    QString coverUrl;
    QString duration;
    QString date;
    QString genre;
    int trackNumber = 0;
    int trackTotal = 0;
};

Q_DECLARE_METATYPE(TrackMetadata)
