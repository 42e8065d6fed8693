#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Puts the tool stand-in (support/toolstandin.cpp) where the program looks for its tools.
// yt-dlp is always the stand-in (the real one would need YouTube); ffmpeg is the real one
// where the tests can start it, and the stand-in on Windows, whose programs cannot start
// the Linux ffmpeg.
class StandInTools
{
public:
    // The stand-in as built, for tests that start it themselves.
    static QString program();
    // Copies the stand-in to `target` (yt-dlp's per-user place by default), executable.
    static bool installYtDlp(const QString &target = QString());
    // On Windows, the stand-in as the ffmpeg beside the test program; elsewhere nothing.
    static bool installFfmpeg();
    static bool ffmpegIsStandIn();
    // Audio for the yt-dlp stand-in to hand out: a real tone where the real ffmpeg converts
    // it, a silent WAV where the ffmpeg stand-in only copies it.
    static bool makeAudio(const QString &path, double seconds);
    // The stand-in's bytes with the line that makes it answer "--version" as `what` says:
    // "version V", "exit N" or "hang".
    static QByteArray package(const QByteArray &what);
    // The arguments of each run of the ffmpeg stand-in, as logged to `logPath`.
    static QList<QStringList> ffmpegRuns(const QString &logPath);
};
