#pragma once

#include "catalog/applemusicparser.h"
#include "catalog/applemusictokenmanager.h"
#include "lists/trackitemwidget.h"
#include "pipeline/processrunner.h"
#include "pipeline/transcodeworker.h"
#include "updater/ytdlpupdater.h"

// How long the window's parts wait, retry and give up. What ships uses the defaults, which
// each part's own Timing or Limits holds; tests hand the window shorter ones.
struct MainWindowTimings
{
    AppleMusicTokenManager::Timing tokens;
    AppleMusicParser::Timing catalog;
    ProcessRunner::Timing downloads;
    TranscodeWorker::Limits conversions;
    YtDlpUpdater::Timing updates;
    TrackItemWidget::Timing rows;
};
