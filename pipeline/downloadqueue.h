#pragma once

#include "catalog/trackinfo.h"
#include "pipeline/processrunner.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Runs a batch of tracks, at most limit() jobs at once, in batch order. Knows nothing of
// rows: it reports each track by its index in the batch.
class DownloadQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultLimit = 3;

    struct Summary
    {
        int total = 0;
        int converted = 0; // converted, or delivered unconverted
        int failed = 0;
    };

    explicit DownloadQueue(QObject *parent = nullptr);
    // Every job of the queue runs with these.
    DownloadQueue(const ProcessRunner::Timing &timing, const TranscodeWorker::Limits &limits,
                  QObject *parent = nullptr);
    ~DownloadQueue() override;

    // Read when a track starts, so a folder changed during a batch counts from then on.
    void setFolderSource(std::function<QString()> source);
    void setLimit(int limit);
    int limit() const { return m_limit; }

    // Replaces a batch still running: its jobs end and report nothing more.
    void start(const QList<TrackInfo> &tracks, const QString &format, const QString &quality);
    // Ends every job and forgets the waiting tracks; no batchFinished follows.
    void cancelAll();

    int size() const { return int(m_tracks.size()); }
    int activeCount() const { return int(m_jobs.size()); }
    int waitingCount() const { return int(m_tracks.size()) - m_next; }
    // Tracks started or waiting: what closing or a new batch would cancel.
    int unfinishedCount() const { return activeCount() + waitingCount(); }
    bool isRunning() const { return unfinishedCount() > 0; }
    const TrackInfo &track(int index) const { return m_tracks.at(index); }
    bool hasStarted(int index) const { return index < m_next; }
    ProcessRunner::Outcome outcome(int index) const { return m_outcomes.at(index); }
    QString reason(int index) const { return m_reasons.at(index); }
    Summary summary() const { return m_summary; }

    // "ytsearch1:<artist> - <title>"
    static QString queryFor(const TrackInfo &track);
    // Where a finished track is recorded when its job named no existing file.
    static QString fallbackPath(const QString &folder, const TrackInfo &track,
                                const QString &format);

Q_SIGNALS:
    void trackStarted(int index, const QString &query);
    void trackProgress(int index, int percent);
    void trackFinished(int index, ProcessRunner::Outcome outcome, const QString &reason,
                       const QString &filePath);
    void batchFinished(const DownloadQueue::Summary &summary);

private:
    void startWaiting(int count);
    void startOne();
    void onJobFinished(ProcessRunner *job, int index, const QString &filePath);
    QString folder() const;

    const ProcessRunner::Timing m_timing;
    const TranscodeWorker::Limits m_limits;
    std::function<QString()> m_folderSource;
    int m_limit = kDefaultLimit;
    QList<TrackInfo> m_tracks;
    QList<ProcessRunner::Outcome> m_outcomes;
    QStringList m_reasons;
    QList<ProcessRunner *> m_jobs;
    QString m_format;
    QString m_quality;
    int m_next = 0;
    Summary m_summary;
    bool m_starting = false;
    int m_credits = 0; // starts allowed by the current pass
};

Q_DECLARE_METATYPE(DownloadQueue::Summary)
