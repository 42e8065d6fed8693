/*
 * Keeps a batch as parallel lists indexed by track, plus a cursor, m_next, which splits them into
 * started and waiting. Each started track gets its own job, and its signals are passed on tagged
 * with the track's index. A finishing job stores its outcome, updates the summary, reports the
 * track and then allows one more start, so the batch drives itself after start(). Everything
 * relies on m_jobs holding just the jobs still expected to report.
 */
#include "pipeline/downloadqueue.h"

#include "pipeline/trackmetadata.h"
#include "pipeline/workfolder.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace {
// The quoted name is what logging filter rules match: sonorift.downloadqueue.debug=false silences
// the debug lines below.
Q_LOGGING_CATEGORY(lcDownloadQueue, "sonorift.downloadqueue")
} // namespace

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
    // Runs while the members still exist; left to QObject's child cleanup, the jobs would end
    // after the lists they report into were gone.
    cancelAll();
}

void DownloadQueue::setFolderSource(std::function<QString()> source)
{
    m_folderSource = std::move(source);
}

void DownloadQueue::setLimit(int limit)
{
    // A limit of 0 or less becomes 1; with 0 the loop in startWaiting would never start a track.
    m_limit = qMax(1, limit);
}

QString DownloadQueue::folder() const
{
    // With no source set, or a source that returns an empty string, the user's music folder is
    // used.
    const QString chosen = m_folderSource ? m_folderSource() : QString();
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
                            : chosen;
}

QString DownloadQueue::queryFor(const TrackInfo &track)
{
    // The two-argument arg() fills both places in one pass, so an artist containing "%2" is kept
    // as written instead of receiving the title.
    return QStringLiteral("ytsearch1:%1 - %2").arg(track.artist, track.title);
}

QString DownloadQueue::fallbackPath(const QString &folder, const TrackInfo &track,
                                    const QString &format)
{
    // Replaces each character that Windows forbids in file names, slashes included, so the title
    // cannot add folders to the path: "Live: A/B?" as mp3 gives "Live_ A_B_.mp3".
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*]"));
    QString name = track.title;
    name.replace(forbidden, QStringLiteral("_"));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("download");
    return QDir(folder).filePath(name + QLatin1Char('.') + format);
}

void DownloadQueue::cancelAll()
{
    // With the cursor at the end nothing counts as waiting, and the exchange below empties the
    // active list before any job is deleted, so isRunning() is already false while the jobs end.
    m_next = int(m_tracks.size());
    const QList<ProcessRunner *> running = std::exchange(m_jobs, {});
    for (ProcessRunner *job : running) {
        // Ends its tools and waits for its conversion; it must not report back.
        disconnect(job, nullptr, this, nullptr);
        delete job;
    }
}

void DownloadQueue::start(const QList<TrackInfo> &tracks, const QString &format,
                          const QString &quality)
{
    // Must come before the lists are replaced: an old job reporting later would write its outcome
    // under an index of the new batch.
    cancelAll();
    m_tracks = tracks;
    // Waiting tracks also read as Running until their job ends; hasStarted() tells the two apart.
    m_outcomes = QList<ProcessRunner::Outcome>(tracks.size(), ProcessRunner::Outcome::Running);
    m_reasons = QStringList(tracks.size(), QString());
    m_format = format;
    m_quality = quality;
    m_next = 0;
    m_summary = {int(tracks.size()), 0, 0};
    // What a crashed run left in this folder goes before new work folders join it.
    WorkFolder::removeAbandoned(folder());
    startWaiting(m_limit);
}

void DownloadQueue::startWaiting(int count)
{
    // A start that fails reports back at once and lands here again: loop, don't nest, or a
    // batch where every start fails runs out of stack.
    m_credits += count;
    // Reached from a start that failed inside the loop below. The credit just added is enough,
    // because that loop checks m_credits again: with five tracks, a limit of 3 and every start
    // failing at once, each failure gives back the credit it used and the loop walks through all
    // five.
    if (m_starting)
        return;
    m_starting = true;
    // A limit lowered during a batch is respected here: going from 3 to 1 with three jobs active,
    // nothing starts until the last of them has finished.
    while (m_credits > 0 && activeCount() < m_limit && m_next < m_tracks.size()) {
        --m_credits;
        startOne();
    }
    // Credits the limit or the end of the batch left unused are dropped, so they cannot add starts
    // to a later pass.
    m_credits = 0;
    m_starting = false;
}

void DownloadQueue::startOne()
{
    // Advances the cursor first, so a nested report from this job already sees the track as
    // started.
    const int index = m_next++;
    const TrackInfo &track = m_tracks.at(index);
    auto *job = new ProcessRunner(m_timing, m_limits, this);
    // Listed before it starts, since onJobFinished ignores a job it cannot find here.
    m_jobs.append(job);
    // Shared by the two handlers below: one stores the path, the other reads it at the end. It
    // stays empty if the job never names a file.
    auto filePath = std::make_shared<QString>();
    connect(job, &ProcessRunner::progress, this,
            [this, index](int percent) { Q_EMIT trackProgress(index, percent); });
    connect(job, &ProcessRunner::filePathReady, this, [filePath](const QString &path) {
        *filePath = path;
        qCDebug(lcDownloadQueue).noquote() << "[MainWindow] 收到文件路径:" << path;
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
    qCDebug(lcDownloadQueue).noquote() << "🚀 Start downloading:" << query << "->" << where;
    qCDebug(lcDownloadQueue).noquote() << "📝 Metadata: title=" << track.title
                                       << ", artist=" << track.artist << ", album=" << track.album;
    // Sent before the job starts, because a start that fails at once would otherwise report
    // trackFinished ahead of trackStarted.
    Q_EMIT trackStarted(index, query);
    job->start(query, where, m_format, m_quality, metadata);
}

void DownloadQueue::onJobFinished(ProcessRunner *job, int index, const QString &filePath)
{
    // A job no longer listed has already been handled, so a repeated signal cannot count the track
    // twice.
    if (!m_jobs.removeOne(job))
        return;
    const ProcessRunner::Outcome outcome = job->outcome();
    const QString reason = job->reason();
    // Stored before trackFinished is sent, so a receiver can already read outcome() and reason()
    // for this index.
    m_outcomes[index] = outcome;
    m_reasons[index] = reason;
    // Released from the event loop: this runs inside the job's own signal.
    job->deleteLater();

    // Stays empty for a failed track, and trackFinished then carries no path.
    QString recorded;
    if (ProcessRunner::succeeded(outcome)) {
        ++m_summary.converted;
        if (!filePath.isEmpty() && QFileInfo::exists(filePath)) {
            recorded = filePath;
            qCDebug(lcDownloadQueue).noquote()
                << "[Download finished] ✅ 使用真实文件路径:" << recorded;
        } else {
            recorded = fallbackPath(folder(), m_tracks.at(index), m_format);
            qCDebug(lcDownloadQueue).noquote()
                << "[Download finished] ⚠️ 使用生成的路径:" << recorded;
        }
        qCDebug(lcDownloadQueue).noquote()
            << "[Download finished] title:" << m_tracks.at(index).title;
    } else {
        ++m_summary.failed;
        qCDebug(lcDownloadQueue).noquote() << "[Download failed] error:" << reason;
    }
    Q_EMIT trackFinished(index, outcome, reason, recorded);

    // One finished job starts at most one more: a limit raised mid-batch takes effect with
    // the next batch.
    startWaiting(1);
    // The count matters when a receiver of trackFinished cancels the batch: nothing is running
    // then, but with 2 of 5 tracks counted the batch is not reported as finished.
    if (!isRunning() && m_summary.converted + m_summary.failed == m_summary.total) {
        qCDebug(lcDownloadQueue).noquote() << "✅ 所有下载任务完成";
        Q_EMIT batchFinished(m_summary);
    }
}
