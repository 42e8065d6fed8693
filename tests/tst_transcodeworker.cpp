/*
 * Tests the worker that turns a downloaded audio file into a tagged one, first through its static
 * helpers (arguments, final name, cover download), then end to end with real ffmpeg and ffprobe.
 * initTestCase makes the sound and picture assets once and starts a local HTTP server; init gives
 * each data row a fresh scratch folder with "work" for the input and "out" for the result. The
 * end-to-end tests fill a TranscodeJob and hand the worker to WorkerRun, which runs it on its own
 * thread and gathers its signals here, then look at signals, disk and probed streams. The
 * temporary folder must be redirected before a worker runs, because cleanup fails a row that
 * leaves a cover file there.
 */
#include "pipeline/transcodeworker.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using Response = TestHttpServer::Response;

namespace {

// Lets an expected argument list be written as one string. Splitting at '|' rather than at blanks
// keeps arguments such as "title=Album cover" whole; an argument holding a '|' could not be
// written this way.
QStringList parts(const QString &joined)
{
    return joined.split(QLatin1Char('|'));
}

// The title holds a colon and a slash on purpose: both must become '_' in the file name ("Tone_
// A_B") yet survive in the title tag. The artist's non-ASCII letter does the same service for text
// encoding. Without coverUrl the job names no picture.
TrackMetadata fullMetadata(const QString &coverUrl = {})
{
    TrackMetadata m;
    m.title = "Tone: A/B";
    m.artist = "Artist Ä";
    m.album = "Album";
    m.date = "2021";
    m.genre = "Test";
    m.trackNumber = 5;
    m.trackTotal = 12;
    m.coverUrl = coverUrl;
    return m;
}

// Blocks for up to 30 s. A program that cannot start, runs too long, crashes or exits with a code
// other than 0 gives false, and out is then left untouched. If the time runs out, the QProcess
// destructor kills the program.
bool runTool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// Tag keys differ in case between containers, and some keep them on the audio stream.
QMap<QString, QString> tagsOf(const QJsonObject &probed)
{
    QMap<QString, QString> tags;
    const auto take = [&tags](const QJsonObject &object) {
        const QJsonObject t = object.value("tags").toObject();
        for (auto it = t.begin(); it != t.end(); ++it)
            tags.insert(it.key().toLower(), it.value().toString());
    };
    // The container's tags go in first, so where both bear a key the audio stream's value replaces
    // it. Video streams are passed over, as an embedded cover has a title and comment of its own
    // that would overwrite the track's.
    take(probed.value("format").toObject());
    for (const QJsonValue &stream : probed.value("streams").toArray()) {
        if (stream.toObject().value("codec_type").toString() == "audio")
            take(stream.toObject());
    }
    return tags;
}

// ffmpeg processes (zombies included) whose parent is this test.
int ffmpegChildren()
{
#ifdef Q_OS_LINUX
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    int count = 0;
    // The listing also holds folders that are no process; they have no stat file that can be
    // opened and are skipped below, as is a process that ended since the listing.
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : entries) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The second field is the program's name in parentheses, and the name may itself hold
        // blanks or parentheses. Taking the first '(' and the last ')' bounds it correctly
        // whatever it contains.
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Skips ") " so that splitting starts at the state field. For "4242 (ffmpeg) Z 4100 ..."
        // the fields are "Z", "4100" and so on, which puts the parent's id at index 1.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self &&
            line.mid(open + 1, close - open - 1) == "ffmpeg")
            ++count;
    }
    return count;
#else
    // Without /proc there is nothing to count, so a comparison with 0 holds by itself on other
    // platforms.
    return 0;
#endif
}

// Answers one request with a cover of `total` bytes (a picture, then padding) as fast as
// the client takes it, counting what went out, so a test can tell a transfer cut short from
// one read to its end. Without an announced length the closed connection ends the body.
class StreamingCoverServer : public QObject
{
public:
    // The whole exchange runs on signals in the thread that made this object, so that thread must
    // keep its event loop turning while a client downloads.
    StreamingCoverServer(const QByteArray &picture, qint64 total, bool announceLength)
        : m_picture(picture)
        , m_total(total)
        , m_announceLength(announceLength)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *next = m_server.nextPendingConnection())
                serve(next);
        });
    }

    // Port 0 lets the system pick a free one, so address() is meaningful only after listen() has
    // succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1/cover.jpg").arg(m_server.serverPort());
    }
    qint64 sent() const { return m_sentBytes; }
    // The body's last byte went out, or the client went away.
    bool ended() const { return m_done; }

private:
    void serve(QTcpSocket *next)
    {
        m_socket = next;
        // A pending socket belongs to its QTcpServer. Reparenting ties it to this object instead,
        // since the m_server member is destroyed before this object's children are.
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            // A request may arrive in several pieces, so it is collected until the blank line that
            // ends its head. m_answering then keeps later data from starting a second answer.
            m_request += m_socket->readAll();
            if (!m_answering && m_request.contains("\r\n\r\n")) {
                m_answering = true;
                QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                                  "Connection: close\r\n";
                if (m_announceLength)
                    head += "Content-Length: " + QByteArray::number(m_total) + "\r\n";
                m_socket->write(head + "\r\n");
                // Queues the first pieces by hand; from there on each bytesWritten signal calls
                // writeMore again, which keeps the transfer going without a loop that blocks.
                writeMore();
            }
        });
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
            // Counts what the kernel accepted, the response head included. That can exceed what
            // the client read by as much as the socket buffers hold, so tests compare it with a
            // generous bound and not an exact size.
            if (m_answering)
                m_sentBytes += bytes;
            writeMore();
        });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_done = true; });
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { m_done = true; });
    }

    // Tops up the socket's buffer and returns. The 256 KiB bound keeps a 64 MiB body from being
    // queued at once, so m_sentBytes grows only about as fast as the client reads. The m_done
    // check stops writes to a connection that is gone.
    void writeMore()
    {
        if (!m_answering || m_done)
            return;
        const QByteArray padding(64 * 1024, '\0');
        while (m_queued < m_total && m_socket->bytesToWrite() < 256 * 1024) {
            // True on the first pass alone: it queues the picture whole, after which m_queued
            // equals its size and zero padding follows. The last piece is cut by qMin so that the
            // body ends at exactly m_total bytes.
            const QByteArray piece = m_queued < m_picture.size() ? m_picture : padding;
            const qint64 size = qMin<qint64>(piece.size(), m_total - m_queued);
            m_socket->write(piece.constData(), size);
            m_queued += size;
        }
        // Closes once everything is queued and the buffer has drained. The drain is seen because
        // the final bytesWritten calls writeMore once more.
        if (m_queued >= m_total && m_socket->bytesToWrite() == 0)
            m_socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_request;
    const QByteArray m_picture;
    const qint64 m_total;
    const bool m_announceLength;
    bool m_answering = false;
    bool m_done = false;
    qint64 m_queued = 0;
    qint64 m_sentBytes = 0;
};

// Folders and hidden entries count as well as files. The name pattern decides what is noticed: a
// temporary cover under another name would escape every check that compares this list with an
// empty one.
QStringList coverFiles()
{
    return QDir(QDir::tempPath()).entryList({"sonorift_cover_*"}, QDir::AllEntries | QDir::Hidden);
}

// Runs a worker the way a job does: on a thread of its own, its signals queued here.
class WorkerRun
{
public:
    // Takes ownership of the worker and starts it at once, so the job must be complete beforehand.
    // The connections are made before the thread starts; a signal emitted early would otherwise be
    // lost.
    explicit WorkerRun(std::unique_ptr<TranscodeWorker> w)
        : m_worker(std::move(w))
    {
        // A QObject can be moved only while it has no parent. After the move the thread's started
        // signal runs process() on that thread and not on the test's.
        m_worker->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::started, m_worker.get(), &TranscodeWorker::process);
        // Direct, so it looks at the disk at the very moment finished is emitted.
        QObject::connect(
            m_worker.get(), &TranscodeWorker::finished, m_worker.get(),
            [this] { coversAtFinish = coverFiles(); }, Qt::DirectConnection);
        // m_receiver lives in the test's thread, so these signals are queued and the lambdas run
        // here. The result fields therefore need no lock. coversAtFinish is the exception, written
        // on the worker's thread, and is to be read after waitFinished has returned true, when
        // that thread has ended.
        QObject::connect(m_worker.get(), &TranscodeWorker::progressChanged, &m_receiver,
                         [this](int value) { progress << value; });
        QObject::connect(m_worker.get(), &TranscodeWorker::statusChanged, &m_receiver,
                         [this](const QString &status) { statuses << status; });
        QObject::connect(m_worker.get(), &TranscodeWorker::finished, &m_receiver,
                         [this](bool ok, const QString &path) {
                             ++finishedCount;
                             success = ok;
                             outputPath = path;
                         });
        m_clock.start();
        m_thread.start();
    }

    ~WorkerRun() { stop(); }

    // Waits for finished, then for the thread, so nothing emitted later goes unseen.
    bool waitFinished(int ms)
    {
        // qWaitFor turns the event loop, which is what delivers the queued signals and also lets
        // servers living in this thread answer the worker. On a time-out the thread is left
        // running until the destructor stops it.
        const bool arrived = QTest::qWaitFor([this] { return finishedCount > 0; }, ms);
        // Taken before stop(), so the thread's shutdown is not counted. It is the time from the
        // constructor's start to the arrival of finished, or to the time-out.
        elapsedMs = m_clock.elapsed();
        if (arrived)
            stop();
        return arrived;
    }

    // Reaches the worker while it is busy on another thread, so it suits only calls meant for
    // that; the tests use it for requestCancel alone.
    TranscodeWorker *operator->() const { return m_worker.get(); }

    QList<int> progress;
    QStringList statuses;
    QStringList coversAtFinish;
    int finishedCount = 0;
    bool success = false;
    QString outputPath;
    qint64 elapsedMs = 0;

private:
    // Called by waitFinished and again by the destructor; the second time the thread is no longer
    // running and only the event delivery is repeated.
    void stop()
    {
        if (m_thread.isRunning()) {
            m_worker->requestCancel(); // a failed test must not wait for a long conversion
            // quit() takes effect when process() has returned to the thread's event loop, and
            // wait() then blocks until the thread has ended. The cancel request before them keeps
            // that wait short.
            m_thread.quit();
            m_thread.wait();
        }
        // Delivers what the worker queued before its thread ended. This is how a second finished
        // would show: finishedCount would become 2 and fail the tests that expect 1.
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the worker, declared first, goes last. By then
    // stop() has ended its thread, and deleting it from the test's thread does not race with
    // running code.
    std::unique_ptr<TranscodeWorker> m_worker;
    QThread m_thread;
    QObject m_receiver;
    QElapsedTimer m_clock;
};

} // namespace

// QTest calls the private slots in the order declared. A slot named with _data fills the rows for
// the slot of the same name without it, and init and cleanup run around each row, not once per
// function.
class TranscodeWorkerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void codecs_data();
    void codecs();
    void arguments_data();
    void arguments();
    void finalNames_data();
    void finalNames();
    void downloadCover_data();
    void downloadCover();

    void convertsWithRealFfmpeg_data();
    void convertsWithRealFfmpeg();
    void brokenCoverStillConverts_data();
    void brokenCoverStillConverts();
    void coverOutsideTheRulesIsLeftOut_data();
    void coverOutsideTheRulesIsLeftOut();
    void finalPlacement_data();
    void finalPlacement();
    void failuresKeepTheInput_data();
    void failuresKeepTheInput();
    void cancelStopsPromptly_data();
    void cancelStopsPromptly();

private:
    QString coverUrl(const QString &path) const { return m_server->url(path).toString(); }
    QString copyTone(const QString &path) const;

    // The assets last for the whole run and are only read by the tests; the scratch folder is
    // replaced for each row and may be changed at will.
    std::unique_ptr<QTemporaryDir> m_assets;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<TestHttpServer> m_server;
    // The exact bytes served as /cover.jpg, kept to compare downloads with and to derive byte
    // limits from.
    QByteArray m_cover;
};

void TranscodeWorkerTest::initTestCase()
{
    // Temporary files of this run, and only those, land here.
    const QString tmp = QString::fromUtf8(TestEnvironment::home()) + "/tmp";
    QVERIFY(QDir().mkpath(tmp));
    // On Unix QDir::tempPath() follows TMPDIR, and programs started from here inherit it. The
    // comparison after it makes sure the change took effect; otherwise the cover checks would look
    // at the shared temporary folder and trip over other programs' files.
    qputenv("TMPDIR", QFile::encodeName(tmp));
    QCOMPARE(QDir::tempPath(), tmp);

    QVERIFY2(!QStandardPaths::findExecutable("ffmpeg").isEmpty(), "ffmpeg is required");
    QVERIFY2(!QStandardPaths::findExecutable("ffprobe").isEmpty(), "ffprobe is required");
    m_assets = std::make_unique<QTemporaryDir>();
    QVERIFY(m_assets->isValid());
    // The lavfi input makes sound and pictures from a filter description, so no media files are
    // needed. The list ends with "-i", so the first string appended to it must be that
    // description.
    const QStringList quiet{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i"};
    QVERIFY(runTool("ffmpeg", quiet + QStringList{"sine=frequency=440:duration=2", "-ac", "1",
                                                  "-ar", "22050", m_assets->filePath("tone.m4a")}));
    // Short enough to stay under 1000 bytes even after conversion: 0.001 s at 44100 Hz is about 44
    // frames, and at 4 bytes a frame that is under 200 bytes plus the header.
    QVERIFY(runTool("ffmpeg", quiet + QStringList{"sine=frequency=440:duration=0.001", "-ac", "1",
                                                  "-ar", "22050", m_assets->filePath("tiny.wav")}));
    QVERIFY(runTool("ffmpeg", quiet + QStringList{"color=c=red:s=64x64", "-frames:v", "1",
                                                  m_assets->filePath("cover.jpg")}));
    QFile coverFile(m_assets->filePath("cover.jpg"));
    QVERIFY(coverFile.open(QIODevice::ReadOnly));
    m_cover = coverFile.readAll();
    // Each JPEG begins with these two bytes. Checking them here shows that ffmpeg wrote a real
    // picture before other tests rely on one.
    QVERIFY(m_cover.startsWith("\xFF\xD8"));

    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    // /missing.jpg is left without a route on purpose, as the "not found" row of downloadCover
    // asks for it.
    m_server->setRoute("/cover.jpg", Response::bytes(m_cover, "image/jpeg"));
    m_server->setRoute("/hang", Response::withMode(Response::Mode::Hang));
    m_server->setRoute("/page.jpg", Response::bytes("<html>not a picture</html>", "text/html"));
    m_server->setRoute("/empty.jpg", Response::bytes({}, "image/jpeg"));
}

void TranscodeWorkerTest::init()
{
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
    QVERIFY(QDir().mkpath(m_scratch->filePath("work")));
    QVERIFY(QDir().mkpath(m_scratch->filePath("out")));
    // The server is shared by all rows, so its record must be emptied here for request counts to
    // speak of the current row alone.
    m_server->clearRequests();
}

void TranscodeWorkerTest::cleanup()
{
    // Runs after a failed row too, so each row's files are gone before the next one starts.
    m_scratch.reset();
    const QStringList leftovers = coverFiles();
    for (const QString &name : leftovers)
        QFile::remove(QDir(QDir::tempPath()).filePath(name)); // blame only this test
    // A failure here counts against the row that has just run, even if all its own checks passed.
    // The leftovers were removed first, so the next row does not inherit them.
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(", ")));
}

// QFile::copy refuses to overwrite, hence the removal first. The result is the path, or an empty
// string on failure. The content is that of an m4a file whatever suffix the path has.
QString TranscodeWorkerTest::copyTone(const QString &path) const
{
    QFile::remove(path);
    return QFile::copy(m_assets->filePath("tone.m4a"), path) ? path : QString();
}

void TranscodeWorkerTest::defaults()
{
    // What ships: a job that sets no limits of its own.
    const TranscodeWorker::Limits limits = TranscodeJob().limits;
    QCOMPARE(limits.startMs, 5000);
    QCOMPARE(limits.runMs, 300000);
    QCOMPARE(limits.coverMs, 30000);
    // Decimal megabytes: 20,000,000 bytes, not the 20,971,520 of 20 MiB.
    QCOMPARE(limits.coverBytes, qint64(20 * 1000 * 1000));
    // A precondition for the bare name expected next: no ffmpeg in a bin folder beside the test
    // program. A bare name is looked up in PATH, which failuresKeepTheInput relies on to hide
    // ffmpeg.
    QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/bin/ffmpeg"));
    QCOMPARE(TranscodeWorker::ffmpegPath(), QString("ffmpeg"));
}

void TranscodeWorkerTest::codecs_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("codec");
    QTest::newRow("m4a") << "m4a"
                         << "aac";
    QTest::newRow("aac") << "aac"
                         << "aac";
    // codecFor must match the format's case exactly, so "FLAC" ends at the same mp3 fallback as an
    // unknown format. buildArguments differs for wav: "WAV" in capitals must be treated like "wav"
    // there.
    QTest::newRow("case matters") << "FLAC"
                                  << "libmp3lame";
    QTest::newRow("unknown") << "ogg"
                             << "libmp3lame";
}

void TranscodeWorkerTest::codecs()
{
    QFETCH(QString, format);
    QFETCH(QString, codec);
    QCOMPARE(TranscodeWorker::codecFor(format), codec);
}

// Lists are compared element by element, so order counts as well as content. It matters to ffmpeg
// too, which applies options to the file that follows them: inputs first, then mappings, codec
// options and tags, and the output name last.
void TranscodeWorkerTest::arguments_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<QString>("coverPath");
    QTest::addColumn<TrackMetadata>("metadata");
    QTest::addColumn<bool>("hasMetadata");
    QTest::addColumn<QStringList>("expected");

    TrackMetadata every;
    every.title = "T";
    every.artist = "A";
    every.album = "Al";
    every.date = "2020";
    every.genre = "G";
    every.trackNumber = 5;
    every.trackTotal = 12;
    // Each variant adds one field to the one before, so the rows show what a single field
    // contributes; fields left empty or 0 must add no argument.
    TrackMetadata titled;
    titled.title = "T";
    TrackMetadata noTotal = titled;
    noTotal.trackNumber = 5;
    TrackMetadata withTotal = noTotal;
    withTotal.trackTotal = 12;
    // The fixed tags that close the list whenever there is metadata. The trailing '|' lets the
    // output name be appended directly.
    const QString tail = "-metadata|encoded_by=Sonorift|-metadata|comment=Downloaded by Sonorift|";

    // The cover is the second input, hence "1:v:0" beside the sound's "0:a:0", and "-map_metadata
    // -1" drops the tags of the source. Across the rows quality "0" stands for 320k, "2" for 256k,
    // "4" for 192k and "6" for 128k. For mp3 the picture is described by stream tags, and the date
    // is written a second time as year.
    QTest::newRow("mp3 192k, cover, every tag")
        << "mp3"
        << "4" << false << "c.jpg" << every << true
        << parts("-y|-i|in.m4a|-i|c.jpg|-map|0:a:0|-map|1:v:0|-map_metadata|-1|-c:a|libmp3lame|-b:"
                 "a|192k|-ar|44100|-ac|2|"
                 "-c:v|mjpeg|-id3v2_version|3|-metadata:s:v|title=Album cover|"
                 "-metadata:s:v|comment=Cover (front)|-metadata|title=T|-metadata|artist=A|"
                 "-metadata|album_artist=A|-metadata|album=Al|-metadata|date=2020|-metadata|"
                 "year=2020|-metadata|genre=G|-metadata|track=5/12|" +
                 tail + "o_temp.mp3");
    // Lossless leaves out "-b:a" whatever the quality says. Here and for m4a the picture is marked
    // by the attached_pic disposition instead of the stream tags used for mp3.
    QTest::newRow("lossless flac, cover")
        << "flac"
        << "0" << true << "c.jpg" << titled << true
        << parts("-y|-i|in.m4a|-i|c.jpg|-map|0:a:0|-map|1:v:0|-map_metadata|-1|-c:a|flac|-ar|44100|"
                 "-ac|2|-c:v|mjpeg|"
                 "-disposition:v:0|attached_pic|-metadata|title=T|" +
                 tail + "o_temp.flac");
    // A cover path is given, yet neither a second input nor a picture mapping may appear. The
    // quality has no effect either, as PCM gets no bitrate.
    QTest::newRow("wav: no cover, album artist, year or track")
        << "wav"
        << "2" << false << "c.jpg" << every << true
        << parts("-y|-i|in.m4a|-map|0:a:0|-map_metadata|-1|-c:a|pcm_s16le|-ar|44100|-ac|2|-"
                 "metadata|title=T|"
                 "-metadata|artist=A|-metadata|album=Al|-metadata|date=2020|-metadata|genre=G|" +
                 tail + "o_temp.wav");
    QTest::newRow("WAV in capitals is wav")
        << "WAV"
        << "6" << false << "" << titled << true
        << parts("-y|-i|in.m4a|-map|0:a:0|-map_metadata|-1|-c:a|pcm_s16le|-ar|44100|-ac|2|-"
                 "metadata|title=T|" +
                 tail + "o_temp.WAV");
    // A total of 0 means unknown, so the tag is "5" and not "5/0"; with a total of 12 it becomes
    // "5/12".
    QTest::newRow("track without a total")
        << "mp3"
        << "6" << false << "" << noTotal << true
        << parts(
               "-y|-i|in.m4a|-map|0:a:0|-map_metadata|-1|-c:a|libmp3lame|-b:a|128k|-ar|44100|-ac|2|"
               "-metadata|title=T|-metadata|track=5|" +
               tail + "o_temp.mp3");
    QTest::newRow("m4a, track with a total")
        << "m4a"
        << "0" << false << "c.jpg" << withTotal << true
        << parts("-y|-i|in.m4a|-i|c.jpg|-map|0:a:0|-map|1:v:0|-map_metadata|-1|-c:a|aac|-b:a|320k|-"
                 "ar|44100|-ac|2|"
                 "-c:v|mjpeg|-disposition:v:0|attached_pic|-metadata|title=T|"
                 "-metadata|track=5/12|" +
                 tail + "o_temp.m4a");
    QTest::newRow("aac: no picture, tags as ID3v2")
        << "aac"
        << "2" << false << "c.jpg" << titled << true
        << parts("-y|-i|in.m4a|-map|0:a:0|-map_metadata|-1|-c:a|aac|-b:a|256k|-ar|44100|-ac|2|-"
                 "write_id3v2|1|"
                 "-metadata|title=T|" +
                 tail + "o_temp.aac");
    // With hasMetadata false even the filled fields and the fixed tags stay out. The unknown
    // quality gets 320k, the same as "0".
    QTest::newRow("no metadata, unknown quality")
        << "mp3"
        << "x" << false << "" << every << false
        << parts(
               "-y|-i|in.m4a|-map|0:a:0|-map_metadata|-1|-c:a|libmp3lame|-b:a|320k|-ar|44100|-ac|2|"
               "o_temp.mp3");
}

void TranscodeWorkerTest::arguments()
{
    QFETCH(QString, format);
    QFETCH(QString, quality);
    QFETCH(bool, lossless);
    QFETCH(QString, coverPath);
    QFETCH(TrackMetadata, metadata);
    QFETCH(bool, hasMetadata);
    QFETCH(QStringList, expected);
    // The names stand for no real files: nothing is run here, only the list is compared.
    QCOMPARE(TranscodeWorker::buildArguments("in.m4a", coverPath, format, quality, lossless,
                                             metadata, hasMetadata, "o_temp." + format),
             expected);
}

void TranscodeWorkerTest::finalNames_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<bool>("intoOutput");
    QTest::addColumn<bool>("hasMetadata");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // The " (n)" steps around names already taken are ExclusiveMove's (tst_exclusivemove),
    // taken when the file is placed; finalPlacement checks the converter takes them.
    QTest::newRow("forbidden characters") << "dl.webm" << true << true << "a/b:c?d<e>f\"g\\h|i*j"
                                          << "mp3"
                                          << "a_b_c_d_e_f_g_h_i_j.mp3";
    // Nothing is left of this title once blanks are trimmed, so a fixed name steps in. A title
    // that is empty from the start takes the input's name instead, as a later row shows.
    QTest::newRow("only blanks") << "dl.webm" << true << true << " \t  "
                                 << "mp3"
                                 << "download.mp3";
    // The limit of 200 characters applies to the title alone, and the suffix comes on top: 250 are
    // cut to 200, and the whole name has 204.
    QTest::newRow("250 characters")
        << "dl.webm" << true << true << QString(250, 'x') << "mp3" << QString(200, 'x') + ".mp3";
    // The emoji takes two UTF-16 units, numbers 200 and 201. A cut after 200 units would keep only
    // its first half, which is no valid character, so that unit must go as well and 199 are left.
    QTest::newRow("no half surrogate pair")
        << "dl.webm" << true << true << QString(199, 'x') + "\U0001F600" + QString(9, 'y') << "mp3"
        << QString(199, 'x') + ".mp3";
    QTest::newRow("whitespace runs") << "dl.webm" << true << true << "  Two \t\n  Words  "
                                     << "mp3"
                                     << "Two Words.mp3";
    // Only the last suffix of the input is replaced, so the dot inside "my.track" stays. The title
    // is ignored because hasMetadata is false.
    QTest::newRow("no metadata: input's name") << "my.track.webm" << true << false << "Ignored"
                                               << "flac"
                                               << "my.track.flac";
    QTest::newRow("empty title: input's name") << "dl.webm" << true << true << ""
                                               << "wav"
                                               << "dl.wav";
    // The dot in a title does not start a suffix: ".m4a" is added to the whole of it, and " Blue"
    // is not cut off.
    QTest::newRow("dotted title") << "dl.webm" << true << true << "Mr. Blue"
                                  << "m4a"
                                  << "Mr. Blue.m4a";
    // The wanted name is already taken, but by the input itself, so no other name may be chosen.
    QTest::newRow("final is the input") << "Song.mp3" << false << true << "Song"
                                        << "mp3"
                                        << "Song.mp3";
}

void TranscodeWorkerTest::finalNames()
{
    QFETCH(QString, inputName);
    QFETCH(bool, intoOutput);
    QFETCH(bool, hasMetadata);
    QFETCH(QString, title);
    QFETCH(QString, format);
    QFETCH(QString, expected);

    const QString input = m_scratch->filePath("work/" + inputName);
    // Creates an empty file, closed again when the temporary QFile goes at the end of the
    // statement.
    QVERIFY(QFile(input).open(QIODevice::WriteOnly));
    const QDir target(m_scratch->filePath(intoOutput ? "out" : "work"));
    TrackMetadata metadata;
    metadata.title = title;
    // An empty output folder means the folder of the input, which is why the expected path is
    // built on "work" in that case.
    QCOMPARE(TranscodeWorker::finalPathFor(input, intoOutput ? target.path() : QString(), format,
                                           metadata, hasMetadata),
             target.filePath(expected));
}

void TranscodeWorkerTest::downloadCover_data()
{
    // A route of the server, "file:" or "data:" for such an address of the same picture, or
    // empty for no address at all.
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<qint64>("overLimit"); // the byte limit is the cover's size minus this
    QTest::addColumn<bool>("expected");
    QTest::newRow("picture") << "/cover.jpg" << false << qint64(-1) << true;
    QTest::newRow("no address") << "" << false << qint64(-1) << false;
    QTest::newRow("not found") << "/missing.jpg" << false << qint64(-1) << false;
    QTest::newRow("empty answer") << "/empty.jpg" << false << qint64(-1) << false;
    // A folder is made where the file should go. Opening it for writing fails for any user,
    // whereas a mere lack of permission would not stop root.
    QTest::newRow("file cannot be created") << "/cover.jpg" << true << qint64(-1) << false;
    QTest::newRow("exactly at the limit") << "/cover.jpg" << false << qint64(0) << true;
    QTest::newRow("a byte over the limit") << "/cover.jpg" << false << qint64(1) << false;
    QTest::newRow("file address") << "file:" << false << qint64(-1) << false;
    QTest::newRow("data address") << "data:" << false << qint64(-1) << false;
    QTest::newRow("redirect to a file address") << "/to-file" << false << qint64(-1) << false;
}

void TranscodeWorkerTest::downloadCover()
{
    QFETCH(QString, route);
    QFETCH(bool, intoFolder);
    QFETCH(qint64, overLimit);
    QFETCH(bool, expected);
    TranscodeWorker::Limits limits;
    // A value of -1 keeps the default limits. For a cover of 900 bytes, 0 would set the limit to
    // 900, which must still be accepted, and 1 would set it to 899, which must refuse it.
    if (overLimit >= 0)
        limits.coverBytes = m_cover.size() - overLimit;
    const QString picture = QUrl::fromLocalFile(m_assets->filePath("cover.jpg")).toString();
    // The lambda is called on the spot and the finished response becomes the route. It redirects
    // from HTTP to the local picture, so following it blindly would yield a perfectly good cover.
    m_server->setRoute("/to-file", [&picture] {
        Response moved = Response::withStatus(302);
        moved.headers.append({"Location", picture.toUtf8()});
        return moved;
    }());
    QString address;
    if (route == "file:")
        address = picture;
    else if (route == "data:")
        address = "data:image/jpeg;base64," + QString::fromLatin1(m_cover.toBase64());
    else if (!route.isEmpty())
        address = coverUrl(route);

    const QString path = m_scratch->filePath("cover.jpg");
    if (intoFolder)
        QVERIFY(QDir().mkpath(path));
    QCOMPARE(TranscodeWorker::downloadCover(address, path, limits), expected);
    if (expected) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_cover);
        QCOMPARE(m_server->lastRequest().header("User-Agent"),
                 QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36"));
    } else if (!intoFolder) {
        // QFileInfo::size() is 0 for a missing file as well as for an empty one, so either outcome
        // is accepted. The folder row is left out because a folder may report a size of its own.
        QCOMPARE(QFileInfo(path).size(), 0); // no part of a picture to be taken for one
    }
    // Matches the "file:" and "data:" rows, which must be settled without a single request to the
    // server.
    if (route.endsWith(':'))
        QCOMPARE(m_server->requestCount(), 0);
}

void TranscodeWorkerTest::convertsWithRealFfmpeg_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<bool>("inPlace"); // the input already bears the final name
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("bitrate"); // 0: not checked
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QStringList>("tags");

    // Each entry is "key=value" with the key in lower case, as tagsOf returns it. The wav row
    // expects only these and encoded_by, because no album artist or track is written there.
    const QStringList common{"title=Tone: A/B", "artist=Artist Ä",
                             "album=Album",     "date=2021",
                             "genre=Test",      "comment=Downloaded by Sonorift"};
    const QStringList rich = common + QStringList{"album_artist=Artist Ä", "track=5/12"};
    const QStringList encoded{"encoded_by=Sonorift"};
    QTest::newRow("mp3") << "mp3"
                         << "2" << false << false << "mp3" << 256000 << true << rich + encoded;
    // MP4 has no atom for encoded_by; ffmpeg leaves it out.
    QTest::newRow("m4a, replacing the input")
        << "m4a"
        << "6" << false << true << "aac" << 128000 << true << rich;
    QTest::newRow("aac") << "aac"
                         << "4" << false << false << "aac" << 192000 << false << rich + encoded;
    QTest::newRow("flac") << "flac"
                          << "0" << true << false << "flac" << 0 << true << rich + encoded;
    QTest::newRow("wav") << "wav"
                         << "0" << false << false << "pcm_s16le" << 0 << false << common + encoded;
}

void TranscodeWorkerTest::convertsWithRealFfmpeg()
{
    QFETCH(QString, format);
    QFETCH(QString, quality);
    QFETCH(bool, lossless);
    QFETCH(bool, inPlace);
    QFETCH(QString, codec);
    QFETCH(int, bitrate);
    QFETCH(bool, picture);
    QFETCH(QStringList, tags);

    // "Tone_ A_B" is what the title "Tone: A/B" becomes as a file name. In the in-place row the
    // final path is therefore the input's own path, and the result has to replace the source.
    const QString input =
        copyTone(m_scratch->filePath(inPlace ? "work/Tone_ A_B.m4a" : "work/download.m4a"));
    QVERIFY(!input.isEmpty());
    // The expected name of the file ffmpeg writes to, beside the input: work/download.m4a with
    // format mp3 gives work/download_temp.mp3. It must be gone after success.
    const QString temp = QFileInfo(input).absolutePath() + "/" +
                         QFileInfo(input).completeBaseName() + "_temp." + format;
    const QString expectedPath =
        m_scratch->filePath((inPlace ? "work/" : "out/") + QString("Tone_ A_B.") + format);

    TranscodeJob job;
    job.inputPath = input;
    job.format = format;
    job.quality = quality;
    job.lossless = lossless;
    job.metadata = fullMetadata(coverUrl("/cover.jpg"));
    job.hasMetadata = true;
    job.finalDirectory = inPlace ? QString() : m_scratch->filePath("out");
    auto worker = std::make_unique<TranscodeWorker>(job);
    WorkerRun run(std::move(worker));
    QVERIFY(run.waitFinished(60000));

    QCOMPARE(run.finishedCount, 1);
    QVERIFY(run.success);
    QCOMPARE(run.outputPath, expectedPath);
    QCOMPARE(run.coversAtFinish, QStringList());
    // The step at 75 belongs to the cover, so formats without a picture start at 80. They must not
    // fetch the cover either, although the job names one, as the request count below shows.
    QCOMPARE(run.progress, (picture ? QList<int>{75, 80, 90, 100} : QList<int>{80, 90, 100}));
    QCOMPARE(run.statuses.last(), QString("Converting to %1...").arg(format.toUpper()));
    QCOMPARE(m_server->requestCount("/cover.jpg"), picture ? 1 : 0);
    QVERIFY(!QFileInfo::exists(temp));
    // A successful job uses up its input. In place the path still exists, but it now holds the
    // converted file.
    if (!inPlace)
        QVERIFY(!QFileInfo::exists(input));

    const QJsonObject probed = MediaProbe(expectedPath).json();
    QJsonObject audio;
    // An embedded cover shows up as a further stream with attached_pic set; counting these tells a
    // real cover from other streams.
    int pictures = 0;
    for (const QJsonValue &value : probed.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value("codec_type").toString() == "audio")
            audio = stream;
        else if (stream.value("disposition").toObject().value("attached_pic").toInt() == 1)
            ++pictures;
    }
    QCOMPARE(audio.value("codec_name").toString(), codec);
    QCOMPARE(audio.value("sample_rate").toString(), QString("44100"));
    QCOMPARE(audio.value("channels").toInt(), 2);
    if (bitrate > 0) {
        // Some files give the bitrate for the whole container rather than for the stream, so that
        // figure is the fallback. The 15 % margin allows for encoder variation and container
        // overhead: for 128000, anything from 108800 to 147200 passes.
        QString measured = audio.value("bit_rate").toString();
        if (measured.isEmpty())
            measured = probed.value("format").toObject().value("bit_rate").toString();
        QVERIFY2(qAbs(measured.toDouble() - bitrate) <= 0.15 * bitrate, qPrintable(measured));
    }
    QCOMPARE(pictures, picture ? 1 : 0);
    const QMap<QString, QString> found = tagsOf(probed);
    for (const QString &tag : tags) {
        // The key ends at the first '=' and the value is all that follows, so a value may hold '='
        // itself. A tag missing from the file reads as an empty string and fails the comparison.
        const QString key = tag.section('=', 0, 0);
        QCOMPARE(found.value(key), tag.section('=', 1));
    }
}

void TranscodeWorkerTest::brokenCoverStillConverts_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("hangs"); // only a cover that never comes gets a short time-out
    QTest::newRow("server never answers") << "/hang" << true;
    QTest::newRow("answer is not a picture") << "/page.jpg" << false;
}

void TranscodeWorkerTest::brokenCoverStillConverts()
{
    QFETCH(QString, route);
    QFETCH(bool, hangs);
    TranscodeWorker::Limits limits;
    if (hangs)
        limits.coverMs = 500;

    TranscodeJob job;
    job.inputPath = copyTone(m_scratch->filePath("work/download.m4a"));
    job.format = "mp3";
    job.quality = "0";
    job.metadata = fullMetadata(coverUrl(route));
    job.hasMetadata = true;
    job.finalDirectory = m_scratch->filePath("out");
    job.limits = limits;
    auto worker = std::make_unique<TranscodeWorker>(job);
    WorkerRun run(std::move(worker));
    QVERIFY(run.waitFinished(60000));

    QVERIFY(run.success);
    // The lower bound shows that the cover was really waited for; 475 instead of 500 leaves 5 %
    // for a timer that fires early.
    if (hangs) {
        // Waited for the cover, but for the short time-out, not the 30 s default.
        QVERIFY2(run.elapsedMs >= 475 && run.elapsedMs < 15000,
                 qPrintable(QString::number(run.elapsedMs)));
    }
    QCOMPARE(run.coversAtFinish, QStringList());
    // The cover step is reported even when no cover comes of it, so 75 is expected here as well.
    QCOMPARE(run.progress, (QList<int>{75, 80, 90, 100}));
    QCOMPARE(m_server->requestCount(route), 1);
    const QJsonObject probed = MediaProbe(run.outputPath).json();
    // The sound is the only stream: a failed cover costs the picture but neither the conversion
    // nor the tags.
    QCOMPARE(probed.value("streams").toArray().size(), 1);
    QCOMPARE(tagsOf(probed).value("title"), QString("Tone: A/B"));
}

void TranscodeWorkerTest::coverOutsideTheRulesIsLeftOut_data()
{
    // "file": a file address of a real picture; "streamed" and "announced": a cover larger
    // than the limit, its length unknown until the end, or announced up front.
    QTest::addColumn<QString>("kind");
    QTest::newRow("file address") << "file";
    QTest::newRow("over the limit, length unknown") << "streamed";
    QTest::newRow("over the limit, length announced") << "announced";
}

// The track is converted and tagged as for a failed cover, only without a picture; a cover
// over the limit is cut off as soon as that shows, not read to its end.
void TranscodeWorkerTest::coverOutsideTheRulesIsLeftOut()
{
    QFETCH(QString, kind);
    TranscodeWorker::Limits limits;
    // The served body of 64 MiB is 256 times this limit, which leaves ample room between a
    // transfer cut off at the limit and one read to its end.
    limits.coverBytes = 256 * 1024;

    // A real picture at the front, so a cover read whole would be embedded.
    constexpr qint64 kWhole = 64 * 1024 * 1024;
    // Made in the "file" row as well, where nothing connects to it and its counts are not looked
    // at.
    StreamingCoverServer streaming(m_cover, kWhole, kind == "announced");
    QVERIFY(streaming.listen());
    const QString address = kind == "file"
                                ? QUrl::fromLocalFile(m_assets->filePath("cover.jpg")).toString()
                                : streaming.address();

    TranscodeJob job;
    job.inputPath = copyTone(m_scratch->filePath("work/download.m4a"));
    job.format = "mp3";
    job.quality = "0";
    job.metadata = fullMetadata(address);
    job.hasMetadata = true;
    job.finalDirectory = m_scratch->filePath("out");
    job.limits = limits;
    auto worker = std::make_unique<TranscodeWorker>(job);
    WorkerRun run(std::move(worker));
    // The streaming server lives in this thread and serves only while the event loop turns, which
    // this wait takes care of. Blocking on the thread instead would leave the worker without its
    // cover.
    QVERIFY(run.waitFinished(60000));

    QVERIFY(run.success);
    QCOMPARE(run.coversAtFinish, QStringList());
    QCOMPARE(run.progress, (QList<int>{75, 80, 90, 100}));
    const QJsonObject probed = MediaProbe(run.outputPath).json();
    QCOMPARE(probed.value("streams").toArray().size(), 1); // the audio alone
    QCOMPARE(tagsOf(probed).value("title"), QString("Tone: A/B"));
    if (kind != "file") {
        // The client went away early: what the kernel's buffers took, not the whole.
        QVERIFY(QTest::qWaitFor([&streaming] { return streaming.ended(); }, 30000));
        // Half the body is a loose bound on purpose, as the kernel may have taken far more than
        // the client read before it closed the connection.
        QVERIFY2(streaming.sent() < kWhole / 2, qPrintable(QString::number(streaming.sent())));
    }
}

void TranscodeWorkerTest::finalPlacement_data()
{
    QTest::addColumn<QStringList>("planted"); // "<kind>:<name>" in the output folder
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList() << "Tone_ A_B.mp3";
    QTest::newRow("first collision") << QStringList{"file:Tone_ A_B.mp3"} << "Tone_ A_B (1).mp3";
    QTest::newRow("second collision")
        << QStringList{"file:Tone_ A_B.mp3", "file:Tone_ A_B (1).mp3"} << "Tone_ A_B (2).mp3";
    // The link's target does not exist, so a check that follows links would call the name free. It
    // must count as taken all the same.
    QTest::newRow("dangling link") << QStringList{"dangling:Tone_ A_B.mp3"} << "Tone_ A_B (1).mp3";
    QTest::newRow("link to a file outside")
        << QStringList{"outside:Tone_ A_B.mp3"} << "Tone_ A_B (1).mp3";
}

// The converted file takes the first name nothing bears, and leaves what bears the others
// (and whatever a link points to) as it was.
void TranscodeWorkerTest::finalPlacement()
{
    QFETCH(QStringList, planted);
    QFETCH(QString, expected);
    const QDir out(m_scratch->filePath("out"));
    const QDir outside(m_scratch->filePath("outside"));
    QVERIFY(QDir().mkpath(outside.path()));
    const QString precious = outside.filePath("precious.mp3");
    // A file outside the output folder that a planted link points to. Writing through the link
    // would change it, which the later comparison of "outside" would reveal.
    QVERIFY(QFile::copy(m_assets->filePath("tone.m4a"), precious));
    for (const QString &entry : planted) {
        const QString kind = entry.section(':', 0, 0);
        const QString path = out.filePath(entry.section(':', 1));
        // For "dangling" the target planted.mp3 is never created here, so if the worker wrote
        // through the link, a new file would appear in "outside".
        if (kind == "file")
            QVERIFY(QFile::copy(m_assets->filePath("tiny.wav"), path));
        else
            QVERIFY(
                QFile::link(kind == "outside" ? precious : outside.filePath("planted.mp3"), path));
    }
    // Describes a folder as one line per entry: name, link target and a hash of the content. Links
    // are not opened, and QDir::System is needed for dangling ones to be listed at all. qHash may
    // be seeded per process, so the lines can be compared within one run but not stored.
    const auto state = [](const QDir &folder) {
        QStringList entries;
        for (const QFileInfo &info : folder.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                              QDir::System | QDir::NoDotAndDotDot,
                                                          QDir::Name)) {
            QFile file(info.filePath());
            entries << info.fileName() + " -> " + info.symLinkTarget() + " " +
                           (info.isSymLink() || !file.open(QIODevice::ReadOnly)
                                ? QString()
                                : QString::number(qHash(file.readAll())));
        }
        return entries;
    };
    const QStringList outBefore = state(out);
    const QStringList outsideBefore = state(outside);

    TranscodeJob job;
    job.inputPath = copyTone(m_scratch->filePath("work/download.m4a"));
    job.format = "mp3";
    job.quality = "0";
    job.metadata = fullMetadata();
    job.hasMetadata = true;
    job.finalDirectory = out.path();
    auto worker = std::make_unique<TranscodeWorker>(job);
    WorkerRun run(std::move(worker));
    QVERIFY(run.waitFinished(60000));

    QVERIFY(run.success);
    QCOMPARE(run.outputPath, out.filePath(expected));
    QVERIFY(!QFileInfo(run.outputPath).isSymLink());
    // Tells the new file from the planted ones: the tone lasts 2 s, the tiny.wav copies only 0.001
    // s.
    QVERIFY(MediaProbe(run.outputPath).durationSeconds() > 1.5);
    QCOMPARE(state(outside), outsideBefore);
    QStringList outAfter = state(out);
    // Drops the one entry that is meant to be new. The " -> " ends the name in each line, so only
    // a complete name matches and the rest must equal the state before.
    outAfter.removeIf(
        [&expected](const QString &entry) { return entry.startsWith(expected + " -> "); });
    QCOMPARE(outAfter, outBefore);
    // Neither the input nor ffmpeg's temporary file may remain after success.
    QCOMPARE(QDir(m_scratch->filePath("work")).entryList(QDir::Files), QStringList());
}

void TranscodeWorkerTest::failuresKeepTheInput_data()
{
    QTest::addColumn<QString>("input"); // an asset, or "garbage"
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("hideFfmpeg");
    QTest::addColumn<bool>("blockedTarget");

    QTest::newRow("ffmpeg missing") << "tone.m4a"
                                    << "mp3" << true << false;
    QTest::newRow("ffmpeg rejects the input") << "garbage"
                                              << "mp3" << false << false;
    QTest::newRow("output under 1000 bytes") << "tiny.wav"
                                             << "wav" << false << false;
    // A folder below a plain file can be made by nobody, root included.
    QTest::newRow("final file cannot be placed") << "tone.m4a"
                                                 << "mp3" << false << true;
}

void TranscodeWorkerTest::failuresKeepTheInput()
{
    QFETCH(QString, input);
    QFETCH(QString, format);
    QFETCH(bool, hideFfmpeg);
    QFETCH(bool, blockedTarget);

    const QString inputPath = m_scratch->filePath("work/download.m4a");
    if (input == "garbage") {
        QFile file(inputPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'g'));
    } else {
        // tiny.wav is stored under an .m4a name too, which does no harm because ffmpeg recognises
        // the format by its content.
        QVERIFY(QFile::copy(m_assets->filePath(input), inputPath));
    }
    // Read before the worker starts, so the comparison at the end shows that the input was kept
    // byte for byte and not merely left in place.
    const QByteArray original = [&] {
        QFile file(inputPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QString finalDirectory = m_scratch->filePath("out");
    if (blockedTarget) {
        QVERIFY(QFile(m_scratch->filePath("plain")).open(QIODevice::WriteOnly));
        finalDirectory = m_scratch->filePath("plain/sub");
    }

    const QByteArray path = qgetenv("PATH");
    // PATH belongs to the whole process, so it must be restored even when a failed check returns
    // early. Being declared before run, the guard acts after run's destructor has stopped the
    // thread.
    const auto restore = qScopeGuard([path] { qputenv("PATH", path); });
    // A start budget far beyond any slow start, so failing at once is told apart from
    // waiting it out.
    TranscodeWorker::Limits limits;
    limits.startMs = 60000;
    if (hideFfmpeg) {
        QVERIFY(QDir().mkpath(m_scratch->filePath("nothing")));
        // Points PATH at an empty folder. This has to happen before WorkerRun is made, because its
        // constructor starts the worker at once.
        qputenv("PATH", QFile::encodeName(m_scratch->filePath("nothing")));
    }

    TranscodeJob job;
    job.inputPath = inputPath;
    job.format = format;
    job.quality = "0";
    job.metadata = fullMetadata(coverUrl("/cover.jpg"));
    job.hasMetadata = true;
    job.finalDirectory = finalDirectory;
    job.limits = limits;
    auto worker = std::make_unique<TranscodeWorker>(job);
    WorkerRun run(std::move(worker));
    QVERIFY(run.waitFinished(60000));

    QCOMPARE(run.finishedCount, 1);
    QVERIFY(!run.success);
    QVERIFY(run.outputPath.isEmpty());
    QCOMPARE(run.coversAtFinish, QStringList());
    // Earlier steps may have been reported by the time of the failure, but 100 is reserved for
    // success.
    QVERIFY(!run.progress.contains(100));
    if (hideFfmpeg)
        QVERIFY2(run.elapsedMs < 10000, qPrintable(QString::number(run.elapsedMs)));
    QFile kept(inputPath);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), original);
    // The listing must hold the input and nothing else, so a half-written temporary file would
    // fail it as well.
    QCOMPARE(QDir(m_scratch->filePath("work")).entryList(QDir::Files), QStringList{"download.m4a"});
    QVERIFY(QDir(m_scratch->filePath("out")).isEmpty());
}

void TranscodeWorkerTest::cancelStopsPromptly_data()
{
    QTest::addColumn<bool>("duringCover");
    QTest::newRow("while ffmpeg runs") << false;
    QTest::newRow("while the cover downloads") << true;
}

void TranscodeWorkerTest::cancelStopsPromptly()
{
    QFETCH(bool, duringCover);
    TranscodeWorker::Limits limits;
    // Bounds the wait should cancelling not work; far beyond the wait for ffmpeg below.
    limits.runMs = 60000;

    const QString input = m_scratch->filePath("work/download.wav");
    if (duringCover)
        QVERIFY(!copyTone(input).isEmpty());
    else
        QVERIFY(MediaProbe::writeSilentWav(input, 7200)); // two hours
    const QString temp = m_scratch->filePath("work/download_temp.mp3");

    TranscodeJob job;
    job.inputPath = input;
    job.format = "mp3";
    job.quality = "0";
    job.metadata = fullMetadata(coverUrl("/hang"));
    // The address is set in both rows. Without metadata no cover is wanted, so the hanging server
    // does not hold up the start of ffmpeg.
    job.hasMetadata = duringCover;
    job.finalDirectory = m_scratch->filePath("out");
    job.limits = limits;
    auto worker = std::make_unique<TranscodeWorker>(job);
    WorkerRun run(std::move(worker));
    // Cancels only once the phase in question has surely begun: the server has seen the request,
    // or ffmpeg has written its first bytes. Cancelling earlier would test a worker that had not
    // got there yet.
    if (duringCover)
        QVERIFY(QTest::qWaitFor([this] { return m_server->requestCount("/hang") > 0; }, 30000));
    else
        QVERIFY(QTest::qWaitFor([&temp] { return QFileInfo(temp).size() > 0; }, 30000));

    QElapsedTimer clock;
    clock.start();
    // A direct call from the test's thread. A queued one would be delivered only after process()
    // had returned, as process() keeps the worker's thread busy until then.
    run->requestCancel();
    QVERIFY(run.waitFinished(20000));
    // Noticed within a poll or so; far below the cover's 30 s, the run limit and the two
    // hours the conversion would take.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(run.finishedCount, 1);
    QVERIFY(!run.success);
    QCOMPARE(run.coversAtFinish, QStringList());
    // Beyond being stopped, ffmpeg must have been waited for, or a zombie would still be counted.
    QCOMPARE(ffmpegChildren(), 0);
    QVERIFY(!QFileInfo::exists(temp));
    // Cancelling is treated like a failure: the input stays, and the partial output is removed
    // instead of being placed in "out".
    QVERIFY(QFileInfo::exists(input));
    QVERIFY(QDir(m_scratch->filePath("out")).isEmpty());
}

SONORIFT_TEST_GUILESS_MAIN(TranscodeWorkerTest)

#include "tst_transcodeworker.moc"
