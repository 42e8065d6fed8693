/*
 * Keeps one token bucket per client in a list ordered by last use, with a hash from client to list
 * position, so finding, reordering and evicting need no scan. allow() prunes at most once a
 * minute, finds or creates the bucket, refills it for the time passed and takes a token. One mutex
 * guards both containers, and prune() relies on allow() already holding it.
 */
#include "service/ratelimiter.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kPruneIntervalMs = 60000;
}

RateLimiter::RateLimiter(int perMinute, int burst, int maxClients)
    : m_perMs(std::max(perMinute, 1) / 60000.0)
    , m_burst(std::max(burst, 1))
    , m_maxClients(std::max(maxClients, 1))
{
}

bool RateLimiter::allow(const QString &client, qint64 nowMs, int *retryAfterSeconds)
{
    QMutexLocker lock(&m_mutex);
    if (nowMs - m_lastPruneMs >= kPruneIntervalMs)
        prune(nowMs);

    auto found = m_buckets.find(client);
    Buckets::iterator bucket;
    if (found == m_buckets.end()) {
        if (m_buckets.size() >= m_maxClients) {
            m_buckets.remove(m_order.front().client);
            m_order.pop_front();
        }
        bucket = m_order.insert(m_order.end(), {client, m_burst, nowMs});
        m_buckets.insert(client, bucket);
    } else {
        bucket = *found;
        // Splicing moves the node without copying it, so the iterator kept in m_buckets stays
        // valid.
        m_order.splice(m_order.end(), m_order, bucket);
    }
    const qint64 elapsed = std::max<qint64>(nowMs - bucket->updatedMs, 0);
    // At 60 per minute m_perMs is 0.001: 500 ms lift a bucket from 0.2 to 0.7 tokens, and the
    // missing 0.3 is reported as a wait of 1 second.
    bucket->tokens = std::min(m_burst, bucket->tokens + elapsed * m_perMs);
    bucket->updatedMs = nowMs;
    if (bucket->tokens >= 1.0) {
        bucket->tokens -= 1.0;
        return true;
    }
    if (retryAfterSeconds)
        *retryAfterSeconds = std::max(1, int(std::ceil((1.0 - bucket->tokens) / m_perMs / 1000.0)));
    return false;
}

int RateLimiter::trackedClients() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_buckets.size());
}

void RateLimiter::prune(qint64 nowMs)
{
    m_lastPruneMs = nowMs;
    for (auto it = m_order.begin(); it != m_order.end();) {
        const double refilled = it->tokens + std::max<qint64>(nowMs - it->updatedMs, 0) * m_perMs;
        if (refilled >= m_burst) {
            m_buckets.remove(it->client);
            it = m_order.erase(it);
        } else {
            ++it;
        }
    }
}
