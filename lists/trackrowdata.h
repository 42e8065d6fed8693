#pragma once

#include "lists/downloadedtrack.h"

#include <QString>

// The record behind one Converted row: a finished track and the output folder it was
// recorded with.
struct TrackRowData
{
    QString title;
    QString artist;
    QString album;
    QString duration;
    QString coverUrl;
    QString filePath;
    QString saveDir;

    static TrackRowData fromDownloaded(const DownloadedTrack &track, const QString &folder)
    {
        return {track.title,    track.artist,   track.album, track.duration,
                track.coverUrl, track.filePath, folder};
    }
};
