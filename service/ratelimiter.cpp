/*
 * Decides for each client whether a request may pass, with a token bucket that is topped up by
 * arithmetic when its client is seen, so no timer runs. The list holds the buckets in order of
 * last use and the hash points into it; both change together, under the one mutex.
 */
#include "service/ratelimiter.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kPruneIntervalMs = 60000;
}

RateLimiter::RateLimiter(int perMinute, int burst, int maxClients)
    : perMs(std::max(perMinute, 1) / 60000.0), burst(std::max(burst, 1)),
      maxClients(std::max(maxClients, 1))
{
}

bool RateLimiter::allow(const QString &client, qint64 nowMs, int *retryAfterSeconds)
{
    QMutexLocker lock(&mutex);
    if (nowMs - lastPruneMs >= kPruneIntervalMs)
        prune(nowMs);

    auto found = buckets.find(client);
    Buckets::iterator bucket;
    if (found == buckets.end()) {
        if (buckets.size() >= maxClients) {
            // The hash entry goes first, because its key is read from the list node that the next
            // line destroys.
            buckets.remove(order.front().client);
            order.pop_front();
        }
        bucket = order.insert(order.end(), {client, burst, nowMs});
        buckets.insert(client, bucket);
    } else {
        bucket = *found;
        // Relinking the node keeps the iterator stored in the hash valid.
        order.splice(order.end(), order, bucket);
    }
    const qint64 elapsed = std::max<qint64>(nowMs - bucket->updatedMs, 0);
    bucket->tokens = std::min(burst, bucket->tokens + elapsed * perMs);
    bucket->updatedMs = nowMs;
    if (bucket->tokens >= 1.0) {
        bucket->tokens -= 1.0;
        return true;
    }
    // At 60 a minute `perMs` is 0.001, so a bucket at 0.5 needs 500 ms, rounded up to 1 second.
    if (retryAfterSeconds)
        *retryAfterSeconds = std::max(1, int(std::ceil((1.0 - bucket->tokens) / perMs / 1000.0)));
    return false;
}

int RateLimiter::trackedClients() const
{
    QMutexLocker lock(&mutex);
    return int(buckets.size());
}

void RateLimiter::prune(qint64 nowMs)
{
    lastPruneMs = nowMs;
    for (auto it = order.begin(); it != order.end();) {
        const double refilled = it->tokens + std::max<qint64>(nowMs - it->updatedMs, 0) * perMs;
        // A full bucket acts like a new one, so dropping it changes no answer.
        if (refilled >= burst) {
            buckets.remove(it->client);
            it = order.erase(it);
        } else {
            ++it;
        }
    }
}
