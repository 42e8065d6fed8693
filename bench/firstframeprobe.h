#pragma once

#include <QObject>

class QWidget;

// Waits for the first paint of a top-level widget, then, once that frame is done,
// prints "FRAME <CLOCK_MONOTONIC ns> <VmRSS KiB>" on stdout and quits the application.
class FirstFrameProbe : public QObject
{
public:
    explicit FirstFrameProbe(QWidget *window, QObject *parent = nullptr);

    // CLOCK_MONOTONIC in nanoseconds; the same clock in every process.
    static long long monotonicNs();
    static long residentKiB();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_seen = false;
};
