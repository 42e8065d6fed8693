#include "pipeline/downloadqueue.h"

#include "pipeline/trackmetadata.h"
#include "pipeline/workfolder.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

DownloadQueue::DownloadQueue(QObject *parent)
    : DownloadQueue(ProcessRunner::Timing(), TranscodeWorker::Limits(), parent)
{
}

DownloadQueue::DownloadQueue(const ProcessRunner::Timing &timing,
                             const TranscodeWorker::Limits &limits, QObject *parent)
    : QObject(parent)
    , m_timing(timing)
    , m_limits(limits)
{
}

DownloadQueue::~DownloadQueue()
{
    cancelAll();
}

void DownloadQueue::setFolderSource(std::function<QString()> source)
{
    folderSource_ = std::move(source);
}

void DownloadQueue::setLimit(int limit)
{
    limit_ = qMax(1, limit);
}

QString DownloadQueue::folder() const
{
    const QString chosen = folderSource_ ? folderSource_() : QString();
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
                            : chosen;
}

QString DownloadQueue::queryFor(const TrackInfo &track)
{
    return QStringLiteral("ytsearch1:%1 - %2").arg(track.artist, track.title);
}

QString DownloadQueue::fallbackPath(const QString &folder, const TrackInfo &track,
                                    const QString &format)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*]"));
    QString name = track.title;
    name.replace(forbidden, QStringLiteral("_"));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("download");
    return QDir(folder).filePath(name + QLatin1Char('.') + format);
}

void DownloadQueue::cancelAll()
{
    next_ = int(tracks_.size());
    const QList<ProcessRunner *> running = std::exchange(jobs_, {});
    for (ProcessRunner *job : running) {
        // Ends its tools and waits for its conversion; it must not report back.
        disconnect(job, nullptr, this, nullptr);
        delete job;
    }
}

void DownloadQueue::start(const QList<TrackInfo> &tracks, const QString &format,
                          const QString &quality)
{
    cancelAll();
    tracks_ = tracks;
    outcomes_ = QList<ProcessRunner::Outcome>(tracks.size(), ProcessRunner::Outcome::Running);
    reasons_ = QStringList(tracks.size(), QString());
    format_ = format;
    quality_ = quality;
    next_ = 0;
    summary_ = {int(tracks.size()), 0, 0};
    // What a crashed run left in this folder goes before new work folders join it.
    WorkFolder::removeAbandoned(folder());
    startWaiting(limit_);
}

void DownloadQueue::startWaiting(int count)
{
    // A start that fails reports back at once and lands here again: loop, don't nest, or a
    // batch where every start fails runs out of stack.
    credits_ += count;
    if (starting_)
        return;
    starting_ = true;
    while (credits_ > 0 && activeCount() < limit_ && next_ < tracks_.size()) {
        --credits_;
        startOne();
    }
    credits_ = 0;
    starting_ = false;
}

void DownloadQueue::startOne()
{
    const int index = next_++;
    const TrackInfo &track = tracks_.at(index);
    auto *job = new ProcessRunner(m_timing, m_limits, this);
    jobs_.append(job);
    auto filePath = std::make_shared<QString>();
    connect(job, &ProcessRunner::progress, this,
            [this, index](int percent) { Q_EMIT trackProgress(index, percent); });
    connect(job, &ProcessRunner::filePathReady, this, [filePath](const QString &path) {
        *filePath = path;
        qDebug().noquote() << "[MainWindow] 收到文件路径:" << path;
    });
    connect(job, &ProcessRunner::finished, this,
            [this, job, index, filePath] { onJobFinished(job, index, *filePath); });

    TrackMetadata metadata;
    metadata.title = track.title;
    metadata.artist = track.artist;
    metadata.album = track.album;
    metadata.coverUrl = track.coverUrl;
    metadata.duration = track.duration;

    const QString query = queryFor(track);
    const QString where = folder();
    qDebug().noquote() << "🚀 Start downloading:" << query << "->" << where;
    qDebug().noquote() << "📝 Metadata: title=" << track.title << ", artist=" << track.artist
                       << ", album=" << track.album;
    Q_EMIT trackStarted(index, query);
    job->start(query, where, format_, quality_, metadata);
}

void DownloadQueue::onJobFinished(ProcessRunner *job, int index, const QString &filePath)
{
    if (!jobs_.removeOne(job))
        return;
    const ProcessRunner::Outcome outcome = job->outcome();
    const QString reason = job->reason();
    outcomes_[index] = outcome;
    reasons_[index] = reason;
    // Released from the event loop: this runs inside the job's own signal.
    job->deleteLater();

    QString recorded;
    if (ProcessRunner::succeeded(outcome)) {
        ++summary_.converted;
        if (!filePath.isEmpty() && QFileInfo::exists(filePath)) {
            recorded = filePath;
            qDebug().noquote() << "[Download finished] ✅ 使用真实文件路径:" << recorded;
        } else {
            recorded = fallbackPath(folder(), tracks_.at(index), format_);
            qDebug().noquote() << "[Download finished] ⚠️ 使用生成的路径:" << recorded;
        }
        qDebug().noquote() << "[Download finished] title:" << tracks_.at(index).title;
    } else {
        ++summary_.failed;
        qDebug().noquote() << "[Download failed] error:" << reason;
    }
    Q_EMIT trackFinished(index, outcome, reason, recorded);

    // One finished job starts at most one more: a limit raised mid-batch takes effect with
    // the next batch.
    startWaiting(1);
    if (!isRunning() && summary_.converted + summary_.failed == summary_.total) {
        qDebug().noquote() << "✅ 所有下载任务完成";
        Q_EMIT batchFinished(summary_);
    }
}
