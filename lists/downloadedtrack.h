#pragma once

#include <QString>

// One track finished in this run, kept by the main window for the Converted page.
struct DownloadedTrack
{
    QString title;
    QString artist;
    QString album;
    QString duration;
    QString coverUrl; // an http(s) address or a local image path
    QString filePath;
};
