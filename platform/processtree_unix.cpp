#include "platform/processtree.h"

#include <QProcess>
#include <QVariant>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace {

// The group id outlives the leader: when yt-dlp has already exited, the ffmpeg it
// started is still in the group.
const char kGroupProperty[] = "sonoriftProcessGroup";

} // namespace

void ProcessTree::prepare(QProcess &process)
{
    // Runs in the child between fork and exec.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void ProcessTree::adopt(QProcess &process)
{
    process.setProperty(kGroupProperty, process.processId());
}

void ProcessTree::kill(QProcess &process)
{
    const qint64 group = process.property(kGroupProperty).toLongLong();
    if (group > 0) {
        ::kill(-static_cast<pid_t>(group), SIGKILL);
        process.setProperty(kGroupProperty, QVariant());
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}
