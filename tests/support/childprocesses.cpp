#include "tests/support/childprocesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// /proc/<pid>/stat: "pid (comm) state ppid ..."
struct ProcInfo
{
    QString comm;
    QChar state;
    qint64 ppid = 0;
};

bool readProc(qint64 pid, ProcInfo &info)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLocal8Bit(stat.readAll());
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
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    ProcInfo info;
    return readProc(pid, info) && info.state != QLatin1Char('Z');
#endif
}

static bool commandLineContains(qint64 pid, const QString &argument)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(argument.toLocal8Bit());
}

QList<qint64> ChildProcesses::descendants(const QString &comm, const QString &argument)
{
    QHash<qint64, ProcInfo> all;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        ProcInfo info;
        if (ok && readProc(pid, info))
            all.insert(pid, info);
    }
    QList<qint64> found;
    const qint64 self = QCoreApplication::applicationPid();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if ((!comm.isEmpty() && it->comm != comm) || it->state == QLatin1Char('Z'))
            continue;
        for (qint64 up = it->ppid; up > 1; up = all.value(up).ppid) {
            if (up == self) {
                if (argument.isEmpty() || commandLineContains(it.key(), argument))
                    found << it.key();
                break;
            }
        }
    }
    return found;
}
