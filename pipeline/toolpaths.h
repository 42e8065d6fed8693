#pragma once

#include <QString>

// Where the outside tools live. The per-user copy is the one the updater installs and
// is looked up afresh at every start.
class ToolPaths
{
public:
    static QString ytDlpFileName();  // "yt-dlp.exe" on Windows, "yt-dlp" elsewhere
    static QString ffmpegFileName(); // "ffmpeg.exe" / "ffmpeg"

    static QString perUserToolPath(); // <generic data>/Programs/Sonorift/bin/<yt-dlp>
    static QString appToolPath();     // <application folder>/bin/<yt-dlp>

    // The yt-dlp a download job runs: the per-user copy when it exists, else the one
    // beside the application. Outside Windows, when neither exists, the one on the
    // search path (a distribution's package), if any.
    static QString ytDlpExecutable();
};
