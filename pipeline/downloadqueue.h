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
    int limit() const { return limit_; }

    // Replaces a batch still running: its jobs end and report nothing more.
    void start(const QList<TrackInfo> &tracks, const QString &format, const QString &quality);
    // Ends every job and forgets the waiting tracks; no batchFinished follows.
    void cancelAll();

    int size() const { return int(tracks_.size()); }
    int activeCount() const { return int(jobs_.size()); }
    int waitingCount() const { return int(tracks_.size()) - next_; }
    // Tracks started or waiting: what closing or a new batch would cancel.
    int unfinishedCount() const { return activeCount() + waitingCount(); }
    bool isRunning() const { return unfinishedCount() > 0; }
    const TrackInfo &track(int index) const { return tracks_.at(index); }
    bool hasStarted(int index) const { return index < next_; }
    ProcessRunner::Outcome outcome(int index) const { return outcomes_.at(index); }
    QString reason(int index) const { return reasons_.at(index); }
    Summary summary() const { return summary_; }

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
    std::function<QString()> folderSource_;
    int limit_ = kDefaultLimit;
    QList<TrackInfo> tracks_;
    QList<ProcessRunner::Outcome> outcomes_;
    QStringList reasons_;
    QList<ProcessRunner *> jobs_;
    QString format_;
    QString quality_;
    int next_ = 0;
    Summary summary_;
    bool starting_ = false;
    int credits_ = 0; // starts allowed by the current pass
};

Q_DECLARE_METATYPE(DownloadQueue::Summary)
