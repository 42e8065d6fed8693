#pragma once

class QProcess;

// A QProcess reaches only its direct child, but yt-dlp starts ffmpeg of its own. These
// calls make a started program and everything it starts end together, and end with this
// program too, even when it is killed (Linux: a death signal and a guardian process in the
// group; Windows: a kill-on-close job).
class ProcessTree
{
public:
    // Before start(), from a thread that outlives the child: the child becomes the root of
    // a group of its own.
    static void prepare(QProcess &process);
    // After a successful start (Windows binds the process to a kill-on-close job).
    static void adopt(QProcess &process);
    // Ends the process and all its descendants, and reaps the process.
    static void kill(QProcess &process);
};
