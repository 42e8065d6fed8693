/*
 * Builds the paths of the yt-dlp and ffmpeg binaries and picks the yt-dlp to run, checking the
 * disk afresh on each ytDlpExecutable() call, so a per-user copy installed in between is picked up
 * by the next call.
 */
#include "pipeline/toolpaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

QString ToolPaths::ytDlpFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("yt-dlp.exe");
#else
    return QStringLiteral("yt-dlp");
#endif
}

QString ToolPaths::ffmpegFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("ffmpeg.exe");
#else
    return QStringLiteral("ffmpeg");
#endif
}

QString ToolPaths::perUserToolPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Programs/Sonorift/bin/") + ytDlpFileName();
}

QString ToolPaths::appToolPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bin/") + ytDlpFileName();
}

QString ToolPaths::ytDlpExecutable()
{
    const QString perUser = perUserToolPath();
    if (QFileInfo::exists(perUser))
        return perUser;
    const QString beside = appToolPath();
#ifndef Q_OS_WIN
    if (!QFileInfo::exists(beside)) {
        const QString onPath = QStandardPaths::findExecutable(ytDlpFileName());
        if (!onPath.isEmpty())
            return onPath;
    }
#endif
    // Also reached when no copy was found, so the returned path need not exist.
    return beside;
}
