/*
 * Watches the application's events for the window's first paint, then lets a zero timer print the
 * monotonic time and resident memory and end the event loop.
 */
#include "bench/firstframeprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

FirstFrameProbe::FirstFrameProbe(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    // The filter sits on the application, so a QCoreApplication must exist before a probe is
    // built.
    QCoreApplication::instance()->installEventFilter(this);
}

long long FirstFrameProbe::monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long FirstFrameProbe::residentKiB()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    // Stays -1 when no line matches, as when the file cannot be opened.
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    }
    std::fclose(status);
    return kib;
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    // Later paints find m_seen set, so at most one FRAME line is printed.
    if (!m_seen && watched == m_window && event->type() == QEvent::Paint) {
        m_seen = true;
        // Runs after the whole repaint, children included, has been flushed.
        QTimer::singleShot(0, this, [] {
            std::printf("FRAME %lld %ld\n", monotonicNs(), residentKiB());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}
