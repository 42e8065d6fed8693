#pragma once

#include <QString>

#include <functional>
#include <memory>

// Keeps slow clients from holding the service's connections. libmicrohttpd only bounds
// the time a connection sits idle, so a client that sends a byte now and then keeps its
// connection for ever; this bounds the time from the connection's start (or the end of
// its previous answer) to a complete request. And when the connections still waiting for
// their request fill all but `reserved` places, the oldest of them is closed, so that new
// clients, and the balancer's health checks, always get in.
// Connections are closed with shutdown(): the server sees the end of the stream and
// cleans up as usual. Safe to call from several threads.
class ConnectionGuard
{
public:
    struct Limits
    {
        int requestTimeoutMs = 10000;
        int maxConnections = 512;
        int reserved = 128;
    };
    // One line for each connection closed here: the peer's address and why.
    using CloseNote = std::function<void(const QString &client, const QString &reason)>;

    ConnectionGuard(Limits limits, CloseNote note);
    ~ConnectionGuard();

    ConnectionGuard(const ConnectionGuard &) = delete;
    ConnectionGuard &operator=(const ConnectionGuard &) = delete;

    // `key` names the connection from its start to its end (the server's handle).
    void opened(const void *key, int socket, const QString &client);
    void closed(const void *key);
    // The whole request is in: the clock stops until the answer is done.
    void requestReceived(const void *key);
    // The answer is sent: the time for the next request on the connection starts.
    void answered(const void *key);

    quint64 timedOut() const;
    quint64 evicted() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
