/*
 * Finds living processes that descend from the current one and tells whether a given process still
 * runs. A search first collects every process it can read into a table keyed by pid, from /proc or
 * from a Windows snapshot, and then walks from each candidate up through the parent ids until it
 * meets this process. The table is a picture of one moment, so a process started later is not in
 * it.
 */
#include "tests/support/childprocesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on
#endif

namespace {

// /proc/<pid>/stat: "pid (comm) state ppid ..."
struct ProcInfo
{
    // Without ".exe" on Windows. Linux cuts this name to 15 characters, so a longer program name
    // has to be searched for in its cut form.
    QString comm;
    QChar state;
    // 0 also stands for an unknown process and ends the walk up the parents.
    qint64 ppid = 0;
    quint64 started = 0;     // Windows: creation time, to tell a parent from a reused id
    bool windowsOwn = false; // Windows: a program from the Windows folder
};

#ifdef Q_OS_WIN
// The creation time, and whether the program lies in the Windows folder (Wine starts its
// desktop process as a child of the first program that opens a window on a display).
void inspect(DWORD pid, const QString &windowsFolder, ProcInfo &info)
{
    // A process that can't be opened keeps the defaults: start time 0 and not a Windows program.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return;
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user))
        info.started = (quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    wchar_t image[MAX_PATH * 2];
    DWORD length = DWORD(std::size(image));
    if (QueryFullProcessImageNameW(process, 0, image, &length))
        info.windowsOwn =
            !windowsFolder.isEmpty() && QString::fromWCharArray(image, int(length))
                                            .startsWith(windowsFolder, Qt::CaseInsensitive);
    CloseHandle(process);
}
#endif

[[maybe_unused]] bool readProc(qint64 pid, ProcInfo &info)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLocal8Bit(stat.readAll());
    // The name may itself hold blanks and parentheses, so it runs from the first "(" to the last
    // ")". "12 (a) b) S 1" gives the name "a) b", state S and parent 1.
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < 0)
        return false;
    info.comm = text.mid(open + 1, close - open - 1);
    const QStringList rest = text.mid(close + 2).split(QLatin1Char(' '));
    info.state = rest.value(0).isEmpty() ? QChar() : rest.value(0).at(0);
    info.ppid = rest.value(1).toLongLong();
    return true;
}

} // namespace

bool ChildProcesses::isAlive(qint64 pid)
{
#ifdef Q_OS_WIN
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    // A process handle is signalled once the process ends. With a timeout of 0 the call only asks:
    // WAIT_TIMEOUT means it still runs. An ended process can still be opened while someone holds a
    // handle to it.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    ProcInfo info;
    // A zombie has ended but keeps its /proc entry until its parent collects it, so the entry
    // alone doesn't prove life.
    return readProc(pid, info) && info.state != QLatin1Char('Z');
#endif
}

[[maybe_unused]] static bool commandLineContains(qint64 pid, const QString &argument)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // Arguments are separated by NUL bytes here, so the text must lie within one argument: "a b"
    // doesn't match the two arguments a and b.
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(argument.toLocal8Bit());
}

QList<qint64> ChildProcesses::descendants(const QString &comm, const QString &argument)
{
    QHash<qint64, ProcInfo> all;
#ifdef Q_OS_WIN
    Q_ASSERT(argument.isEmpty()); // command lines are not read on Windows
    wchar_t windows[MAX_PATH];
    const UINT windowsLength = GetWindowsDirectoryW(windows, MAX_PATH);
    const QString windowsFolder = windowsLength > 0
                                      ? QString::fromWCharArray(windows, int(windowsLength)) + u'\\'
                                      : QString();
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry;
        // Process32FirstW fails unless the size is set beforehand.
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot, &entry); more;
             more = Process32NextW(snapshot, &entry)) {
            ProcInfo info;
            info.comm = QString::fromWCharArray(entry.szExeFile);
            if (info.comm.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
                info.comm.chop(4);
            info.state = QLatin1Char('R');
            info.ppid = entry.th32ParentProcessID;
            inspect(entry.th32ProcessID, windowsFolder, info);
            all.insert(entry.th32ProcessID, info);
        }
        CloseHandle(snapshot);
    }
#else
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        ProcInfo info;
        // Skips entries that are not pids, and processes that ended since the listing.
        if (ok && readProc(pid, info))
            all.insert(pid, info);
    }
#endif
    QList<qint64> found;
    const qint64 self = QCoreApplication::applicationPid();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if ((!comm.isEmpty() && it->comm != comm) || it->state == QLatin1Char('Z') ||
            it->windowsOwn)
            continue;
        // A Windows parent id may belong to a process that ended, its number since given to
        // another: a real parent started before its child.
        quint64 childStarted = it->started;
        int steps = 0;
        // With this process as 10, its child 20 and grandchild 30, the walk from 30 goes 20, 10
        // and finds it. It starts at the parent, so this process never lists itself. An id missing
        // from the table yields parent 0 and ends the walk; the limit of 64 steps ends it should
        // reused ids form a loop.
        for (qint64 up = it->ppid; up > 1 && steps < 64; up = all.value(up).ppid, ++steps) {
            const quint64 upStarted = all.value(up).started;
            if (upStarted > childStarted)
                break;
            // The next ancestor is measured against this one, so start times may not increase on
            // the way up. On Linux they are all 0 and the test never stops the walk.
            childStarted = upStarted;
            if (up == self) {
                if (argument.isEmpty() || commandLineContains(it.key(), argument))
                    found << it.key();
                break;
            }
        }
    }
    return found;
}
