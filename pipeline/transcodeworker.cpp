/*
 * Converts one file from start to end on the thread that calls process(). Control runs from
 * process() into convert(), which fetches the cover into a temporary file, builds the ffmpeg
 * command line, runs it into a "_temp" file beside the input, checks the result and moves it to
 * its final name. The job stays constant; the only state another thread changes is the atomic
 * cancel flag, which is polled between steps and inside both waits. The input is deleted last,
 * except when the result takes over its very name, and finished() closes each run whatever its
 * outcome.
 */
#include "pipeline/transcodeworker.h"

#include "config/networkrequests.h"
#include "platform/exclusivemove.h"
#include "platform/processtree.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcTranscodeWorker, "sonorift.transcodeworker")

constexpr int kPollMs = 100;
// An exit code of 0 is not enough for convert(): a smaller output, say 999 bytes, is deleted and
// the run counts as failed.
constexpr qint64 kMinimumOutputBytes = 1000;
// Both the reply's buffer limit and the largest chunk drain() takes at once, so memory use does
// not grow with the picture.
constexpr qint64 kCoverReadBufferBytes = 64 * 1024;

// Ignores case, whereas codecFor() and embedsCover() compare exactly; buildArguments() asks this
// first, so "WAV" gets pcm_s16le as well.
bool isWavFormat(const QString &format)
{
    return format.toLower() == QLatin1String("wav");
}

// Compares text, not files: both paths are made absolute and "." and ".." are folded, so
// "/m/a/../x.mp3" equals "/m/x.mp3". Neither file has to exist, and links are not resolved.
bool samePath(const QString &a, const QString &b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), Qt::CaseInsensitive) == 0;
}

} // namespace

TranscodeWorker::TranscodeWorker(const TranscodeJob &job, QObject *parent)
    : QObject(parent)
    , m_job(job)
{
}

// Only raises the flag, and nothing lowers it again: a worker cancelled before process() runs
// gives up in convert() before it creates a file.
void TranscodeWorker::requestCancel()
{
    m_cancelRequested.store(true);
}

bool TranscodeWorker::isCancelRequested() const
{
    return m_cancelRequested.load();
}

QString TranscodeWorker::ffmpegPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("ffmpeg.exe");
#else
    const QString name = QStringLiteral("ffmpeg");
#endif
    // applicationDirPath() needs a living QCoreApplication, so this must not be called before one
    // is made.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/bin/") + name;
    // The bare name lets QProcess search PATH.
    return QFileInfo(beside).isFile() ? beside : name;
}

QString TranscodeWorker::bitrateFor(const QString &quality)
{
    if (quality == QLatin1String("2"))
        return QStringLiteral("256k");
    if (quality == QLatin1String("4"))
        return QStringLiteral("192k");
    if (quality == QLatin1String("6"))
        return QStringLiteral("128k");
    // Any other code ends here, an empty or unknown one included, so an unexpected setting costs
    // file size rather than sound.
    return QStringLiteral("320k");
}

// aac and m4a share a codec and differ only in the container, which ffmpeg picks from the suffix
// of the output path.
QString TranscodeWorker::codecFor(const QString &format)
{
    if (format == QLatin1String("aac") || format == QLatin1String("m4a"))
        return QStringLiteral("aac");
    if (format == QLatin1String("flac"))
        return QStringLiteral("flac");
    if (format == QLatin1String("wav"))
        return QStringLiteral("pcm_s16le");
    return QStringLiteral("libmp3lame");
}

bool TranscodeWorker::embedsCover(const QString &format)
{
    // Raw ADTS (".aac") has no place for a picture: ffmpeg 5.1 drops it silently and
    // newer muxers refuse the extra stream, so "aac" gets no cover.
    return format == QLatin1String("mp3") || format == QLatin1String("m4a") ||
           format == QLatin1String("flac");
}

// ffmpeg applies options to the next file named, so the inputs come first, the output options
// after them and the output path last. The list goes to QProcess without a shell, so quotes and
// spaces in a title need no escaping. An mp3 of quality "2" without cover or tags gives: -y -i in
// -map 0:a:0 -map_metadata -1 -c:a libmp3lame -b:a 256k -ar 44100 -ac 2 out.
QStringList TranscodeWorker::buildArguments(const QString &inputPath, const QString &coverPath,
                                            const QString &format, const QString &quality,
                                            bool lossless, const TrackMetadata &metadata,
                                            bool hasMetadata, const QString &tempOutputPath)
{
    const bool isWav = isWavFormat(format);
    // Decides the second input, its -map and the picture options together; "-map 1:v:0" without a
    // second input would make ffmpeg fail.
    const bool withCover = !coverPath.isEmpty() && !isWav && embedsCover(format);

    // -y overwrites a "_temp" file left by an earlier run; otherwise ffmpeg would stop to ask,
    // with nobody there to answer.
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), inputPath};
    if (withCover)
        args << QStringLiteral("-i") << coverPath;
    // The download's first audio stream and nothing else of it: a picture or video it
    // carries (an ogg's or m4a's own cover, a video file's picture) never reaches the
    // output, where the ipod muxer would refuse it and mp3/flac would keep the wrong one.
    args << QStringLiteral("-map") << QStringLiteral("0:a:0");
    if (withCover)
        args << QStringLiteral("-map") << QStringLiteral("1:v:0");
    // Drops the tags the download carries, so the output holds only those added below and none of
    // the source's when hasMetadata is false.
    args << QStringLiteral("-map_metadata") << QStringLiteral("-1");

    args << QStringLiteral("-c:a") << (isWav ? QStringLiteral("pcm_s16le") : codecFor(format));
    // The lossless flag comes from the job and is not derived from the format: a flac job without
    // it is given a bitrate too.
    if (!isWav && !lossless)
        args << QStringLiteral("-b:a") << bitrateFor(quality);
    // Applies to every format, lossless ones included: a 48 kHz or mono source becomes 44.1 kHz
    // stereo.
    args << QStringLiteral("-ar") << QStringLiteral("44100") << QStringLiteral("-ac")
         << QStringLiteral("2");

    if (withCover) {
        // The cover is re-encoded whatever it was, since the temporary file's ".jpg" name does not
        // prove that the server sent a JPEG.
        args << QStringLiteral("-c:v") << QStringLiteral("mjpeg");
        // In mp3 the stream's title and comment become the description and type of the ID3
        // picture. The other containers need the attached_pic disposition, which marks the stream
        // as a cover rather than a video track.
        if (format == QLatin1String("mp3"))
            args << QStringLiteral("-id3v2_version") << QStringLiteral("3")
                 << QStringLiteral("-metadata:s:v") << QStringLiteral("title=Album cover")
                 << QStringLiteral("-metadata:s:v") << QStringLiteral("comment=Cover (front)");
        else
            args << QStringLiteral("-disposition:v:0") << QStringLiteral("attached_pic");
    }

    if (hasMetadata) {
        // Without this the ADTS muxer writes no tags at all.
        if (format == QLatin1String("aac"))
            args << QStringLiteral("-write_id3v2") << QStringLiteral("1");
        // ffmpeg splits each argument at its first "=", so a title that contains "=" itself stays
        // whole.
        const auto tag = [&args](const QString &text) {
            args << QStringLiteral("-metadata") << text;
        };
        if (!metadata.title.isEmpty())
            tag(QStringLiteral("title=") + metadata.title);
        if (!metadata.artist.isEmpty())
            tag(QStringLiteral("artist=") + metadata.artist);
        // A second copy of the artist; wav does without it, as it does without year and track
        // number.
        if (!metadata.artist.isEmpty() && !isWav)
            tag(QStringLiteral("album_artist=") + metadata.artist);
        if (!metadata.album.isEmpty())
            tag(QStringLiteral("album=") + metadata.album);
        if (!metadata.date.isEmpty())
            tag(QStringLiteral("date=") + metadata.date);
        if (!metadata.date.isEmpty() && !isWav)
            tag(QStringLiteral("year=") + metadata.date);
        if (!metadata.genre.isEmpty())
            tag(QStringLiteral("genre=") + metadata.genre);
        // Zero means unknown: number 3 of 12 gives "track=3/12", number 3 with total 0 gives
        // "track=3", and number 0 writes nothing even if the total is known.
        if (metadata.trackNumber > 0 && !isWav) {
            if (metadata.trackTotal > 0)
                tag(QStringLiteral("track=%1/%2")
                        .arg(metadata.trackNumber)
                        .arg(metadata.trackTotal));
            else
                tag(QStringLiteral("track=%1").arg(metadata.trackNumber));
        }
        tag(QStringLiteral("encoded_by=Sonorift"));
        tag(QStringLiteral("comment=Downloaded by Sonorift"));
    }

    args << tempOutputPath;
    return args;
}

// Returns a name without suffix that is never empty: "AC/DC:  Live?" becomes "AC_DC_ Live_".
// Different titles may end up with the same name; that is settled when the file is placed.
QString TranscodeWorker::sanitizedFileName(const QString &title)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*]"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    static const QRegularExpression control(QStringLiteral("[\\x{0}-\\x{1f}\\x{7f}-\\x{9f}]"));
    static const QRegularExpression onlyDots(QStringLiteral("^\\.+$"));
    QString name = title;
    name.replace(forbidden, QStringLiteral("_"));
    // Runs before the control characters are replaced, so a tab or line break becomes a space and
    // not an underscore.
    name.replace(whitespace, QStringLiteral(" "));
    name.replace(control, QStringLiteral("_"));
    name = name.trimmed();
    if (name.isEmpty() || onlyDots.match(name).hasMatch())
        return QStringLiteral("download");
    // 200 characters, and room for " (999).flac" within the usual 255-byte limit.
    constexpr int kMaxLength = 200;
    // 240 bytes and the 11 of " (999).flac" make 251.
    constexpr int kMaxUtf8Bytes = 240;
    if (name.size() > kMaxLength)
        name.truncate(kMaxLength);
    // The cut above counts UTF-16 units, not bytes: 200 Chinese characters of 3 bytes each are 600
    // bytes, and this loop leaves 80 of them.
    while (name.toUtf8().size() > kMaxUtf8Bytes)
        name.chop(1);
    // Never keep half of a surrogate pair, nor a space or dots-only name the cut left.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    name = name.trimmed();
    if (name.isEmpty() || onlyDots.match(name).hasMatch())
        return QStringLiteral("download");
#ifdef Q_OS_WIN
    // Device names stay devices even with an extension ("CON.txt").
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\.|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch device = reserved.match(name);
    // The underscore goes right behind the device name: "con.live" becomes "con_.live". "Concert"
    // does not match, as a dot or the end must follow.
    if (device.hasMatch())
        name.insert(device.capturedEnd(1), QLatin1Char('_'));
#endif
    return name;
}

// Works out a name and does not look whether it is taken. For "/d/x.webm", no finalDirectory and
// format mp3, the title "Song" gives "/d/Song.mp3", and no metadata gives "/d/x.mp3".
QString TranscodeWorker::finalPathFor(const QString &inputPath, const QString &finalDirectory,
                                      const QString &format, const TrackMetadata &metadata,
                                      bool hasMetadata)
{
    const QFileInfo input(inputPath);
    const QString directory =
        finalDirectory.isEmpty() ? input.absolutePath() : QDir(finalDirectory).absolutePath();
    // Only a title needs cleaning; the input's base name already serves as a file name.
    // completeBaseName() drops just the last suffix, so "a.b.webm" gives "a.b".
    const QString name = hasMetadata && !metadata.title.isEmpty()
                             ? sanitizedFileName(metadata.title)
                             : input.completeBaseName();
    return directory + QLatin1Char('/') + name + QLatin1Char('.') + format;
}

bool TranscodeWorker::downloadCover(const QString &address, const QString &filePath,
                                    const Limits &limits)
{
    // Without a cancel flag, only the limits, a write error or the end of the transfer itself
    // finish the wait.
    return fetchCover(address, filePath, limits, nullptr);
}

// Blocks the caller in a local event loop until the reply ends, a limit is reached or a cancel is
// seen, then judges the outcome below. True means a non-empty body was written out whole; its
// content is not checked for being a picture. cancel may be null.
bool TranscodeWorker::fetchCover(const QString &address, const QString &filePath,
                                 const Limits &limits, const std::atomic<bool> *cancel)
{
    if (address.isEmpty()) {
        qCDebug(lcTranscodeWorker).noquote() << "[Cover] ⚠️ 封面 URL 为空";
        return false;
    }
    // An address without a scheme, such as "//host/x.jpg", yields an empty one and is refused
    // below.
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Never a local file (file://), nor anything else a catalogue answer could name.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qCDebug(lcTranscodeWorker).noquote()
            << "[Cover] ⚠️ 只下载 http/https 封面，已忽略:" << address;
        return false;
    }
    qCDebug(lcTranscodeWorker).noquote() << "[Cover] 下载封面:" << address;

    QFile file(filePath);
    // Opened before the request, so an unwritable path costs no transfer. Truncating drops
    // whatever the file held.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCDebug(lcTranscodeWorker).noquote() << "[Cover] ❌ 无法创建文件:" << filePath;
        return false;
    }
    const qint64 maxBytes = limits.coverBytes;

    QNetworkAccessManager manager;
    QNetworkReply *reply =
        manager.get(NetworkRequests::make(url, NetworkRequests::Agent::DesktopBrowser));
    // Streamed to the file as it comes; only this much waits in memory.
    reply->setReadBufferSize(kCoverReadBufferBytes);
    // Declared after the manager, so it runs first: no transfer outlives this call.
    const auto cleanup = qScopeGuard([reply] {
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    });

    // Declared after the guard, so it is destroyed first. It is the context of the connections
    // below, which are thereby cut before the guard's abort() could emit a signal into locals that
    // are gone.
    QEventLoop loop;
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    // Set tooLarge or writeFailed before calling this: an aborted reply counts as finished, and
    // only the flags keep it from being drained afterwards.
    const auto stop = [&loop, reply] {
        reply->abort();
        loop.quit();
    };
    // Counts before writing, so the file never exceeds the limit: with 19,990,000 of 20,000,000
    // bytes received, a chunk of 65,536 is not written and ends the transfer. Exactly the limit
    // passes. The buffer is emptied on each call, because a full one holds the transfer up.
    const auto drain = [&] {
        while (!tooLarge && !writeFailed && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kCoverReadBufferBytes);
            if (received + chunk.size() > maxBytes)
                tooLarge = true;
            else if (file.write(chunk) != chunk.size())
                writeFailed = true;
            else
                received += chunk.size();
        }
        if (tooLarge || writeFailed)
            stop();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        // An announced length over the limit ends the transfer before its body.
        bool known = false;
        const qint64 announced =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Without a length header known stays false, and only the count in drain() sets the bound.
        // The signal can come more than once, hence the check of tooLarge.
        if (known && announced > maxBytes && !tooLarge) {
            tooLarge = true;
            stop();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // One deadline for the whole transfer, not restarted by arriving data, so a server that
    // trickles bytes is cut off too.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // requestCancel() sets a flag and emits no signal, so the loop has to look at it from time to
    // time.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, cancel] {
        if (cancel && cancel->load())
            loop.quit();
    });
    // Once the reply has finished, its signal may have passed already, and the loop would then sit
    // until the deadline.
    if (!reply->isFinished()) {
        deadline.start(limits.coverMs);
        poll.start(kPollMs);
        loop.exec();
    }
    // The last bytes can still wait in the reply when finished ends the loop; without this the
    // picture could lose its end.
    if (reply->isFinished() && !tooLarge && !writeFailed)
        drain();

    const auto fail = [&file] {
        // No part of a picture stays behind to be taken for one.
        file.resize(0);
        return false;
    };
    // The order of these checks matters: an aborted reply also carries an error, so the flags are
    // asked first or an oversized cover would be logged as a network failure.
    if (cancel && cancel->load())
        return fail();
    if (tooLarge) {
        qCDebug(lcTranscodeWorker).noquote() << "[Cover] ❌ 封面超过" << maxBytes << "字节，已放弃";
        return fail();
    }
    if (writeFailed) {
        qCDebug(lcTranscodeWorker).noquote() << "[Cover] ❌ 无法写入文件:" << filePath;
        return fail();
    }
    // With cancel and both flags ruled out, a reply that still runs means the deadline ended the
    // loop.
    if (!reply->isFinished()) {
        qCDebug(lcTranscodeWorker).noquote() << "[Cover] ❌ 下载超时";
        return fail();
    }
    // HTTP statuses such as 404 count as errors here. An error page sent with status 200 gets
    // through and is left to the retry in convert().
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcTranscodeWorker).noquote() << "[Cover] ❌ 下载失败:" << reply->errorString();
        return fail();
    }
    if (received == 0) {
        qCDebug(lcTranscodeWorker).noquote() << "[Cover] ❌ 下载的数据为空";
        return fail();
    }
    // write() may have reached only QFile's buffer, so a full disk can show itself first here.
    if (!file.flush()) {
        qCDebug(lcTranscodeWorker).noquote() << "[Cover] ❌ 无法写入文件:" << filePath;
        return fail();
    }
    file.close();
    qCDebug(lcTranscodeWorker).noquote() << "[Cover] ✅ 封面下载成功，大小:" << received << "bytes";
    return true;
}

void TranscodeWorker::process()
{
    QString finalPath;
    // Every temporary of the run is gone once convert() returns.
    const bool success = convert(finalPath);
    // A cancel that comes after the last check in convert() does not undo the result: success wins
    // and is reported as such.
    if (!success && isCancelRequested())
        qCDebug(lcTranscodeWorker).noquote() << "[TranscodeWorker] ⏹ 转码已取消";
    if (success)
        Q_EMIT progressChanged(100);
    // Emitted once per run, as its last step. Failure and cancel look alike to the receiver, false
    // with an empty path; only the log tells them apart.
    Q_EMIT finished(success, success ? finalPath : QString());
}

// Sets finalPath only when it returns true. Each early return after ffmpeg has started must deal
// with the "_temp" file, which no object removes by itself.
bool TranscodeWorker::convert(QString &finalPath)
{
    qCDebug(lcTranscodeWorker).noquote()
        << "[TranscodeWorker] ========== 开始转码（子线程）==========";
    const bool isWav = isWavFormat(m_job.format);
    const QFileInfo input(m_job.inputPath);
    // ffmpeg cannot write to the file it reads, so "x.mp3" is converted into "x_temp.mp3". The
    // format stays the suffix because ffmpeg chooses the container by it.
    const QString tempOutput = input.absolutePath() + QLatin1Char('/') + input.completeBaseName() +
                               QStringLiteral("_temp.") + m_job.format;
    if (isCancelRequested())
        return false;

    std::unique_ptr<QTemporaryFile> coverFile;
    bool coverDownloaded = false;
    if (m_job.hasMetadata && !m_job.metadata.coverUrl.isEmpty() && embedsCover(m_job.format)) {
        Q_EMIT statusChanged(tr("Downloading cover art..."));
        Q_EMIT progressChanged(75);
        // Opened once so the name is ours alone; removed with the object on every path.
        coverFile = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                     QStringLiteral("/sonorift_cover_XXXXXX.jpg"));
        // open() creates the file under its unique name, and close() leaves it on disk for
        // fetchCover() to reopen by that name. If it cannot be created, the track goes on without
        // a cover.
        if (coverFile->open()) {
            coverFile->close();
            coverDownloaded = fetchCover(m_job.metadata.coverUrl, coverFile->fileName(),
                                         m_job.limits, &m_cancelRequested);
        }
        if (coverDownloaded)
            qCDebug(lcTranscodeWorker).noquote()
                << "[FFmpeg] ✅ 封面下载成功:" << coverFile->fileName();
        else
            qCDebug(lcTranscodeWorker).noquote()
                << "[FFmpeg] ⚠️ 封面下载失败，继续处理";
    }
    // fetchCover() returns false for a cancel as for a failed download, so without this check a
    // cancelled job would start ffmpeg.
    if (isCancelRequested())
        return false;

    Q_EMIT progressChanged(80);
    Q_EMIT statusChanged(tr("Converting to %1...").arg(m_job.format.toUpper()));

    QString coverPath;
    if (coverDownloaded && QFileInfo(coverFile->fileName()).size() > 0)
        coverPath = coverFile->fileName();
    QStringList arguments =
        buildArguments(m_job.inputPath, coverPath, m_job.format, m_job.quality, m_job.lossless,
                       m_job.metadata, m_job.hasMetadata, tempOutput);
    qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] 参数:" << arguments.join(QLatin1Char(' '));

    int exitCode = 0;
    QString errorText;
    // exitCode and errorText are filled in only when the result is Exited.
    RunResult result = runFfmpeg(arguments, true, exitCode, errorText);
    bool coverEmbedded = !coverPath.isEmpty() && !isWav;
    // A crash is retried too, as runFfmpeg() reports it as Exited with -1; a timeout or cancel is
    // not. The second run gets the full runMs again, so with the default of 300 s the two may take
    // 600 s.
    if (result == RunResult::Exited && exitCode != 0 && coverEmbedded) {
        // A broken picture (an error page, a cut-off transfer) must not cost the track
        // its conversion and tags.
        qCDebug(lcTranscodeWorker).noquote()
            << "[FFmpeg] ⚠️ 带封面转码失败，不带封面重试";
        QFile::remove(tempOutput);
        coverEmbedded = false;
        arguments = buildArguments(m_job.inputPath, QString(), m_job.format, m_job.quality,
                                   m_job.lossless, m_job.metadata, m_job.hasMetadata, tempOutput);
        qCDebug(lcTranscodeWorker).noquote()
            << "[FFmpeg] 参数:" << arguments.join(QLatin1Char(' '));
        // Passes false so that progress 90 is not announced a second time.
        result = runFfmpeg(arguments, false, exitCode, errorText);
    }
    if (result == RunResult::FailedToStart)
        return false;
    // ffmpeg was killed while writing, so what it left is a fragment.
    if (result != RunResult::Exited) {
        QFile::remove(tempOutput);
        return false;
    }

    if (coverDownloaded && QFileInfo::exists(coverFile->fileName())) {
        coverFile->remove();
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] 已删除临时封面文件";
    }

    if (exitCode != 0) {
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] ❌ FFmpeg 退出码:" << exitCode;
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] stderr:" << errorText;
        QFile::remove(tempOutput);
        return false;
    }
    const QFileInfo output(tempOutput);
    if (!output.exists()) {
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] ❌ 临时文件未生成";
        return false;
    }
    if (output.size() < kMinimumOutputBytes) {
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] ❌ 输出文件太小，可能转码失败";
        QFile::remove(tempOutput);
        return false;
    }
    // The last point at which a cancel counts: placeFinalFile() goes on to delete the input.
    if (isCancelRequested()) {
        QFile::remove(tempOutput);
        return false;
    }

    const QString target =
        placeFinalFile(tempOutput, finalPathFor(m_job.inputPath, m_job.finalDirectory, m_job.format,
                                                m_job.metadata, m_job.hasMetadata));
    if (target.isEmpty())
        return false;

    qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] ✅ 转码成功!";
    qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] 最终文件:" << target;
    qCDebug(lcTranscodeWorker).noquote()
        << "[FFmpeg] 文件大小:" << QFileInfo(target).size() << "bytes";
    if (m_job.hasMetadata) {
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] 嵌入的元数据:";
        qCDebug(lcTranscodeWorker).noquote() << "  - 标题:" << m_job.metadata.title;
        qCDebug(lcTranscodeWorker).noquote() << "  - 艺术家:" << m_job.metadata.artist;
        qCDebug(lcTranscodeWorker).noquote() << "  - 专辑:" << m_job.metadata.album;
        qCDebug(lcTranscodeWorker).noquote() << "  - 封面:"
                                             << (isWav           ? QStringLiteral("WAV不支持")
                                                 : coverEmbedded ? QStringLiteral("已嵌入")
                                                                 : QStringLiteral("无"));
    }
    finalPath = target;
    return true;
}

// Blocks until ffmpeg ends, is cancelled or runs out of time. The time limit starts once the
// process is up; the wait for its start has a limit of its own.
TranscodeWorker::RunResult TranscodeWorker::runFfmpeg(const QStringList &arguments,
                                                      bool announceStart, int &exitCode,
                                                      QString &errorText)
{
    QProcess ffmpeg;
    // Ends with the program even when that is killed. This thread waits for ffmpeg, so
    // it outlives it.
    ProcessTree::prepare(ffmpeg);
    ffmpeg.start(ffmpegPath(), arguments, QIODevice::ReadWrite);
    if (!ffmpeg.waitForStarted(m_job.limits.startMs)) {
        qCDebug(lcTranscodeWorker).noquote()
            << "[FFmpeg] ❌ FFmpeg 启动失败:" << ffmpeg.errorString();
        return RunResult::FailedToStart;
    }
    ProcessTree::adopt(ffmpeg);
    if (announceStart)
        Q_EMIT progressChanged(90);

    const int runMs = m_job.limits.runMs;
    QElapsedTimer clock;
    clock.start();
    // Short slices, so a cancel from the job is noticed quickly.
    while (ffmpeg.state() != QProcess::NotRunning) {
        if (isCancelRequested()) {
            ProcessTree::kill(ffmpeg);
            return RunResult::Cancelled;
        }
        const qint64 left = runMs - clock.elapsed();
        if (left <= 0) {
            qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] ❌ FFmpeg 执行超时";
            ProcessTree::kill(ffmpeg);
            return RunResult::TimedOut;
        }
        // With 40 ms left it waits 40 and not 100, so the limit is not overrun by a slice. This
        // call also reads ffmpeg's output, as no event loop runs here; unread, a full stderr pipe
        // would stall ffmpeg.
        ffmpeg.waitForFinished(int(qMin<qint64>(kPollMs, left)));
    }
    // exitCode() means nothing after a crash; -1 makes convert() treat it like any other failure.
    exitCode = ffmpeg.exitStatus() == QProcess::NormalExit ? ffmpeg.exitCode() : -1;
    errorText = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return RunResult::Exited;
}

// Takes charge of tempOutput: it is moved, or deleted on failure, or kept where it is when the
// input is already gone and it is the only copy left.
QString TranscodeWorker::placeFinalFile(const QString &tempOutput, const QString &finalPath)
{
    // Replacing the input in place: the converted copy survives a failed move.
    const bool replacesInput = samePath(finalPath, m_job.inputPath);
    if (replacesInput) {
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] 删除原文件:" << m_job.inputPath;
        // Has to come before the move, which never replaces a file: with the input still there,
        // "x.mp3" would end up as "x (1).mp3".
        QFile::remove(m_job.inputPath);
    }
    // Claimed, never replaced: another job's file of the same name, or a link planted
    // under it, makes the file step on to the next " (n)" name.
    const QString placed = ExclusiveMove::toFreeName(tempOutput, finalPath);
    if (placed.isEmpty()) {
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] ❌ 无法放置最终文件:" << finalPath;
        if (!replacesInput)
            QFile::remove(tempOutput);
        return {};
    }
    if (placed != finalPath)
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] 目标文件已存在，使用新文件名:" << placed;
    // The input goes only once the converted file is in place.
    if (!replacesInput) {
        qCDebug(lcTranscodeWorker).noquote() << "[FFmpeg] 删除原文件:" << m_job.inputPath;
        QFile::remove(m_job.inputPath);
    }
    return placed;
}
