#pragma once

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
};
