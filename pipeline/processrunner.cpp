/*
 * Takes one track from a search text or address to a file in the output folder, driven by signals
 * rather than by blocking on the tool. start() stores the job and startDownload() runs yt-dlp,
 * whose output lines yield progress and the path of the download. A failed run returns to
 * startDownload() through a timer; a good one hands its path to a worker on a second thread. If
 * the conversion fails, the download itself is delivered. Every reported ending passes through
 * finish(), which drops the private folder, so a result must be moved out of it first.
 */
#include "pipeline/processrunner.h"

#include "pipeline/toolpaths.h"
#include "pipeline/workfolder.h"
#include "platform/exclusivemove.h"
#include "platform/processtree.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcProcessRunner, "sonorift.processrunner")

const char kUserAgent[] = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
                          "like Gecko) Chrome/124.0.0.0 Safari/537.36";

// Affects only the log: handleOutputLine() has already taken progress and path from a line when it
// asks here. The match ignores case, so a line whose track title contains "warning" is left out of
// the log too.
bool isLoggable(const QString &text)
{
    return !text.contains(QLatin1String("WARNING"), Qt::CaseInsensitive) &&
           !text.contains(QLatin1String("Signature extraction"), Qt::CaseInsensitive);
}

} // namespace

ProcessRunner::ProcessRunner(QObject *parent)
    : ProcessRunner(Timing(), TranscodeWorker::Limits(), parent)
{
}

ProcessRunner::ProcessRunner(const Timing &timing, const TranscodeWorker::Limits &limits,
                             QObject *parent)
    : QObject(parent)
    , m_timing(timing)
    , m_limits(limits)
    , m_toolProcess(new QProcess(this))
{
}

// The process is a QObject child and is deleted only after this class's own members are gone.
// Stopping and disconnecting it here keeps its last signals from reaching handlers that use those
// members. The thread must also have ended by now, because destroying a running QThread aborts the
// program.
ProcessRunner::~ProcessRunner()
{
    stopEverything();
}

// Blocks the caller until the worker's thread has ended, and does nothing when no conversion is
// under way. It must run on this object's thread, never on the worker's, or wait() would wait for
// itself.
void ProcessRunner::stopTranscoding()
{
    if (!m_transcodeThread)
        return;
    // A finished worker ignores the flag; a running one returns within a poll.
    m_worker->requestCancel();
    // quit() only ends the thread's event loop, which gets its turn once process() has returned.
    // Without the cancel request before it, wait() would last as long as the conversion.
    m_transcodeThread->quit();
    m_transcodeThread->wait();
    // Its thread is over: nothing of the worker runs any more, here or there.
    m_worker.reset();
    m_transcodeThread.reset();
}

// The order matters: the worker reads from the private folder and the tool writes into it, so both
// are stopped before the folder is released. Disconnecting before the kill keeps the forced end
// from being handled as a failed run and scheduling a restart.
void ProcessRunner::stopEverything()
{
    stopTranscoding();
    // yt-dlp may have started ffmpeg of its own; end the whole group.
    disconnect(m_toolProcess, nullptr, this, nullptr);
    ProcessTree::kill(*m_toolProcess);
    // Anything half-written lives only in the private folder, which goes with it.
    m_workDir.reset();
}

// Empty before the first run has made the folder and again once finish() has released it.
QString ProcessRunner::workingFolder() const
{
    return m_workDir ? m_workDir->path() : QString();
}

// The arguments are kept in members because a restart calls startDownload() from a timer, with
// nothing passed along. Connect to the signals before calling this: when no work folder can be
// made, finished() is emitted before start() returns. m_done is not cleared here, so a second call
// on the same object would never report its end.
void ProcessRunner::start(const QString &newTarget, const QString &newOutputDir,
                          const QString &newFormat, const QString &newQuality,
                          const TrackMetadata &newMetadata)
{
    m_target = newTarget;
    m_outputDir = newOutputDir;
    m_format = newFormat;
    m_quality = newQuality;
    m_metadata = newMetadata;
    m_retriesLeft = kMaxRetries;
    m_downloadedPath.clear();
    m_hasMetadata = true;
    // The comparison is case-sensitive, so the format has to arrive in lower case: "flac" counts
    // as lossless, "FLAC" does not.
    m_lossless = m_format == QLatin1String("flac") || m_format == QLatin1String("wav");

    qCDebug(lcProcessRunner).noquote() << "[ProcessRunner] ========== 开始下载任务 ==========";
    qCDebug(lcProcessRunner).noquote() << "[ProcessRunner] 输出格式:" << m_format;
    qCDebug(lcProcessRunner).noquote()
        << "[ProcessRunner] 目标比特率:"
        << (m_lossless ? QStringLiteral("无损") : TranscodeWorker::bitrateFor(m_quality));
    qCDebug(lcProcessRunner).noquote() << "[ProcessRunner] 元数据 - 标题:" << m_metadata.title;
    qCDebug(lcProcessRunner).noquote() << "[ProcessRunner] 元数据 - 艺术家:" << m_metadata.artist;
    qCDebug(lcProcessRunner).noquote() << "[ProcessRunner] 元数据 - 专辑:" << m_metadata.album;
    qCDebug(lcProcessRunner).noquote()
        << "[ProcessRunner] 元数据 - 封面URL:" << m_metadata.coverUrl;
    startDownload();
}

// A plain text becomes a search for its first hit: "Some Song" gives "ytsearch1:Some Song". A
// target that already starts with "ytsearch", such as "ytsearch5:Some Song", keeps its own prefix.
QString ProcessRunner::queryFor(const QString &target)
{
    if (target.startsWith(QLatin1String("http")) || target.startsWith(QLatin1String("ytsearch")))
        return target;
    return QStringLiteral("ytsearch1:") + target;
}

// The output parsers depend on several of these options. --newline puts each progress report on a
// line of its own, and --progress keeps the reports coming although --print makes yt-dlp quiet.
// The after_move print supplies the marker line finalPathFromChunk() looks for, and
// --ignore-config keeps a user's own settings from changing any of this. The query goes last; as
// built by queryFor() it starts with "http" or "ytsearch", so it cannot be read as an option.
QStringList ProcessRunner::argumentsFor(const QString &query, const QString &outputTemplate)
{
    return {QStringLiteral("--newline"),
            QStringLiteral("--progress"),
            QStringLiteral("--no-warnings"),
            QStringLiteral("--ignore-config"),
            QStringLiteral("--force-ipv4"),
            QStringLiteral("--format"),
            QStringLiteral("bestaudio[ext=m4a]/bestaudio/best"),
            QStringLiteral("--retries"),
            QStringLiteral("3"),
            QStringLiteral("--fragment-retries"),
            QStringLiteral("5"),
            QStringLiteral("--retry-sleep"),
            QStringLiteral("1"),
            QStringLiteral("--concurrent-fragments"),
            QStringLiteral("1"),
            QStringLiteral("--no-abort-on-unavailable-fragments"),
            QStringLiteral("--extractor-args"),
            QStringLiteral("youtube:player_client=android,web"),
            QStringLiteral("--print"),
            QStringLiteral("after_move:__FINAL_FILE__:%(filepath)s"),
            QStringLiteral("-o"),
            outputTemplate,
            QStringLiteral("--user-agent"),
            QLatin1String(kUserAgent),
            query};
}

// Used as a name filter when the path yt-dlp printed does not lead to a file. A container missing
// here would then go unnoticed and the job would end as FileNotFound. The list is built once, on
// the first call.
QStringList ProcessRunner::downloadPatterns()
{
    // What "bestaudio/best" can bring: audio containers, and video ones when a site offers
    // audio only inside a video file.
    static const QStringList patterns = [] {
        QStringList list;
        for (const char *suffix : {"m4a", "mp4", "m4b", "webm", "weba", "mka", "mkv", "opus", "ogg",
                                   "oga", "mp3", "aac", "flac", "wav", "aiff", "3gp", "flv", "mov"})
            list << QStringLiteral("*.") + QLatin1String(suffix);
        return list;
    }();
    return patterns;
}

// Runs once for the first attempt and again for each restart, so it must cope with what an earlier
// run left: the private folder is reused, while connections and half-read lines are cleared.
void ProcessRunner::startDownload()
{
    // The private folder is created inside the output folder, so that one has to exist first.
    QDir().mkpath(m_outputDir);
    // A restart after the folder was removed needs a new private folder.
    if (m_workDir && !QFileInfo(m_workDir->path()).isDir())
        m_workDir.reset();
    if (!m_workDir) {
        // Locked while it lives, so a later start can tell it from a crashed run's leftovers.
        m_workDir = WorkFolder::create(m_outputDir);
        if (!m_workDir->isValid()) {
            m_workDir.reset();
            finish(Outcome::FolderNotWritable,
                   tr("Cannot write to the output folder: %1").arg(m_outputDir));
            return;
        }
    }

    const QString query = queryFor(m_target);
    qCDebug(lcProcessRunner).noquote() << "[yt-dlp] 下载目标:" << query;
    Q_EMIT statusChanged(tr("Downloading..."));

    // yt-dlp reads "%" in the template as the start of a field; the folder's own are literal.
    QString folder = m_workDir->path();
    // For example, "/Music/100% Hits" becomes "/Music/100%% Hits". This has to happen before the
    // title and extension fields are appended, since those need their single "%".
    folder.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const QStringList arguments =
        argumentsFor(query, folder + QStringLiteral("/%(title)s.%(ext)s"));
    const QString program = ToolPaths::ytDlpExecutable();
    qCDebug(lcProcessRunner).noquote() << "[yt-dlp] 执行路径:" << program;

    // Without this a restart would connect every handler a second time, and a single failed run
    // would then be counted and retried twice.
    disconnect(m_toolProcess, nullptr, this, nullptr);
    // Each run's output is read afresh; what an earlier run left unfinished is dropped.
    m_outputLines.finish();
    m_errorLines.finish();
    // The start is reported by a signal, so the window never waits for a slow start.
    connect(m_toolProcess, &QProcess::started, this, &ProcessRunner::handleStarted);
    connect(m_toolProcess, &QProcess::errorOccurred, this, &ProcessRunner::handleProcessError);
    connect(m_toolProcess, &QProcess::readyReadStandardOutput, this,
            &ProcessRunner::handleStandardOutput);
    connect(m_toolProcess, &QProcess::readyReadStandardError, this,
            &ProcessRunner::handleStandardError);
    connect(m_toolProcess, &QProcess::finished, this, &ProcessRunner::handleProcessFinished);

    // The connections above are in place before the process starts, so an immediate failure to
    // start is reported as well.
    ProcessTree::prepare(*m_toolProcess);
    m_toolProcess->start(program, arguments, QIODevice::ReadWrite);
}

void ProcessRunner::handleStarted()
{
    ProcessTree::adopt(*m_toolProcess);
    qCDebug(lcProcessRunner).noquote() << "[yt-dlp] ✅ 进程启动成功";
    Q_EMIT progress(0);
}

// The download fills the first 70 points of the job's progress and the rest is left to the
// conversion. "[download]  45.3% of 4MiB" gives 45.3 * 0.7 = 31.71, cut to 31, and 100% gives 70.
// A line such as "[download] Destination: x" has no number after the tag and gives -1, as does a
// number that does not parse or lies outside 0 to 100.
int ProcessRunner::progressFromChunk(const QString &chunk)
{
    static const QRegularExpression pattern(QStringLiteral("\\[download\\]\\s+([\\d.]+)%"));
    const QRegularExpressionMatch match = pattern.match(chunk);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const double value = match.captured(1).toFloat(&ok);
    if (!ok || value < 0.0 || value > 100.0)
        return -1;
    return static_cast<int>(value * 0.7);
}

// The line "__FINAL_FILE__:C:\work\Song.m4a" gives "C:/work/Song.m4a". The path is only cleaned
// here; whether it exists and belongs to this job is decided by handleOutputLine().
QString ProcessRunner::finalPathFromChunk(const QString &chunk)
{
    if (!chunk.contains(QLatin1String("__FINAL_FILE__:")))
        return {};
    static const QRegularExpression pattern(QStringLiteral("__FINAL_FILE__:(.+)$"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(chunk);
    if (!match.hasMatch())
        return {};
    QString path = match.captured(1).trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path.remove(QLatin1Char('"'));
    return path;
}

// Each stream has its own line splitter, so an unfinished line of one is never joined to bytes of
// the other. One read may complete several lines or none.
void ProcessRunner::handleStandardOutput()
{
    const QStringList lines = m_outputLines.feed(m_toolProcess->readAllStandardOutput());
    for (const QString &line : lines)
        handleOutputLine(line);
}

void ProcessRunner::handleStandardError()
{
    const QStringList lines = m_errorLines.feed(m_toolProcess->readAllStandardError());
    for (const QString &line : lines)
        handleErrorLine(line);
}

void ProcessRunner::flushOutput()
{
    // The last line may lack its line end.
    for (const QString &line : m_outputLines.finish())
        handleOutputLine(line);
    for (const QString &line : m_errorLines.finish())
        handleErrorLine(line);
}

// Both parsers see the raw line; trimming and filtering come afterwards and serve only the log.
void ProcessRunner::handleOutputLine(const QString &line)
{
    const int percent = progressFromChunk(line);
    if (percent >= 0)
        Q_EMIT progress(percent);

    const QString named = finalPathFromChunk(line);
    if (!named.isEmpty()) {
        qCDebug(lcProcessRunner).noquote() << "[yt-dlp] 提取的文件路径:" << named;
        QString used;
        // Only a file in this job's own folder can be this job's result.
        const QFileInfo namedInfo(named);
        if (namedInfo.isFile() &&
            namedInfo.absoluteDir() == QDir(m_workDir ? m_workDir->path() : QString())) {
            used = namedInfo.absoluteFilePath();
        } else if (m_workDir) {
            // The printed path may not match the name on disk, for instance when a character was
            // lost in decoding. The newest media file in the private folder is then taken,
            // provided it changed less than 10 seconds ago. QDir::Time sorts the newest first.
            const QFileInfoList candidates =
                QDir(m_workDir->path()).entryInfoList(downloadPatterns(), QDir::Files, QDir::Time);
            if (!candidates.isEmpty() &&
                candidates.first().lastModified().msecsTo(QDateTime::currentDateTime()) < 10000)
                used = candidates.first().absoluteFilePath();
        }
        if (!used.isEmpty()) {
            // Set only when a file was found, so a marker line that leads nowhere does not erase
            // an earlier path.
            m_downloadedPath = used;
            qCDebug(lcProcessRunner).noquote() << "[yt-dlp] ✅ 文件下载完成:" << used;
        }
    }

    const QString text = line.trimmed();
    if (!text.isEmpty() && isLoggable(text))
        qCDebug(lcProcessRunner).noquote() << "[yt-dlp]" << text;
}

void ProcessRunner::handleErrorLine(const QString &line)
{
    const QString text = line.trimmed();
    if (!text.isEmpty() && !text.contains(QLatin1String("WARNING"), Qt::CaseInsensitive))
        qCDebug(lcProcessRunner).noquote() << "[yt-dlp stderr]" << text;
}

// Only a failed start ends the job here, because QProcess sends no finished() signal in that case.
// After a crash finished() still follows, and handleProcessFinished() decides about a restart;
// ending the job here as well would take that chance away.
void ProcessRunner::handleProcessError(QProcess::ProcessError error)
{
    QString kind;
    switch (error) {
    case QProcess::FailedToStart:
        kind = QStringLiteral("启动失败");
        break;
    case QProcess::Crashed:
        kind = QStringLiteral("崩溃");
        break;
    case QProcess::Timedout:
        kind = QStringLiteral("超时");
        break;
    case QProcess::ReadError:
        kind = QStringLiteral("读取错误");
        break;
    case QProcess::WriteError:
        kind = QStringLiteral("写入错误");
        break;
    default:
        kind = QStringLiteral("未知错误");
        break;
    }
    qCDebug(lcProcessRunner).noquote() << "[yt-dlp] QProcess 错误:" << kind;
    if (error != QProcess::FailedToStart)
        return;
    const QString startError = m_toolProcess->errorString();
    qCDebug(lcProcessRunner).noquote() << "[yt-dlp] ❌ 启动失败:" << startError;
    disconnect(m_toolProcess, nullptr, this, nullptr);
    finish(Outcome::StartFailed, tr("启动 yt-dlp 失败: %1").arg(startError));
}

// The output is flushed first because the marker line may be the last one and lack its line end;
// the check for the downloaded file below relies on it.
void ProcessRunner::handleProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    flushOutput();
    qCDebug(lcProcessRunner).noquote() << "[yt-dlp] 进程结束 - 退出码:" << exitCode;
    // The run is over, but ffmpeg that yt-dlp started may linger in the group.
    ProcessTree::kill(*m_toolProcess);

    // The exit status is checked as well because the exit code means nothing after a crash.
    if (exitCode != 0 || exitStatus == QProcess::CrashExit) {
        if (m_retriesLeft > 0) {
            --m_retriesLeft;
            // With the default base of 1000 ms: the first failure leaves 2 retries and waits 1000
            // * 2^0 = 1000 ms, the next leaves 1 and waits 2000 ms, the last leaves 0 and waits
            // 4000 ms. The 2 is kMaxRetries - 1; raising that constant alone would make the shift
            // count negative.
            const int delay = m_timing.retryBaseDelayMs * (1 << (2 - m_retriesLeft));
            qCDebug(lcProcessRunner).noquote()
                << "[yt-dlp] ⚠️ 下载失败，准备重试 (剩余:" << m_retriesLeft << "次)";
            // With this object as context, the timer's call is dropped if the job is destroyed
            // during the pause.
            QTimer::singleShot(delay, this, &ProcessRunner::startDownload);
            return;
        }
        const QString rest =
            QString::fromLocal8Bit(m_toolProcess->readAllStandardError()).trimmed();
        qCDebug(lcProcessRunner).noquote() << "[yt-dlp] ❌ 下载最终失败";
        finish(Outcome::DownloadFailed, rest.isEmpty() ? tr("Download failed") : rest);
        return;
    }

    qCDebug(lcProcessRunner).noquote() << "[yt-dlp] ✅ 下载阶段完成";
    Q_EMIT progress(70);
    // An exit code of 0 alone is not enough: the path must have been found in the output and the
    // file must still be there.
    if (m_downloadedPath.isEmpty() || !QFileInfo::exists(m_downloadedPath)) {
        qCDebug(lcProcessRunner).noquote() << "[ProcessRunner] ❌ 下载的文件不存在";
        finish(Outcome::FileNotFound, tr("Downloaded file not found"));
        return;
    }
    Q_EMIT statusChanged(tr("Processing metadata..."));
    startTranscoding();
}

// The worker gets a copy of everything it needs in the job, so it does not reach into this object
// from its thread.
void ProcessRunner::startTranscoding()
{
    TranscodeJob job;
    job.inputPath = m_downloadedPath;
    job.finalDirectory = m_outputDir;
    job.format = m_format;
    job.quality = m_quality;
    job.lossless = m_lossless;
    job.metadata = m_metadata;
    job.hasMetadata = m_hasMetadata;
    job.limits = m_limits;
    m_transcodeThread = std::make_unique<QThread>();
    m_worker = std::make_unique<TranscodeWorker>(job);
    // An object with a parent cannot change threads, so the worker is created without one and
    // owned by m_worker. It is moved before the thread starts, so that process() runs there.
    // Signals it emits there are queued to this object's thread, which is why
    // onTranscodeFinished() may wait for the worker's thread to end.
    m_worker->moveToThread(m_transcodeThread.get());

    connect(m_transcodeThread.get(), &QThread::started, m_worker.get(), &TranscodeWorker::process);
    connect(m_worker.get(), &TranscodeWorker::progressChanged, this, &ProcessRunner::progress);
    connect(m_worker.get(), &TranscodeWorker::statusChanged, this, &ProcessRunner::statusChanged);
    connect(m_worker.get(), &TranscodeWorker::finished, this, &ProcessRunner::onTranscodeFinished);
    m_transcodeThread->start(QThread::InheritPriority);
}

// Keeps the name yt-dlp gave the file as the wanted one. An empty result tells the caller that
// nothing was delivered.
QString ProcessRunner::deliverUnconverted()
{
    // The unconverted file still sits in the private folder; give it a place of its own
    // in the output folder, never another file's nor where a planted link points.
    const QFileInfo source(m_downloadedPath);
    if (!source.isFile())
        return {};
    return ExclusiveMove::toFreeName(source.absoluteFilePath(),
                                     QDir(m_outputDir).filePath(source.fileName()));
}

void ProcessRunner::onTranscodeFinished(bool success, const QString &outputPath)
{
    qCDebug(lcProcessRunner).noquote()
        << "[ProcessRunner] 转码完成回调 - 成功:" << success << "路径:" << outputPath;
    // Comes first, so the worker no longer uses the download when it is moved below.
    stopTranscoding();

    // A reported success counts only if the named file exists; otherwise the job falls back to the
    // unconverted download.
    if (success && !outputPath.isEmpty() && QFileInfo::exists(outputPath)) {
        m_downloadedPath = outputPath;
        qCDebug(lcProcessRunner).noquote() << "[ProcessRunner] ✅ 转码和元数据嵌入完成";
        Q_EMIT filePathReady(outputPath);
        finish(Outcome::Converted, QStringLiteral("Download Finished"));
        return;
    }

    qCDebug(lcProcessRunner).noquote() << "[ProcessRunner] ⚠️ 转码失败，使用原文件";
    // Must come before finish(), which removes the private folder along with whatever is still in
    // it.
    const QString delivered = deliverUnconverted();
    if (delivered.isEmpty()) {
        qCDebug(lcProcessRunner).noquote() << "[ProcessRunner] ❌ 下载的文件不存在";
        finish(Outcome::FileNotFound, tr("Downloaded file not found"));
        return;
    }
    m_downloadedPath = delivered;
    // The path is announced before finished(), so a listener already knows the file when the job
    // ends.
    Q_EMIT filePathReady(delivered);
    finish(Outcome::Unconverted, QStringLiteral("Download Finished (metadata skipped)"));
}

// Only the first call counts, so finished() is emitted at most once per object. Outcome and reason
// are stored before the signal, so a slot connected to it can already read them, and by then
// workingFolder() is empty.
void ProcessRunner::finish(Outcome outcome, const QString &message)
{
    if (m_done)
        return;
    m_done = true;
    m_workDir.reset();
    m_outcome = outcome;
    m_reason = message;
    Q_EMIT finished(succeeded(outcome), message);
}
