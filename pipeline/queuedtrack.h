#pragma once

#include "catalog/trackinfo.h"

class TrackItemWidget;

// A track waiting for a free job, with the Converting row made for it.
struct QueuedTrack
{
    TrackInfo track;
    TrackItemWidget *row = nullptr;
};
