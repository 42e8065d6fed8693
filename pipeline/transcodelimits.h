#pragma once

#include <QtGlobal>

// How long a conversion may take and how large its cover may be. What ships uses these
// defaults; tests construct their own.
struct TranscodeLimits
{
    int startMs = 5000;
    int runMs = 300000;
    int coverMs = 30000;
    // A longer cover, announced or counted, is dropped and the track goes without one.
    qint64 coverBytes = 20 * 1000 * 1000;
};
