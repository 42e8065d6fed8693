#include "service/connectionguard.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>

namespace {
using Clock = std::chrono::steady_clock;
// How often deadlines are looked at; a request may take this much longer than its limit.
constexpr auto kTick = std::chrono::milliseconds(100);
} // namespace

struct ConnectionGuard::State
{
    struct Connection
    {
        int socket = -1;
        QString client;
        Clock::time_point since; // start of the wait for the current request
        bool waiting = true;     // for a request (not answering one)
        bool closing = false;    // shut down here, the server has yet to notice
    };

    Limits limits;
    CloseNote note;
    std::mutex mutex;
    std::condition_variable wake;
    QHash<const void *, Connection> connections;
    int open = 0; // not yet shut down here
    quint64 timedOut = 0;
    quint64 evicted = 0;
    bool stopping = false;
    std::thread watcher;

    using Notes = std::vector<std::pair<QString, QString>>;

    // With the mutex held. The server closes the socket only after it has told closed(),
    // which takes the mutex, so the descriptor is still this connection's here.
    void shut(Connection &connection, const QString &reason, Notes *notes)
    {
        ::shutdown(connection.socket, SHUT_RDWR);
        connection.closing = true;
        --open;
        notes->emplace_back(connection.client, reason);
    }

    void tell(const Notes &notes)
    {
        if (note)
            for (const auto &[client, reason] : notes)
                note(client, reason);
    }

    void watch()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            wake.wait_for(lock, kTick);
            const Clock::time_point now = Clock::now();
            const auto limit = std::chrono::milliseconds(limits.requestTimeoutMs);
            Notes notes;
            for (Connection &connection : connections) {
                if (connection.waiting && !connection.closing && now - connection.since >= limit) {
                    shut(connection, QStringLiteral("request timeout"), &notes);
                    ++timedOut;
                }
            }
            lock.unlock();
            tell(notes);
            lock.lock();
        }
    }
};

ConnectionGuard::ConnectionGuard(Limits limits, CloseNote note)
    : m_state(std::make_unique<State>())
{
    m_state->limits = limits;
    m_state->note = std::move(note);
    m_state->watcher = std::thread([s = m_state.get()] { s->watch(); });
}

ConnectionGuard::~ConnectionGuard()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    m_state->watcher.join();
}

void ConnectionGuard::opened(const void *key, int socket, const QString &client)
{
    State::Notes notes;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->connections.insert(key, {socket, client, Clock::now(), true, false});
        ++m_state->open;
        // Make room in the reserve: the client waiting longest for its request goes first.
        const int allowed = std::max(m_state->limits.maxConnections - m_state->limits.reserved, 1);
        while (m_state->open > allowed) {
            State::Connection *oldest = nullptr;
            for (auto it = m_state->connections.begin(); it != m_state->connections.end(); ++it) {
                if (it.key() != key && it->waiting && !it->closing &&
                    (!oldest || it->since < oldest->since))
                    oldest = &*it;
            }
            if (!oldest)
                break; // all busy with answers: those end by themselves
            m_state->shut(*oldest, QStringLiteral("capacity"), &notes);
            ++m_state->evicted;
        }
    }
    m_state->tell(notes);
}

void ConnectionGuard::closed(const void *key)
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->connections.find(key);
    if (it == m_state->connections.end())
        return;
    if (!it->closing)
        --m_state->open;
    m_state->connections.erase(it);
}

void ConnectionGuard::requestReceived(const void *key)
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->connections.find(key);
    if (it != m_state->connections.end())
        it->waiting = false;
}

void ConnectionGuard::answered(const void *key)
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->connections.find(key);
    if (it != m_state->connections.end()) {
        it->waiting = true;
        it->since = Clock::now();
    }
}

quint64 ConnectionGuard::timedOut() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->timedOut;
}

quint64 ConnectionGuard::evicted() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->evicted;
}
