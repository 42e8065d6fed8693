#include "service/logqueue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {
// The writer looks at the clock this often while the reader does not take anything.
constexpr int kPollMs = 100;
// A report is counted at this size, so that queueing one never needs room that isn't there.
constexpr qsizetype kReportBytes = 128;
} // namespace

struct LogQueue::State
{
    struct Item
    {
        QByteArray line;     // with its newline; empty for a report
        quint64 dropped = 0; // a report of this many lost lines
    };

    int fd = -1;
    qsizetype capacity = 0;
    ReportLine report;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::deque<Item> items;
    qsizetype queuedBytes = 0;
    quint64 dropped = 0;
    quint64 unreported = 0; // dropped since the last report was queued
    bool stopping = false;
    bool finished = false;
    std::chrono::steady_clock::time_point deadline;
};

LogQueue::LogQueue(int fileDescriptor, qsizetype capacityBytes, ReportLine report)
    : m_state(std::make_shared<State>())
{
    m_state->fd = fileDescriptor;
    m_state->capacity = capacityBytes;
    m_state->report = std::move(report);
    std::thread(&LogQueue::run, m_state).detach();
}

LogQueue::~LogQueue()
{
    stop(2000);
}

void LogQueue::post(const QByteArray &line)
{
    std::lock_guard lock(m_state->mutex);
    const qsizetype needed = line.size() + 1 + (m_state->unreported ? kReportBytes : 0);
    if (m_state->stopping || m_state->queuedBytes + needed > m_state->capacity) {
        ++m_state->dropped;
        ++m_state->unreported;
        return;
    }
    if (m_state->unreported) {
        m_state->items.push_back({QByteArray(), m_state->unreported});
        m_state->queuedBytes += kReportBytes;
        m_state->unreported = 0;
    }
    m_state->items.push_back({line + '\n', 0});
    m_state->queuedBytes += line.size() + 1;
    m_state->wake.notify_one();
}

quint64 LogQueue::dropped() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->dropped;
}

bool LogQueue::stop(int waitMs)
{
    std::unique_lock lock(m_state->mutex);
    if (!m_state->stopping) {
        m_state->stopping = true;
        m_state->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        m_state->wake.notify_one();
    }
    // The writer gives up by the deadline on its own; the extra second covers a write
    // that the system keeps despite poll() having said there was room.
    return m_state->ended.wait_until(lock, m_state->deadline + std::chrono::seconds(1),
                                     [this] { return m_state->finished; });
}

void LogQueue::run(std::shared_ptr<State> state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->items.empty(); });
        if (state->items.empty())
            break; // stopping, and everything is written
        State::Item item = std::move(state->items.front());
        state->items.pop_front();
        const bool report = item.line.isEmpty();
        state->queuedBytes -= report ? kReportBytes : item.line.size();
        if (report)
            item.line = state->report(item.dropped) + '\n';
        lock.unlock();

        // Poll first and write at most PIPE_BUF at a time: a pipe that said it has room
        // takes that much without blocking, so the writer keeps seeing the deadline.
        qsizetype written = 0;
        bool lost = false;
        while (written < item.line.size() && !lost) {
            pollfd target{state->fd, POLLOUT, 0};
            const int ready = ::poll(&target, 1, kPollMs);
            if (ready < 0 && errno != EINTR) {
                lost = true;
            } else if (ready > 0) {
                if (target.revents & (POLLERR | POLLHUP | POLLNVAL)) {
                    lost = true;
                    break;
                }
                const size_t chunk =
                    size_t(std::min<qsizetype>(item.line.size() - written, PIPE_BUF));
                const ssize_t n = ::write(state->fd, item.line.constData() + written, chunk);
                if (n > 0)
                    written += n;
                else if (n < 0 && errno != EINTR && errno != EAGAIN)
                    lost = true;
            }
            if (!lost && written < item.line.size()) {
                std::lock_guard check(state->mutex);
                lost = state->stopping && std::chrono::steady_clock::now() >= state->deadline;
            }
        }

        lock.lock();
        if (lost) {
            // The reader is gone or time is up: this line and whatever waits are lost.
            const quint64 lines = report ? 0 : 1;
            state->dropped += lines;
            if (state->stopping) {
                for (const State::Item &left : state->items)
                    state->dropped += left.line.isEmpty() ? 0 : 1;
                state->items.clear();
                state->queuedBytes = 0;
            } else {
                state->unreported += lines;
            }
        }
    }
    state->finished = true;
    state->ended.notify_all();
}
