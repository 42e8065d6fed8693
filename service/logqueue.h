#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

// Log lines go through a bounded queue to a writer thread of their own, so a reader that
// stops reading (a stalled pipe) never holds up the caller: when the queue is full, lines
// are dropped and counted. The first line that fits again is preceded by a report of how
// many were lost. Safe to call from several threads.
class LogQueue
{
public:
    // `report` makes the line that stands for `dropped` lost lines (without its newline).
    using ReportLine = std::function<QByteArray(quint64 dropped)>;

    LogQueue(int fileDescriptor, qsizetype capacityBytes, ReportLine report);
    ~LogQueue();

    LogQueue(const LogQueue &) = delete;
    LogQueue &operator=(const LogQueue &) = delete;

    // Queues one line (a newline is added); never waits for the writer.
    void post(const QByteArray &line);
    // Lines lost so far, to a full queue or to a reader that went away.
    quint64 dropped() const;

    // Writes what is queued for at most `waitMs`, then gives up on the rest. True when the
    // writer has ended; false when it is stuck in the system and was left behind (the
    // process should then end without waiting for it).
    bool stop(int waitMs);

private:
    struct State;
    static void run(std::shared_ptr<State> state);

    // Shared with the writer thread, which may outlive this object if left behind.
    std::shared_ptr<State> m_state;
};
