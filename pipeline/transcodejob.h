#pragma once

#include "pipeline/trackmetadata.h"
#include "pipeline/transcodelimits.h"

#include <QString>

// Everything one conversion needs, handed to the worker whole when it is made; the worker
// keeps it unchanged, so nothing is shared with the thread that made it.
struct TranscodeJob
{
    QString inputPath;
    QString finalDirectory; // empty: the folder of inputPath
    QString format;
    QString quality;
    bool lossless = false;
    TrackMetadata metadata;
    bool hasMetadata = false;
    TranscodeLimits limits;
};
