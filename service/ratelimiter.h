#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <list>

// A token bucket per client address: `burst` requests at once, refilled at `perMinute`
// requests per minute. Buckets that are full again are dropped, and at most `maxClients`
// are kept: past that the one unseen longest goes, so made-up addresses cannot grow the
// memory without bound. Safe to call from several threads.
class RateLimiter
{
public:
    RateLimiter(int perMinute, int burst, int maxClients = 50000);

    // True when the request may go on; otherwise `retryAfterSeconds` says when it may.
    bool allow(const QString &client, qint64 nowMs, int *retryAfterSeconds = nullptr);
    int trackedClients() const;

private:
    struct Bucket
    {
        QString client;
        double tokens = 0;
        qint64 updatedMs = 0;
    };
    using Buckets = std::list<Bucket>; // the least recently seen first
    void prune(qint64 nowMs);

    double m_perMs;
    double m_burst;
    int m_maxClients;
    mutable QMutex m_mutex;
    Buckets m_order;
    QHash<QString, Buckets::iterator> m_buckets;
    qint64 m_lastPruneMs = 0;
};
