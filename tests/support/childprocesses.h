#pragma once

#include <QList>
#include <QString>

// Looks at running processes, for tests that check that no child process outlives its
// owner: through /proc on Linux, a process snapshot on Windows.
class ChildProcesses
{
public:
    static bool isAlive(qint64 pid);
    // Living descendants of this process whose command name is `comm` (all when empty)
    // and, when `argument` is given, whose command line contains it (Linux only).
    static QList<qint64> descendants(const QString &comm = QString(),
                                     const QString &argument = QString());
};
