/*
 * Keeps a started process and its descendants in one Windows job object, so that they can be ended
 * together. adopt() needs a running process and leaves the job's handle in a property of the
 * QProcess; kill() picks it up there.
 */
#include "platform/processtree.h"

#include <QProcess>
#include <QVariant>

#include <windows.h>

namespace {

const char kJobProperty[] = "sonoriftJobObject";

} // namespace

void ProcessTree::prepare(QProcess &) {}

void ProcessTree::adopt(QProcess &process)
{
    // A job object that kills every process in it when its last handle closes; the
    // children yt-dlp starts inherit the job.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE,
                               static_cast<DWORD>(process.processId()));
    if (!child || !AssignProcessToJobObject(job, child)) {
        if (child)
            CloseHandle(child);
        CloseHandle(job);
        return;
    }
    CloseHandle(child);
    // The handle must stay open, since closing it would kill the child.
    process.setProperty(kJobProperty, QVariant::fromValue(reinterpret_cast<quintptr>(job)));
}

void ProcessTree::kill(QProcess &process)
{
    const QVariant stored = process.property(kJobProperty);
    if (stored.isValid()) {
        HANDLE job = reinterpret_cast<HANDLE>(stored.value<quintptr>());
        TerminateJobObject(job, 1);
        CloseHandle(job);
        // A second kill() then finds no job and cannot touch the closed handle.
        process.setProperty(kJobProperty, QVariant());
    }
    // Without a job, this ends the direct child alone; the wait gives up after 5 seconds.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}
