#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// A token bucket per client address: `burst` requests at once, refilled at `perMinute`
// requests per minute. Buckets that are full again are dropped, so memory stays bounded
// by the clients of the last minute. Safe to call from several threads.
class RateLimiter
{
public:
    RateLimiter(int perMinute, int burst);

    // True when the request may go on; otherwise `retryAfterSeconds` says when it may.
    bool allow(const QString &client, qint64 nowMs, int *retryAfterSeconds = nullptr);

private:
    struct Bucket
    {
        double tokens = 0;
        qint64 updatedMs = 0;
    };
    void prune(qint64 nowMs);

    double perMs;
    double burst;
    QMutex mutex;
    QHash<QString, Bucket> buckets;
    qint64 lastPruneMs = 0;
};
