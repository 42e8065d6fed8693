#include "platform/processtree.h"

#include <QProcess>
#include <QVariant>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <poll.h>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/signalfd.h>
#endif

namespace {

// The group id outlives the leader: when yt-dlp has already exited, the ffmpeg it
// started is still in the group.
const char kGroupProperty[] = "sonoriftProcessGroup";

// The read end of a pipe nobody ever writes to. Only this process holds the write end
// past exec (both ends are close-on-exec), so a read returns end-of-file exactly when
// this process is gone, however it ended. -1 when the pipe could not be made.
int lifelineReadEnd()
{
    static const int readEnd = [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return -1;
        // Above 0-2: a child's standard channels are put there before the modifier runs.
        for (int &end : ends) {
            if (end <= STDERR_FILENO) {
                const int moved = ::fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
                ::close(end);
                end = moved;
            }
        }
        if (ends[0] < 0 || ends[1] < 0)
            return -1;
        return ends[0];
    }();
    return readEnd;
}

// A fork that runs no atfork handlers: the caller is the child of a threaded program,
// where only async-signal-safe calls are allowed.
pid_t forkBare()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return ::_Fork();
#else
    return ::fork();
#endif
}

// In the guardian: keeps only the lifeline, as fd 0. Otherwise it would hold the child's
// output pipes and QProcess's exec-report pipe open, and the write end of the lifeline.
void keepOnlyLifeline(int lifeline)
{
    ::dup2(lifeline, STDIN_FILENO);
#ifdef Q_OS_LINUX
    if (::close_range(STDIN_FILENO + 1, ~0U, 0) == 0)
        return;
#endif
    rlimit limit{};
    const rlim_t highest =
        ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? limit.rlim_cur : 65536;
    for (rlim_t fd = STDIN_FILENO + 1; fd < highest; ++fd)
        ::close(int(fd));
}

// Whether the lifeline reports this program gone, as far as known now.
bool lifelineEnded()
{
    pollfd lifeline = {STDIN_FILENO, POLLIN, 0};
    char byte;
    return ::poll(&lifeline, 1, 0) == 1 && ::read(STDIN_FILENO, &byte, 1) == 0;
}

#ifdef Q_OS_LINUX
// Waits until the lifeline ends (true) or the leader does while this program lives on
// (false). The leader's end comes as a death signal read from a descriptor, so it cannot
// kill the guardian before the guardian has looked at the lifeline.
bool waitForProgramOrLeader(pid_t leader)
{
    sigset_t leaderGone;
    ::sigemptyset(&leaderGone);
    ::sigaddset(&leaderGone, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &leaderGone, nullptr);
    const int leaderSignal = ::signalfd(-1, &leaderGone, SFD_CLOEXEC);
    if (leaderSignal < 0 || ::prctl(PR_SET_PDEATHSIG, SIGUSR1, 0, 0, 0) != 0)
        ::_exit(0); // cannot tell when to go: leave the group alone
    pollfd events[2] = {{STDIN_FILENO, POLLIN, 0}, {leaderSignal, POLLIN, 0}};
    // getppid() first: the leader may have ended before prctl(). It decides, too, when the
    // signal came because one of the leader's threads ended.
    while (::getppid() == leader) {
        if (::poll(events, 2, -1) < 0 && errno != EINTR)
            ::_exit(0);
        if (events[0].revents != 0 && lifelineEnded())
            return true;
        if (events[0].revents & (POLLERR | POLLNVAL))
            ::_exit(0);
        signalfd_siginfo info;
        if (events[1].revents != 0 && ::read(leaderSignal, &info, sizeof info) < 0) {
            // Nothing queued after all; getppid() decides.
        }
    }
    // This program closes its files before its children learn of its end, so a leader
    // killed with it finds the lifeline already ended.
    return lifelineEnded();
}
#endif

// A process in the new group that, once this program is gone, kills the whole group,
// itself included: ffmpeg started by yt-dlp gets no death signal of ours, but it stays in
// the group. The guardian goes quietly when the leader ends first (a finished run, or an
// exec that failed); whatever the leader left behind is ProcessTree::kill()'s.
[[noreturn]] void guardGroup(int lifeline, pid_t leader)
{
    keepOnlyLifeline(lifeline);
    if (::chdir("/") != 0) {
        // The working folder stays busy; nothing else depends on it.
    }
    // Handlers and the blocked set are the program's, copied by fork.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number)
        ::sigaction(number, &standard, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_NAME, "sonorift-guard", 0, 0, 0);
    if (!waitForProgramOrLeader(leader))
        ::_exit(0);
#else
    Q_UNUSED(leader);
    char byte;
    for (ssize_t got; (got = ::read(STDIN_FILENO, &byte, 1)) != 0;) {
        if (got < 0 && errno != EINTR)
            ::_exit(0);
    }
#endif
    ::kill(0, SIGKILL);
    ::_exit(0);
}

} // namespace

void ProcessTree::prepare(QProcess &process)
{
    const pid_t parent = ::getpid();
    const int lifeline = lifelineReadEnd();
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([parent, lifeline] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        // The signal comes when the thread that started the child ends, not the process.
        // Jobs are started from the GUI thread, which lives as long as the program.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
        // The parent may have died before prctl(): then no signal will come.
        if (::getppid() != parent)
            ::_exit(127);
#else
        Q_UNUSED(parent);
#endif
        const pid_t leader = ::getpid();
        if (lifeline >= 0 && forkBare() == 0)
            guardGroup(lifeline, leader);
    });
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
