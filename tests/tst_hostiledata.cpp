/*
 * Feeds extreme and malformed input to the file naming, the catalogue parser, the cover download
 * and the tool output reader, and checks that a token and a signing key never reach the log. The
 * _data functions supply rows, and the test of the same name runs once for each row. Tests that
 * convert audio call workerFor, which builds a fresh scratch folder and a job in it, then convert,
 * which runs that job on its own thread and returns the outcome. HTTP answers come from a local
 * TestHttpServer, reached through a cover URL or through environment variables that must be unset
 * again. The tone file is made once and shared, while the scratch folder and the message handler
 * are reset after each row.
 */
#include "app/mainwindow.h"
#include "catalog/applemusicparser.h"
#include "pipeline/processrunner.h"
#include "pipeline/transcodeworker.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"
#include "updater/ytdlpupdater.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using Response = TestHttpServer::Response;

namespace {

// Every file and folder below root, relative to it.
QStringList tree(const QString &root)
{
    QStringList entries;
    // Hidden and System make dot files, broken links and special files count too, so a leftover of
    // that kind also shows up in a comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order. Unsorted, two listings of the same folder could differ, and
    // the literal list in hostileTitles would not match reliably.
    entries.sort();
    return entries;
}

// What a run reported. When finished is still false the wait timed out and the other two fields
// hold only their defaults, so callers check it first.
struct Conversion
{
    bool finished = false;
    bool success = false;
    QString outputPath;
};

// Runs a worker on a thread of its own, the way a job does.
Conversion convert(std::unique_ptr<TranscodeWorker> worker, int timeoutMs)
{
    Conversion result;
    QThread thread;
    // Lives in the calling thread, so a finished signal emitted on the worker's thread is queued
    // and the lambda runs here. That keeps result free of concurrent writes, but delivery needs
    // the event loop that qWaitFor spins.
    QObject receiver;
    // Must come before the thread starts: process() then runs on the new thread, because started
    // is delivered in the thread the worker belongs to.
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker.get(), &TranscodeWorker::process);
    QObject::connect(worker.get(), &TranscodeWorker::finished, &receiver,
                     [&result](bool ok, const QString &path) {
                         result.finished = true;
                         result.success = ok;
                         result.outputPath = path;
                     });
    thread.start();
    (void)QTest::qWaitFor([&result] { return result.finished; }, timeoutMs);
    // After a time-out process() may still be running, and quit() takes effect only once control
    // is back in that thread's event loop. Asking for the cancel first lets the job return early,
    // so that wait() does not have to sit through the rest of it.
    worker->requestCancel();
    thread.quit();
    thread.wait();
    // Delivers a finished signal that was queued after the wait gave up, while result and receiver
    // still exist. The worker itself is destroyed only after its thread has ended.
    QCoreApplication::processEvents();
    return result;
}

// Guards logLines, since Qt calls a message handler on whichever thread logs.
QMutex logMutex;
QStringList logLines;

// Keeps the bare text and passes nothing on, so messages are not printed while this handler is
// installed.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&logMutex);
    logLines << message;
}

} // namespace

// Qt Test finds the private slots by itself: initTestCase runs once before everything, cleanup
// after each row of each test, also when the row failed.
class HostileDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void hostileTitles_data();
    void hostileTitles();
    void hostileCatalogueAnswers_data();
    void hostileCatalogueAnswers();
    void hostileCovers_data();
    void hostileCovers();
    void hostileToolOutput_data();
    void hostileToolOutput();
    void secretsStayOutOfTheLog();

private:
    // Replaces m_scratch and returns a worker for a job inside it, or null when a folder or the
    // input copy could not be made. Callers check for null before converting.
    std::unique_ptr<TranscodeWorker> workerFor(const QString &title, const QString &coverUrl,
                                               const TranscodeWorker::Limits &limits = {});

    // Folder of the current run. It has to outlive the worker and the checks on the output,
    // because destroying it deletes its contents.
    std::unique_ptr<QTemporaryDir> m_scratch;
    // Half a second of audio, copied for each run because a conversion leaves no input file
    // behind.
    QString m_tone;
};

void HostileDataTest::initTestCase()
{
    // A temp folder below the test home keeps other programs' temporaries out of the before and
    // after listings. On Unix QDir::tempPath() follows TMPDIR, and the comparison confirms that
    // the redirection took hold.
    const QString tmp = QString::fromUtf8(TestEnvironment::home()) + "/tmp";
    QVERIFY(QDir().mkpath(tmp));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    QCOMPARE(QDir::tempPath(), tmp);
    QVERIFY2(!QStandardPaths::findExecutable("ffmpeg").isEmpty(), "ffmpeg is required");
    // The tone lives outside the temp folder, so that folder holds only what a run leaves.
    m_tone = QString::fromUtf8(TestEnvironment::home()) + "/tone.wav";
    QVERIFY(MediaProbe::makeTone(m_tone, 0.5));
}

void HostileDataTest::cleanup()
{
    // A failed check returns from the test at once, so secretsStayOutOfTheLog may not reach its
    // own reset. Restoring the handler here keeps captureLog from swallowing the messages of later
    // tests.
    qInstallMessageHandler(nullptr);
    m_scratch.reset();
}

std::unique_ptr<TranscodeWorker> HostileDataTest::workerFor(const QString &title,
                                                            const QString &coverUrl,
                                                            const TranscodeWorker::Limits &limits)
{
    // Created beside the temp folder and not in it, so that the run's own files do not disturb the
    // temp listing taken before this call.
    m_scratch =
        std::make_unique<QTemporaryDir>(QString::fromUtf8(TestEnvironment::home()) + "/run-XXXXXX");
    if (!m_scratch->isValid() || !QDir().mkpath(m_scratch->filePath("work")) ||
        !QDir().mkpath(m_scratch->filePath("out")) ||
        !QFile::copy(m_tone, m_scratch->filePath("work/input.wav")))
        return nullptr;
    TranscodeJob job;
    job.inputPath = m_scratch->filePath("work/input.wav");
    job.format = "mp3";
    job.quality = "6";
    job.metadata.title = title;
    // One string fills title, artist and album, so the text is hostile whichever of them the file
    // name is built from.
    job.metadata.artist = title;
    job.metadata.album = title;
    job.metadata.coverUrl = coverUrl;
    job.hasMetadata = true;
    job.finalDirectory = m_scratch->filePath("out");
    job.limits = limits;
    return std::make_unique<TranscodeWorker>(job);
}

void HostileDataTest::hostileTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("slash") << "/";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("single dot") << ".";
    // Joined unchanged to run-XXXXXX/out, this climbs two levels and lands directly in the test
    // home, where the homeBefore listing would reveal it.
    QTest::newRow("escape") << "../../escape";
    QTest::newRow("backslash") << "a\\b";
    // The NUL is added as a QChar because a C string ends at its first NUL: written as one
    // literal, the title would shrink to "a".
    QTest::newRow("embedded NUL") << QString("a") + QChar(0) + "b";
    QTest::newRow("only NUL") << QString(QChar(0));
    QTest::newRow("tab newline return") << "a\tb\nc\rd";
    // The literal is split because a hex escape takes every hex digit that follows. Unsplit, \x01
    // followed by b would be read as the single character 0x1b. The DEL row is split for the same
    // reason.
    QTest::newRow("x01 x1f") << "a\x01"
                                "b\x1f"
                                "c";
    QTest::newRow("DEL") << "a\x7f"
                            "b";
    QTest::newRow("leading dash") << "-i evil";
    QTest::newRow("only dashes") << "--";
    QTest::newRow("1000 ascii") << QString(1000, 'a');
    // 1000 characters make 2000 bytes in UTF-8, and 3000 in the next row. Cutting to 255
    // characters instead of 255 bytes would still leave 510 or 765 bytes, too long for a file
    // name.
    QTest::newRow("1000 two-byte") << QString(1000, QChar(0x00e9));
    QTest::newRow("1000 three-byte") << QString(1000, QChar(0x4e2d));
    QTest::newRow("200 units of emoji") << QString("😀").repeated(100);
    // Each emoji takes two UTF-16 units. After 199 letters the first pair fills units 200 and 201,
    // so a cut after 200 units would leave half a character.
    QTest::newRow("emoji across the cut") << QString(199, 'a') + QString("😀").repeated(5);
    // U+202E makes the text after it display backwards, so the name would look like abcexe.mp3
    // while really ending in .exe.
    QTest::newRow("right-to-left override") << QString("abc") + QChar(0x202e) + "3pm.exe";
    QTest::newRow("emoji") << "🎵 Song 🎶";
    // Device names on Windows, reserved there whatever the case and even with an extension, hence
    // con.txt below.
    QTest::newRow("CON") << "CON";
    QTest::newRow("NUL") << "NUL";
    QTest::newRow("COM1") << "COM1";
    QTest::newRow("con.txt") << "con.txt";
}

void HostileDataTest::hostileTitles()
{
    QFETCH(QString, title);
    const QString home = QString::fromUtf8(TestEnvironment::home());
    const QStringList tempBefore = tree(QDir::tempPath());
    auto worker = workerFor(title, QString());
    QVERIFY(worker);
    const QString out = QDir(m_scratch->filePath("out")).absolutePath();
    // Listed after workerFor, so the run folder is already included and only something the
    // conversion adds makes a difference. Just the top level is read, without hidden entries.
    const QStringList homeBefore = QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Conversion run = convert(std::move(worker), 60000);
    QVERIFY(run.finished);
    // A difficult title has to be turned into a usable name; refusing the job would fail here.
    QVERIFY(run.success);
    const QFileInfo info(run.outputPath);
    QCOMPARE(info.absolutePath(), out);
    QVERIFY(info.isFile());
    QVERIFY(info.size() > 0);
    QFile file(run.outputPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Common Linux file systems limit a name to 255 bytes, not characters, so the UTF-8 form is
    // measured.
    QVERIFY(info.fileName().toUtf8().size() <= 255);
    QVERIFY(!info.fileName().contains(QChar(0)));
    // The exact contents after a run: one output file and an empty work folder, so the job has
    // removed its input and left no partial file. The literal list is in the order tree sorts to.
    QCOMPARE(tree(m_scratch->path()), (QStringList{"out", "out/" + info.fileName(), "work"}));
    QCOMPARE(tree(QDir::tempPath()), tempBefore);
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), homeBefore);
}

// maxTracks is an upper bound, not an expected count. It is 0 where the answer must yield nothing,
// and 1 where a track with odd fields may be either kept or dropped.
void HostileDataTest::hostileCatalogueAnswers_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<Response>("answer");
    QTest::addColumn<int>("maxTracks");

    const QString song = "https://music.apple.com/us/song/x/1";
    const QString album = "https://music.apple.com/us/album/x/2";
    const QString playlist = "https://music.apple.com/us/playlist/x/pl.3";
    // 50 << 20 is 52,428,800 bytes, below the 64 MiB that the last rows exceed, so this row is
    // valid JSON that has to be read through and not refused for its size.
    QTest::newRow("50 MB padding")
        << song << Response::json("{\"data\": [], \"pad\": \"" + QByteArray(50 << 20, 'x') + "\"}")
        << 0;
    QTest::newRow("50 MB garbage") << album << Response::json(QByteArray(50 << 20, '{')) << 0;
    // Nesting this deep, never closed, would exhaust the stack of a reader that recurses once per
    // level without a limit.
    QTest::newRow("100 000 brackets") << song << Response::json(QByteArray(100000, '[')) << 0;
    QTest::newRow("100 000 objects")
        << album << Response::json(QByteArray("{\"a\":").repeated(100000)) << 0;
    QTest::newRow("data a string") << song << Response::json("{\"data\": \"oops\"}") << 0;
    QTest::newRow("data an object") << album << Response::json("{\"data\": {\"a\": 1}}") << 0;
    QTest::newRow("data of scalars")
        << playlist << Response::json("{\"data\": [null, 5, \"x\", [], true]}") << 0;
    QTest::newRow("attributes an array")
        << song << Response::json("{\"data\": [{\"attributes\": [1, 2]}]}") << 0;
    QTest::newRow("name an object")
        << song
        << Response::json("{\"data\": [{\"attributes\": {\"name\": {\"a\": 1}, "
                          "\"artistName\": [1], \"artwork\": \"x\"}}]}")
        << 1;
    QTest::newRow("album relationships wrong")
        << album
        << Response::json("{\"data\": [{\"attributes\": {\"name\": 5}, "
                          "\"relationships\": {\"tracks\": {\"data\": \"no\", \"next\": 7}}}]}")
        << 1;
    QTest::newRow("playlist next not a string")
        << playlist
        << Response::json("{\"data\": [{\"attributes\": {\"name\": \"A\"}}], \"next\": [1]}") << 1;
    // 1e300 fits no integer type, and converting such a double without a range check is undefined
    // behaviour in C++.
    QTest::newRow("huge duration")
        << song
        << Response::json(
               "{\"data\": [{\"attributes\": {\"name\": \"A\", \"durationInMillis\": 1e300}}]}")
        << 1;
    QTest::newRow("negative duration")
        << song
        << Response::json(
               "{\"data\": [{\"attributes\": {\"name\": \"A\", \"durationInMillis\": -5000}}]}")
        << 1;
    QTest::newRow("string duration")
        << song
        << Response::json(
               "{\"data\": [{\"attributes\": {\"name\": \"A\", \"durationInMillis\": \"abc\", "
               "\"previews\": \"x\", \"artwork\": {\"url\": 5}}}]}")
        << 1;
    // 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence that the bracket does not
    // complete. The bound of 0 means the title may not be repaired and used.
    QTest::newRow("invalid UTF-8 in a title")
        << song << Response::json("{\"data\": [{\"attributes\": {\"name\": \"A\xff\xc3(\"}}]}")
        << 0;
    // The three bytes encode the surrogate U+D800, which UTF-8 forbids. They sit in a key that is
    // not needed, yet the whole answer has to be refused.
    QTest::newRow("invalid UTF-8 in an unread key")
        << song
        << Response::json("{\"data\": [{\"attributes\": {\"name\": \"A\"}}], \"\xed\xa0\x80\": 1}")
        << 0;
    // One mark precedes the document and one starts the title. The literal is split before the A,
    // which would otherwise be read as part of the hex escape.
    QTest::newRow("byte order marks")
        << song
        << Response::json("\xef\xbb\xbf{\"data\": [{\"attributes\": {\"name\": \"\xef\xbb\xbf"
                          "A\"}}]}")
        << 1;
    QTest::newRow("control characters in a title")
        << playlist << Response::json("{\"data\": [{\"attributes\": {\"name\": \"a\x01\x1f\"}}]}")
        << 1;
    // A reader that keeps the last of two equal keys sees only the string. The bound of 0 rules
    // out using the earlier, well-formed list.
    QTest::newRow("data given twice, the last a string")
        << song
        << Response::json("{\"data\": [{\"attributes\": {\"name\": \"A\"}}], \"data\": \"x\"}")
        << 0;
    // The escaped key decodes to "attributes", so comparing raw bytes would miss it. The name is
    // half of a surrogate pair, which is no character by itself.
    QTest::newRow("escaped keys and lone surrogates")
        << song << Response::json("{\"data\": [{\"\\u0061ttributes\": {\"name\": \"\\ud800\"}}]}")
        << 1;
    QTest::newRow("deep nesting in an unread key")
        << song
        << Response::json("{\"data\": [{\"attributes\": {\"name\": \"A\"}}], \"x\": " +
                          QByteArray(500, '[') + QByteArray(500, ']') + "}")
        << 1;
    // 1 << 20 repeats of four bytes give 4 MiB. The closing 1 avoids a trailing comma, so the
    // array stays valid.
    QTest::newRow("a million numbers to check")
        << song
        << Response::json("{\"data\": [{\"attributes\": {\"name\": \"A\"}}], \"x\": [" +
                          QByteArray("1.5,").repeated(1 << 20) + "1]}")
        << 1;
    // The header promises 5000 bytes while the body has fewer than 50, so the transfer ends short.
    // The truncated document below adds no such header: there only the JSON is incomplete.
    Response cut = Response::json("{\"data\": [{\"attributes\": {\"name\": \"A\"");
    cut.headers << qMakePair(QByteArray("Content-Length"), QByteArray("5000"));
    QTest::newRow("cut-off transfer") << song << cut << 0;
    QTest::newRow("truncated document")
        << song << Response::json("{\"data\": [{\"attributes\": {\"name\": \"A") << 0;
    QTest::newRow("not JSON") << album << Response::text("<html>oops</html>") << 0;
    // A usable song, made past 64 MiB by trailing spaces: refused for its size alone.
    Response huge = Response::json("{\"data\": [{\"attributes\": {\"name\": \"A\"}}]}");
    // 65 << 20 is 68,157,440 bytes, just over the limit of 67,108,864.
    huge.paddingBytes = qint64(65) << 20;
    QTest::newRow("over 64 MiB, announced") << song << huge << 0;
    // Without an announced length the size shows only while data arrives, so a check of the header
    // alone would not catch it. The row above keeps its own copy of the response and is not
    // changed by this.
    huge.announceLength = false;
    QTest::newRow("over 64 MiB, unannounced") << song << huge << 0;
}

void HostileDataTest::hostileCatalogueAnswers()
{
    QFETCH(QString, link);
    QFETCH(Response, answer);
    QFETCH(int, maxTracks);
    TestHttpServer server;
    QVERIFY(server.listen());
    // Answers every path alike, so the rows need not know which requests the parser makes for a
    // song, an album or a playlist.
    server.setFallbackHandler([answer](const TestHttpServer::Request &) { return answer; });
    qputenv("SONORIFT_API_ORIGIN", server.url(QString()).toString().toUtf8());
    // Every answer arrives, 50 MB ones too, so the attempts keep their long time-out;
    // only the pause between them is cut.
    AppleMusicParser::Timing timing;
    timing.retryPauseMs = 10;
    AppleMusicParser parser(timing, nullptr);
    parser.setToken("hostile-token");

    const QList<TrackInfo> tracks = parser.parseUrl(link);
    // Unset before the checks, because a failing one returns at once and would leave the variable
    // set for the next test.
    qunsetenv("SONORIFT_API_ORIGIN");
    // One request, retried at most to the limit: nothing in an answer leads elsewhere.
    QVERIFY(server.requestCount() >= 1);
    QVERIFY2(server.requestCount() <= AppleMusicParser::kMaxAttempts,
             qPrintable(QString::number(server.requestCount())));
    // An empty list would also come from a parser that never asked. The request count above rules
    // that out.
    QVERIFY2(tracks.size() <= maxTracks, qPrintable(QString::number(tracks.size())));
}

// No column for an expected result: whatever the cover is, the conversion must succeed with a
// playable file.
void HostileDataTest::hostileCovers_data()
{
    QTest::addColumn<Response>("cover");
    QTest::newRow("HTML as a JPEG")
        << Response::bytes("<html><body>Not found</body></html>", "image/jpeg");
    QTest::newRow("HTML page") << Response::text("<!DOCTYPE html><html></html>");
    QTest::newRow("100 MB of zeros") << Response::bytes(QByteArray(100 << 20, '\0'), "image/jpeg");
    // The first four bytes are those of a real JPEG, so a check of the signature alone accepts
    // this cover and the fault appears only on decoding.
    QTest::newRow("JPEG magic then garbage")
        << Response::bytes(QByteArray("\xff\xd8\xff\xe0") + QByteArray(1 << 20, 'z'), "image/jpeg");
    Response cut = Response::bytes(QByteArray("\xff\xd8\xff\xe0"), "image/jpeg");
    cut.headers << qMakePair(QByteArray("Content-Length"), QByteArray("100000"));
    QTest::newRow("cut-off transfer") << cut;
}

void HostileDataTest::hostileCovers()
{
    QFETCH(Response, cover);
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/cover.jpg", cover);
    // 100 MB take seconds to arrive even on an idle machine; the cover must come in full.
    TranscodeWorker::Limits limits;
    limits.coverMs = 120000;
    const QStringList tempBefore = tree(QDir::tempPath());
    auto worker = workerFor("Cover test", server.url("/cover.jpg").toString(), limits);
    QVERIFY(worker);

    // Longer than the 120 seconds the cover may take, so the job's own limit is reached before
    // this wait gives up.
    const Conversion run = convert(std::move(worker), 180000);
    QVERIFY(run.finished);
    QVERIFY(run.success);
    QCOMPARE(QFileInfo(run.outputPath).absolutePath(),
             QDir(m_scratch->filePath("out")).absolutePath());
    QVERIFY(MediaProbe(run.outputPath).isValid());
    // Exactly one request shows that the cover was really asked for, and that a bad one is not
    // fetched again.
    QCOMPARE(server.requestCount("/cover.jpg"), 1);
    QCOMPARE(tree(QDir::tempPath()), tempBefore); // the cover temporary is gone
}

// A percent of -1 stands for no progress found and an empty path for no path found. Download
// progress is scaled by 0.7: 50.0% gives 35 and 20.0% gives 14.
void HostileDataTest::hostileToolOutput_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("path"); // "<prefix>*<length>" when the path is long

    const QString mega(1 << 20, 'x');
    QTest::newRow("1 MB without newline") << mega << -1 << "";
    QTest::newRow("1 MB digits") << "[download] " + QString(1 << 20, '9') + "%\n" << -1 << "";
    QTest::newRow("1 MB of spaces before 50%")
        << "[download]" + QString(1 << 20, ' ') + "50.0% of 1MiB\n"
        << 35 << "";
    QTest::newRow("1 MB line before progress") << mega + "\n[download]  20.0% of 1MiB\n"
                                               << 14 << "";
    // The expected length is 3 for "/m/" plus 1,048,576, so the line break must not be part of the
    // path.
    QTest::newRow("1 MB path") << "__FINAL_FILE__:/m/" + mega + "\n"
                               << -1 << "/m/x*" + QString::number(3 + mega.size());
    // The first marker introduces the path, and the other 69,999, at 15 characters each, are the
    // path itself: 1,049,985 characters. No line break follows, so the end of the chunk ends the
    // path.
    QTest::newRow("1 MB of markers") << QString("__FINAL_FILE__:").repeated(70000) << -1
                                     << "__FINAL_FILE__:*" + QString::number(15 * 69999);
    QTest::newRow("invalid UTF-8 progress")
        << QString::fromLocal8Bit("\xff\xfe\xc3[download]  50.0% of \x80MiB\n") << 35 << "";
    // The expected path is decoded by the same call as the input, so the row does not depend on
    // how the locale replaces broken bytes.
    QTest::newRow("invalid UTF-8 path")
        << QString::fromLocal8Bit("__FINAL_FILE__:/m/\xff\xc3(.mp3\n") << -1
        << QString::fromLocal8Bit("/m/\xff\xc3(.mp3");
    QTest::newRow("lone surrogate") << QString("[download] ") + QChar(0xd800) + "12%" << -1 << "";
}

void HostileDataTest::hostileToolOutput()
{
    QFETCH(QString, chunk);
    QFETCH(int, percent);
    QFETCH(QString, path);
    QCOMPARE(ProcessRunner::progressFromChunk(chunk), percent);
    const QString found = ProcessRunner::finalPathFromChunk(chunk);
    // A star marks the short form for long paths: what stands before it is the required start, the
    // number after it the required length. This keeps megabytes out of the table and the failure
    // messages.
    const qsizetype star = path.lastIndexOf('*');
    if (star < 0) {
        QCOMPARE(found, path);
        return;
    }
    QVERIFY(found.startsWith(path.left(star)));
    QCOMPARE(found.size(), path.mid(star + 1).toLongLong());
}

void HostileDataTest::secretsStayOutOfTheLog()
{
    const QByteArray token = "SECRET-TOKEN-123";
    const QByteArray key = "SECRET-KEY-456";
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/api/apple_token.php", Response::json("{\"token\": \"" + token + "\"}"));
    server.setRoute("/v1/catalog/us/songs/7",
                    Response::json("{\"data\": [{\"attributes\": {\"name\": \"Seven\", "
                                   "\"artistName\": \"Ivy\"}}]}"));
    // A version far in the future offers an update, and its download answers 404, so the failure
    // path gets to log as well.
    server.setRoute("/api/ytdlp_check.php",
                    Response::json("{\"version\": \"2099.01.01\", \"md5\": \"00\", "
                                   "\"download_url\": \"" +
                                   server.url("/pkg/yt-dlp").toString().toUtf8() + "\"}"));
    server.setRoute("/pkg/yt-dlp", Response::withStatus(404));
    qputenv("SONORIFT_TOKEN_ENDPOINT_URL", server.url("/api/apple_token.php").toString().toUtf8());
    qputenv("SONORIFT_REQUEST_SIGNING_KEY", key);
    qputenv("SONORIFT_API_ORIGIN", server.url(QString()).toString().toUtf8());
    // Runs on every way out, including a failed check. Unsetting a variable that was not set yet
    // does no harm.
    const auto restore = qScopeGuard([] {
        qunsetenv("SONORIFT_TOKEN_ENDPOINT_URL");
        qunsetenv("SONORIFT_REQUEST_SIGNING_KEY");
        qunsetenv("SONORIFT_API_ORIGIN");
        qunsetenv("SONORIFT_UPDATE_CHECK_URL");
    });
    {
        // The lock is confined to this block. Were it still held once the handler is installed, a
        // message logged on this thread would deadlock in captureLog, as QMutex is not recursive.
        QMutexLocker locker(&logMutex);
        logLines.clear();
    }
    qInstallMessageHandler(captureLog);

    // Only the pause is cut: every answer comes, so the waits for them stay long.
    YtDlpUpdater::Timing timing;
    timing.retryPauseMs = 100;
    MainWindowTimings timings;
    timings.updates = timing;
    {
        // The inner scope destroys the window and the updater before the handler is removed, so
        // anything they log while closing is captured too.
        MainWindow window(timings);
        QTRY_COMPARE_WITH_TIMEOUT(window.catalogToken(), QString::fromUtf8(token), 30000);

        qputenv("SONORIFT_UPDATE_CHECK_URL",
                server.url("/api/ytdlp_check.php").toString().toUtf8());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        YtDlpUpdater updater(timing, nullptr);
        // Any of the three outcomes will do: the test needs the exchange to be over, not to
        // succeed.
        bool ended = false;
        connect(&updater, &YtDlpUpdater::upToDate, this, [&ended] { ended = true; });
        connect(&updater, &YtDlpUpdater::updateFinished, this, [&ended] { ended = true; });
        connect(&updater, &YtDlpUpdater::updateFailed, this, [&ended] { ended = true; });
        updater.checkForUpdates(dir.filePath("user/yt-dlp"), dir.filePath("app/yt-dlp"));
        QVERIFY(QTest::qWaitFor([&ended] { return ended; }, 60000));

        const QList<TrackInfo> tracks =
            window.catalogParser()->parseUrl("https://music.apple.com/us/song/seven/7");
        QCOMPARE(tracks.size(), 1);
    }
    qInstallMessageHandler(nullptr);

    // Shows that the secrets were really in use: the token travels in the catalogue request and
    // the token and update requests carry a signature. Without this, their absence from the log
    // would prove nothing.
    int checks = 0;
    for (const TestHttpServer::Request &request : server.requests()) {
        if (request.path == "/v1/catalog/us/songs/7")
            QCOMPARE(request.header("Authorization"), "Bearer " + token);
        if (request.path == "/api/ytdlp_check.php" || request.path == "/api/apple_token.php") {
            ++checks;
            QVERIFY2(request.query.hasQueryItem("sig"), qPrintable(request.url.toString()));
        }
    }
    QCOMPARE(server.requestCount("/v1/catalog/us/songs/7"), 1);
    QVERIFY(server.requestCount("/api/ytdlp_check.php") >= 1);
    // Confirms that the loop met every request to the two signed addresses.
    QCOMPARE(checks, server.requestCount("/api/ytdlp_check.php") +
                         server.requestCount("/api/apple_token.php"));

    QMutexLocker locker(&logMutex);
    // An empty capture would pass the search below without having tested anything.
    QVERIFY(!logLines.isEmpty());
    for (const QString &line : std::as_const(logLines)) {
        QVERIFY2(!line.contains(QString::fromUtf8(token)), qPrintable(line));
        QVERIFY2(!line.contains(QString::fromUtf8(key)), qPrintable(line));
    }
}

SONORIFT_TEST_MAIN(HostileDataTest)
#include "tst_hostiledata.moc"
