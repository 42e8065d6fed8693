/*
 * Runs one download job as a chain of signal-driven steps: start() records the request,
 * startDownload() launches yt-dlp in a private folder, the output handlers pick up progress and
 * the result's path, and a successful exit hands that file to a TranscodeWorker on a thread of its
 * own. A failed run goes back to startDownload() after a growing pause until retriesLeft is used
 * up. downloadedPath carries the file from step to step, and workDir has to outlive them because
 * the download sits inside it. Endings other than destruction pass through finish(), which drops
 * the folder and reports the result once.
 */
#include "pipeline/processrunner.h"

#include "pipeline/toolpaths.h"
#include "pipeline/transcodeworker.h"
#include "pipeline/workfolder.h"
#include "platform/exclusivemove.h"
#include "platform/processtree.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

// In milliseconds and shared by all runners in the process, so a change also applies to the next
// restart of a job already running.
int g_retryBaseDelayMs = 1000;

const char kUserAgent[] = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
                          "like Gecko) Chrome/124.0.0.0 Safari/537.36";

// Filters the log only: handleStandardOutput() has already searched the whole chunk for progress
// and a path before it asks this about single lines.
bool isLoggable(const QString &text)
{
    return !text.contains(QLatin1String("WARNING"), Qt::CaseInsensitive) &&
           !text.contains(QLatin1String("Signature extraction"), Qt::CaseInsensitive);
}

} // namespace

// One QProcess serves the first run and the restarts, which is why startDownload() drops the old
// connections before it makes new ones.
ProcessRunner::ProcessRunner(QObject *parent)
    : QObject(parent)
    , toolProcess(new QProcess(this))
{
}

ProcessRunner::~ProcessRunner()
{
    stopEverything();
}

void ProcessRunner::stopEverything()
{
    // Cancel comes before quit() and wait(): the thread's event loop can only exit once process()
    // has returned, so without the request the destructor would block for the rest of the
    // conversion.
    if (worker)
        worker->requestCancel();
    if (transcodeThread) {
        transcodeThread->quit();
        transcodeThread->wait();
        delete transcodeThread;
        transcodeThread = nullptr;
        worker = nullptr; // deleted through the thread's finished connection
    }
    // yt-dlp may have started ffmpeg of its own; end the whole group.
    disconnect(toolProcess, nullptr, this, nullptr);
    // The disconnect has to come first. The kill ends the process, and a still connected
    // handleProcessFinished() would take that for a failed run and schedule a restart.
    ProcessTree::kill(*toolProcess);
    // Anything half-written lives only in the private folder, which goes with it.
    workDir.reset();
}

void ProcessRunner::setRetryBaseDelayForTesting(int ms)
{
    g_retryBaseDelayMs = ms;
}

int ProcessRunner::retryBaseDelay()
{
    return g_retryBaseDelayMs;
}

QString ProcessRunner::workingFolder() const
{
    // Empty before the first startDownload() and again after finish(), which releases the folder.
    return workDir ? workDir->path() : QString();
}

void ProcessRunner::start(const QString &newTarget, const QString &newOutputDir,
                          const QString &newFormat, const QString &newQuality,
                          const TrackMetadata &newMetadata)
{
    target = newTarget;
    outputDir = newOutputDir;
    format = newFormat;
    quality = newQuality;
    metadata = newMetadata;
    // Counts restarts, not runs: with kMaxRetries at 3, yt-dlp runs at most four times.
    retriesLeft = kMaxRetries;
    downloadedPath.clear();
    hasMetadata = true;
    lossless = format == QLatin1String("flac") || format == QLatin1String("wav");

    qDebug().noquote() << "[ProcessRunner] ========== 开始下载任务 ==========";
    qDebug().noquote() << "[ProcessRunner] 输出格式:" << format;
    qDebug().noquote() << "[ProcessRunner] 目标比特率:"
                       << (lossless ? QStringLiteral("无损")
                                    : TranscodeWorker::bitrateFor(quality));
    qDebug().noquote() << "[ProcessRunner] 元数据 - 标题:" << metadata.title;
    qDebug().noquote() << "[ProcessRunner] 元数据 - 艺术家:" << metadata.artist;
    qDebug().noquote() << "[ProcessRunner] 元数据 - 专辑:" << metadata.album;
    qDebug().noquote() << "[ProcessRunner] 元数据 - 封面URL:" << metadata.coverUrl;
    // May reach finish() directly when the folder or yt-dlp fails, so finished() can be emitted
    // before start() returns. Connect to the signals before calling start().
    startDownload();
}

// Turns plain text into a search for its first hit: "artist song" becomes "ytsearch1:artist song".
// The result begins with "http" or "ytsearch" in each case, so yt-dlp cannot mistake a target with
// a leading dash for an option.
QString ProcessRunner::queryFor(const QString &target)
{
    if (target.startsWith(QLatin1String("http")) || target.startsWith(QLatin1String("ytsearch")))
        return target;
    return QStringLiteral("ytsearch1:") + target;
}

QStringList ProcessRunner::argumentsFor(const QString &query, const QString &outputTemplate)
{
    // Several options exist for the parsers below. --newline puts each progress report on a line
    // of its own, and --progress keeps the reports coming although --print makes yt-dlp quiet. The
    // after_move line names the file once it has its final path, with the marker that
    // finalPathFromChunk() looks for. --ignore-config keeps a user's own yt-dlp settings from
    // changing the format, the template or this output.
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

QStringList ProcessRunner::downloadPatterns()
{
    // What "bestaudio/best" can bring: audio containers, and video ones when a site offers
    // audio only inside a video file.
    static const QStringList patterns = [] {
        // Built once, on the first call, and then shared by later calls.
        QStringList list;
        for (const char *suffix : {"m4a", "mp4", "m4b", "webm", "weba", "mka", "mkv", "opus", "ogg",
                                   "oga", "mp3", "aac", "flac", "wav", "aiff", "3gp", "flv", "mov"})
            list << QStringLiteral("*.") + QLatin1String(suffix);
        return list;
    }();
    return patterns;
}

void ProcessRunner::startDownload()
{
    QDir().mkpath(outputDir);
    // A restart after the folder was removed needs a new private folder.
    if (workDir && !QFileInfo(workDir->path()).isDir())
        workDir.reset();
    // A restart normally finds the folder of the previous run still in place and reuses it, so
    // files yt-dlp left there remain available to the next run.
    if (!workDir) {
        // Locked while it lives, so a later start can tell it from a crashed run's leftovers.
        workDir = WorkFolder::create(outputDir);
        if (!workDir->isValid()) {
            workDir.reset();
            finish(Outcome::FolderNotWritable,
                   tr("Cannot write to the output folder: %1").arg(outputDir));
            return;
        }
    }

    const QString query = queryFor(target);
    qDebug().noquote() << "[yt-dlp] 下载目标:" << query;
    Q_EMIT statusChanged(tr("Downloading..."));

    // yt-dlp reads "%" in the template as the start of a field; the folder's own are literal.
    QString folder = workDir->path();
    // For example, "/music/100% hits" is passed as "/music/100%% hits". The fields appended below
    // stay single, since they are meant to be expanded.
    folder.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const QStringList arguments =
        argumentsFor(query, folder + QStringLiteral("/%(title)s.%(ext)s"));
    const QString program = ToolPaths::ytDlpExecutable();
    qDebug().noquote() << "[yt-dlp] 执行路径:" << program;

    // Without this, each restart would add a second set of connections, and one exit would then be
    // handled twice and use up two retries.
    disconnect(toolProcess, nullptr, this, nullptr);
    connect(toolProcess, &QProcess::errorOccurred, this, &ProcessRunner::handleProcessError);
    connect(toolProcess, &QProcess::readyReadStandardOutput, this,
            &ProcessRunner::handleStandardOutput);
    connect(toolProcess, &QProcess::readyReadStandardError, this,
            &ProcessRunner::handleStandardError);
    connect(toolProcess, &QProcess::finished, this, &ProcessRunner::handleProcessFinished);

    ProcessTree::prepare(*toolProcess);
    toolProcess->start(program, arguments, QIODevice::ReadWrite);
    // Blocks the calling thread for up to three seconds. A program that cannot be started emits no
    // finished(), so this result, not handleProcessFinished(), is what ends the job in that case.
    if (toolProcess->waitForStarted(3000)) {
        ProcessTree::adopt(*toolProcess);
        qDebug().noquote() << "[yt-dlp] ✅ 进程启动成功";
        Q_EMIT progress(0);
        return;
    }
    const QString error = toolProcess->errorString();
    qDebug().noquote() << "[yt-dlp] ❌ 启动失败:" << error;
    disconnect(toolProcess, nullptr, this, nullptr);
    finish(Outcome::StartFailed, tr("启动 yt-dlp 失败: %1").arg(error));
}

int ProcessRunner::progressFromChunk(const QString &chunk)
{
    // Only the first report in a chunk is used, even when several arrive together.
    static const QRegularExpression pattern(QStringLiteral("\\[download\\]\\s+([\\d.]+)%"));
    const QRegularExpressionMatch match = pattern.match(chunk);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const double value = match.captured(1).toFloat(&ok);
    if (!ok || value < 0.0 || value > 100.0)
        return -1;
    // The download takes the first 70 points of the job's progress and the fraction is cut off:
    // 45.5% gives 31.85, reported as 31.
    return static_cast<int>(value * 0.7);
}

QString ProcessRunner::finalPathFromChunk(const QString &chunk)
{
    if (!chunk.contains(QLatin1String("__FINAL_FILE__:")))
        return {};
    // Multiline mode lets "$" match at the end of the marker's own line, so output that follows in
    // the same chunk does not hide the path.
    static const QRegularExpression pattern(QStringLiteral("__FINAL_FILE__:(.+)$"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(chunk);
    if (!match.hasMatch())
        return {};
    QString path = match.captured(1).trimmed();
    // Gives Windows paths Qt's separators: "C:\out\a.m4a" becomes "C:/out/a.m4a". On systems where
    // a backslash or a quote may be part of a file name, the cleaned path can miss the real file,
    // and handleStandardOutput() then falls back to the newest download.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path.remove(QLatin1Char('"'));
    return path;
}

void ProcessRunner::handleStandardOutput()
{
    const QString chunk = QString::fromLocal8Bit(toolProcess->readAllStandardOutput());

    const int percent = progressFromChunk(chunk);
    // -1 means the chunk held no usable report; the last emitted value then stands.
    if (percent >= 0)
        Q_EMIT progress(percent);

    if (chunk.contains(QLatin1String("__FINAL_FILE__:"))) {
        const QString named = finalPathFromChunk(chunk);
        if (!named.isEmpty()) {
            qDebug().noquote() << "[yt-dlp] 提取的文件路径:" << named;
            QString used;
            // Only a file in this job's own folder can be this job's result.
            const QFileInfo namedInfo(named);
            if (namedInfo.isFile() &&
                namedInfo.absoluteDir() == QDir(workDir ? workDir->path() : QString())) {
                used = namedInfo.absoluteFilePath();
            } else if (workDir) {
                // The printed path did not lead to a file in this folder, for instance because its
                // characters did not survive decoding, so look for the download itself. QDir::Time
                // sorts the newest first, which makes the first entry the only one worth checking.
                const QFileInfoList candidates =
                    QDir(workDir->path())
                        .entryInfoList(downloadPatterns(), QDir::Files, QDir::Time);
                // A file changed 4 s ago is accepted, one changed 12 s ago is not. When nothing
                // qualifies, downloadedPath stays as it was, and if it is still empty the job ends
                // as FileNotFound.
                if (!candidates.isEmpty() &&
                    candidates.first().lastModified().msecsTo(QDateTime::currentDateTime()) < 10000)
                    used = candidates.first().absoluteFilePath();
            }
            if (!used.isEmpty()) {
                downloadedPath = used;
                qDebug().noquote() << "[yt-dlp] ✅ 文件下载完成:" << used;
            }
        }
    }

    const QStringList parts = chunk.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString line = part.trimmed();
        if (!line.isEmpty() && isLoggable(line))
            qDebug().noquote() << "[yt-dlp]" << line;
    }
}

void ProcessRunner::handleStandardError()
{
    const QString text = QString::fromLocal8Bit(toolProcess->readAllStandardError()).trimmed();
    if (!text.isEmpty() && !text.contains(QLatin1String("WARNING"), Qt::CaseInsensitive))
        qDebug().noquote() << "[yt-dlp stderr]" << text;
}

// Only logs. A crash also arrives in handleProcessFinished() as CrashExit, and a failed start is
// dealt with in startDownload(), so acting here as well would handle the same failure twice.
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
    qDebug().noquote() << "[yt-dlp] QProcess 错误:" << kind;
}

void ProcessRunner::handleProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug().noquote() << "[yt-dlp] 进程结束 - 退出码:" << exitCode;
    // The run is over, but ffmpeg that yt-dlp started may linger in the group.
    ProcessTree::kill(*toolProcess);

    // Both checks are needed, because the exit code carries no meaning after a crash.
    if (exitCode != 0 || exitStatus == QProcess::CrashExit) {
        if (retriesLeft > 0) {
            --retriesLeft;
            // The pause doubles with each restart. retriesLeft has just been lowered to 2, 1 or 0,
            // so the shift is 0, 1 or 2 and the default base gives 1000, 2000 and 4000 ms. The
            // formula assumes kMaxRetries is 3: with a larger value the first shift would be
            // negative, which is undefined.
            const int delay = g_retryBaseDelayMs * (1 << (2 - retriesLeft));
            qDebug().noquote() << "[yt-dlp] ⚠️ 下载失败，准备重试 (剩余:"
                               << retriesLeft << "次)";
            // With the runner as context object, a restart still pending when the runner is
            // destroyed is dropped.
            QTimer::singleShot(delay, this, &ProcessRunner::startDownload);
            return;
        }
        const QString rest = QString::fromLocal8Bit(toolProcess->readAllStandardError()).trimmed();
        qDebug().noquote() << "[yt-dlp] ❌ 下载最终失败";
        finish(Outcome::DownloadFailed, rest.isEmpty() ? tr("Download failed") : rest);
        return;
    }

    qDebug().noquote() << "[yt-dlp] ✅ 下载阶段完成";
    Q_EMIT progress(70);
    // A successful exit code alone is not enough: the path must have been picked up from the
    // output, and the file must still be there.
    if (downloadedPath.isEmpty() || !QFileInfo::exists(downloadedPath)) {
        qDebug().noquote() << "[ProcessRunner] ❌ 下载的文件不存在";
        finish(Outcome::FileNotFound, tr("Downloaded file not found"));
        return;
    }
    Q_EMIT statusChanged(tr("Processing metadata..."));
    startTranscoding();
}

// Sets up the worker completely before its thread starts, so its fields need no locking. The
// worker gets no parent, since Qt refuses to move an object that has one to another thread.
void ProcessRunner::startTranscoding()
{
    transcodeThread = new QThread;
    worker = new TranscodeWorker;
    worker->inputPath = downloadedPath;
    worker->format = format;
    worker->quality = quality;
    worker->lossless = lossless;
    worker->metadata = metadata;
    worker->hasMetadata = hasMetadata;
    worker->finalDirectory = outputDir;
    worker->moveToThread(transcodeThread);

    connect(transcodeThread, &QThread::started, worker, &TranscodeWorker::process);
    connect(worker, &TranscodeWorker::progressChanged, this, &ProcessRunner::progress);
    connect(worker, &TranscodeWorker::statusChanged, this, &ProcessRunner::statusChanged);
    // The runner lives in another thread than the worker, so this call is queued and
    // onTranscodeFinished() runs in the runner's thread, where it may wait for the worker's
    // thread.
    connect(worker, &TranscodeWorker::finished, this, &ProcessRunner::onTranscodeFinished);
    // This is the worker's only deletion, so other code just clears the pointer after the thread
    // has ended.
    connect(transcodeThread, &QThread::finished, worker, &QObject::deleteLater);
    transcodeThread->start(QThread::InheritPriority);
}

// Has to run before finish(), which removes the private folder and the download with it. An empty
// result tells the caller that nothing was delivered.
QString ProcessRunner::deliverUnconverted()
{
    // The unconverted file still sits in the private folder; give it a place of its own
    // in the output folder, never another file's nor where a planted link points.
    const QFileInfo source(downloadedPath);
    if (!source.isFile())
        return {};
    return ExclusiveMove::toFreeName(source.absoluteFilePath(),
                                     QDir(outputDir).filePath(source.fileName()));
}

void ProcessRunner::onTranscodeFinished(bool success, const QString &outputPath)
{
    qDebug().noquote() << "[ProcessRunner] 转码完成回调 - 成功:" << success
                       << "路径:" << outputPath;
    // Clearing both pointers keeps stopEverything() from touching a thread and a worker that are
    // already on their way out.
    if (transcodeThread) {
        transcodeThread->quit();
        transcodeThread->wait();
        transcodeThread->deleteLater();
        transcodeThread = nullptr;
        worker = nullptr;
    }

    // A reported success counts only if it names an existing file; otherwise the job falls back to
    // the unconverted download.
    if (success && !outputPath.isEmpty() && QFileInfo::exists(outputPath)) {
        downloadedPath = outputPath;
        qDebug().noquote() << "[ProcessRunner] ✅ 转码和元数据嵌入完成";
        Q_EMIT filePathReady(outputPath);
        finish(Outcome::Converted, QStringLiteral("Download Finished"));
        return;
    }

    qDebug().noquote() << "[ProcessRunner] ⚠️ 转码失败，使用原文件";
    const QString delivered = deliverUnconverted();
    if (delivered.isEmpty()) {
        qDebug().noquote() << "[ProcessRunner] ❌ 下载的文件不存在";
        finish(Outcome::FileNotFound, tr("Downloaded file not found"));
        return;
    }
    downloadedPath = delivered;
    Q_EMIT filePathReady(delivered);
    // Still a success for listeners: succeeded() accepts Unconverted, so finished() carries true.
    finish(Outcome::Unconverted, QStringLiteral("Download Finished (metadata skipped)"));
}

// The first call wins and later ones are ignored; done is never set back, which is why a runner
// serves one job only. Outcome and reason are stored before the signal, so a slot that reads
// outcome() or reason() already sees the final values.
void ProcessRunner::finish(Outcome outcome, const QString &message)
{
    if (done)
        return;
    done = true;
    workDir.reset();
    outcome_ = outcome;
    reason_ = message;
    Q_EMIT finished(succeeded(outcome), message);
}
