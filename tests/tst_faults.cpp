// A batch meeting faults: an unusable, vanishing or full output folder, links planted under
// a track's name, tools killed mid-run, a catalogue that drops connections and the window
// closed at every stage.
#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "lists/trackitemwidget.h"
#include "pipeline/downloadqueue.h"
#include "pipeline/processrunner.h"
#include "tests/support/childprocesses.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/modalanswerer.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

#include <signal.h>
#include <unistd.h>

using Response = TestHttpServer::Response;

namespace {

// The region and the trailing number reappear in the routes that init() serves, so 100 pairs with
// /v1/catalog/us/albums/100 and 200 with /v1/catalog/us/songs/200. Change a link and its route
// together.
const QString kAlbum = QStringLiteral("https://music.apple.com/us/album/night-drive/100");
const QString kSong = QStringLiteral("https://music.apple.com/us/song/solo/200");

// Numbers the tracks from 1 and puts a comma before all but the first, so 2 yields "Track
// 1","Track 2" and 0 yields an empty but still valid array. The braces closing the album are in
// the last literal.
QByteArray albumAnswer(int tracks)
{
    QByteArray songs;
    for (int i = 1; i <= tracks; ++i) {
        if (i > 1)
            songs += ',';
        songs += "{\"attributes\": {\"name\": \"Track " + QByteArray::number(i) +
                 "\", \"artistName\": \"The Lanterns\", \"durationInMillis\": 200000}}";
    }
    return "{\"data\": [{\"attributes\": {\"name\": \"Night Drive\", \"artistName\": \"The "
           "Lanterns\"}, \"relationships\": {\"tracks\": {\"data\": [" +
           songs + "]}}}]}";
}

// The name "Solo" is where the tests get the file names they look for, such as Solo.mp3, Solo
// (1).mp3 and Solo.wav.
const QByteArray kSongAnswer = "{\"data\": [{\"attributes\": {\"name\": \"Solo\", \"artistName\": "
                               "\"Ivy\", \"albumName\": \"Singles\", \"durationInMillis\": "
                               "61000}}]}";

// A short write counts as failure, as does a file that cannot be opened. The file is closed on
// return, so another process can read the content as soon as the caller goes on.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

} // namespace

// Data rows run between init() and cleanup(), which build and tear down a catalogue server and a
// main window. What rows still share is the scratch folder and the process environment, so init()
// has to reset the latter. A typical row arranges its fault, starts a batch, waits until no
// download is active and then checks the outcome, the number of yt-dlp runs and the files left on
// disk.
class FaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void outputFolderFaults_data();
    void outputFolderFaults();
    void toolKilled_data();
    void toolKilled();
    void ffmpegKilled_data();
    void ffmpegKilled();
    void catalogueDrops_data();
    void catalogueDrops();
    void windowClosed_data();
    void windowClosed();

private:
    void startBatch(const QString &links);
    int runCount() const;
    // Every finished file is whole and no private work folder is left behind.
    void verifyOutputClean(const QString &folder) const;
    // Where the single job of the batch ended, checked against its row while it stays.
    QString endedStatus() const;

    // Declared first and therefore destroyed last, after the window that may still be using files
    // in it.
    QTemporaryDir m_scratch;
    QString m_audio;
    QString m_output;
    QString m_logPath;
    // Mount point that cleanup() has to unmount; empty when the row mounted nothing.
    QString m_mounted;
    // One entry per trackFinished signal since init(), so a job reported twice shows up as two
    // entries.
    QStringList m_outcomes;
    TestHttpServer *m_server = nullptr;
    // Rebuilt for each row. windowClosed() resets it early, which leaves cleanup() a harmless
    // reset of an empty pointer.
    std::unique_ptr<MainWindow> m_window;
};

void FaultsTest::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_audio = m_scratch.filePath("tone.mp3");
    QVERIFY(MediaProbe::makeTone(m_audio, 1.0));
    // Has to precede the first init(), because the window it builds already runs yt-dlp to ask for
    // its version.
    QVERIFY(StandInTools::installYtDlp());
}

void FaultsTest::init()
{
    // Counts rows across all tests, giving each its own out1 and runs1.log, then out2 and
    // runs2.log, so leftovers of one row cannot satisfy the checks of the next. The output folder
    // is only named here, not created.
    static int run = 0;
    ++run;
    m_output = m_scratch.filePath(QStringLiteral("out%1").arg(run));
    m_logPath = m_scratch.filePath(QStringLiteral("runs%1.log").arg(run));
    // The environment belongs to the whole process and outlives a row. Values that rows overwrite
    // are set again here, and the optional ones are removed, or a hanging mode would leak into the
    // next row.
    qputenv("STANDIN_AUDIO", m_audio.toUtf8());
    qputenv("STANDIN_LOG", m_logPath.toUtf8());
    qputenv("STANDIN_DELAY", "0.1");
    qunsetenv("STANDIN_MODE");
    qunsetenv("STANDIN_MODE_FILE");
    qunsetenv("STANDIN_PIDFILE");
    m_outcomes.clear();

    // The order matters: the server listens before its URLs are read, and both URLs are in the
    // environment before the window is built, since the window fetches its token without being
    // asked.
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    m_server->setRoute("/api/apple_token.php", Response::json("{\"token\": \"faults-token\"}"));
    m_server->setRoute("/v1/catalog/us/albums/100", Response::json(albumAnswer(3)));
    m_server->setRoute("/v1/catalog/us/songs/200", Response::json(kSongAnswer));
    qputenv("SONORIFT_TOKEN_ENDPOINT_URL",
            m_server->url("/api/apple_token.php").toString().toUtf8());
    qputenv("SONORIFT_API_ORIGIN", m_server->url(QString()).toString().toUtf8());

    // Restarts after 20, 40, 80 ms instead of 1, 2, 4 s.
    MainWindowTimings timings;
    timings.downloads.retryBaseDelayMs = 20;
    m_window = std::make_unique<MainWindow>(timings);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->catalogToken().isEmpty(), 20000);
    // The window asks the installed yt-dlp its version at start; once that has ended, every
    // yt-dlp process is a download.
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcesses::descendants("yt-dlp").isEmpty(), 30000);
    // Rows that move m_output elsewhere must set this field again before they start the batch.
    m_window->form()->editSavePath->setText(m_output);
    // How each job of the batch ended, as the queue tells it (its row goes with the batch).
    connect(m_window->downloadQueue(), &DownloadQueue::trackFinished, this,
            [this](int, ProcessRunner::Outcome outcome, const QString &reason) {
                m_outcomes << (ProcessRunner::succeeded(outcome)
                                   ? QStringLiteral("Download completed")
                                   : reason);
            });
}

void FaultsTest::cleanup()
{
    // The window goes first, while the server it talks to still exists. Unmounting comes last,
    // after all child processes have ended, because a file system that is still in use refuses to
    // be unmounted.
    m_window.reset();
    delete m_server;
    m_server = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcesses::descendants().isEmpty(), 30000);
    if (!m_mounted.isEmpty()) {
        QCOMPARE(QProcess::execute("umount", {m_mounted}), 0);
        m_mounted.clear();
    }
}

// Returns once the click handler has returned. A QVERIFY that fails in here by default leaves only
// this helper, and the calling test carries on with its next line.
void FaultsTest::startBatch(const QString &links)
{
    m_window->form()->editLinkInput->setPlainText(links);
    // Prepared before the click, because the modal dialog runs inside onStartDownloadClicked() and
    // nothing after that call would get a chance to answer it.
    ModalAnswerer answerer;
    answerer.acceptDialog(); // the format dialog: MP3, best quality
    m_window->onStartDownloadClicked();
    QVERIFY(answerer.allAnswered());
}

int FaultsTest::runCount() const
{
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    int runs = 0;
    for (const QByteArray &line : log.readAll().split('\n'))
        runs += line.split(' ').size() > 1 && !line.contains(" END ");
    return runs;
}

// Looks at the top level only, and a folder that does not exist passes because its listing is
// empty. Hidden entries are requested because the work folders' names begin with a dot.
void FaultsTest::verifyOutputClean(const QString &folder) const
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        QVERIFY2(!entry.fileName().startsWith(".sonorift-"), qPrintable(entry.filePath()));
        if (entry.suffix() == "mp3" && !entry.isSymLink()) // a planted link is not a track
            QVERIFY2(MediaProbe(entry.filePath()).isValid(), qPrintable(entry.filePath()));
    }
}

// With anything but exactly one outcome, or a row that disagrees, it returns a description instead
// of a status. Two outcomes give "outcomes: A | B", which fails the caller's comparison and shows
// the cause in the message.
QString FaultsTest::endedStatus() const
{
    if (m_outcomes.size() != 1)
        return QStringLiteral("outcomes: ") + m_outcomes.join(QStringLiteral(" | "));
    const QList<TrackItemWidget *> rows = m_window->convertingRows();
    if (!rows.isEmpty() && rows.first()->status() != m_outcomes.first())
        return QStringLiteral("row shows: ") + rows.first()->status();
    return m_outcomes.first();
}

void FaultsTest::outputFolderFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected"); // a prefix of the final status
    QTest::newRow("below a regular file") << "file"
                                          << "Cannot write to the output folder";
    QTest::newRow("removed mid-run") << "removed"
                                     << "Download completed";
    // The work folder's lock cannot be written: the job stops at once and says why.
    QTest::newRow("full file system") << "full"
                                      << "Cannot write to the output folder";
    // Planted under the track's name: never written through, never removed; the track
    // takes the next name.
    QTest::newRow("dangling link at the track's name") << "dangling link"
                                                       << "Download completed";
    QTest::newRow("link to a file outside at the track's name") << "outside link"
                                                                << "Download completed";
}

void FaultsTest::outputFolderFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    if (fault == "file") {
        QVERIFY(writeFile(m_scratch.filePath("afile"), "not a folder"));
        // A path below a regular file cannot be created by anyone, so this row works even for
        // root, whom folder permissions would not stop.
        m_output = m_scratch.filePath("afile/out");
    } else if (fault == "removed") {
        // Keeps the run alive long enough for the folder to be deleted under it.
        qputenv("STANDIN_DELAY", "3");
    } else if (fault == "full") {
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        const QString point = m_scratch.filePath("smallfs");
        QVERIFY(QDir().mkpath(point));
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", point});
        if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
            QSKIP("mount -t tmpfs is not allowed here");
        // Noted as soon as the mount succeeds, so cleanup() unmounts it even if one of the
        // following checks fails.
        m_mounted = point;
        m_output = QDir(point).filePath("out");
        // Created while there is still space, so that the fault hits the writing inside the folder
        // and not the creation of the folder.
        QVERIFY(QDir().mkpath(m_output));
        QFile filler(QDir(point).filePath("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // The flush is needed because QFile buffers: write() alone may report success for data
        // that no longer fits. At 64 KiB the file system holds at most sixteen of these 4096-byte
        // blocks, so the loop ends soon.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
    }
    // Derived only now, because the branches above may have moved m_output.
    const QString outside = m_output + "-outside";
    const QString planted = QDir(m_output).filePath("Solo.mp3");
    // For the dangling link this file is never created, so its appearance later would mean that
    // something wrote through the link.
    const QString pointee =
        QDir(outside).filePath(fault == "outside link" ? "precious.mp3" : "planted.mp3");
    if (fault.endsWith(" link")) {
        QVERIFY(QDir().mkpath(m_output));
        QVERIFY(QDir().mkpath(outside));
        if (fault == "outside link")
            QVERIFY(writeFile(pointee, "a file outside the output folder"));
        QVERIFY(QFile::link(pointee, planted));
    }
    m_window->form()->editSavePath->setText(m_output);

    startBatch(kSong);
    if (fault == "removed") {
        // The run is logged before the stand-in pauses, so the folder goes mid-run.
        QTRY_COMPARE_WITH_TIMEOUT(runCount(), 1, 30000);
        QVERIFY(QDir(m_output).removeRecursively());
        // Affects only processes started from now on; the run already going keeps the delay it was
        // started with.
        qputenv("STANDIN_DELAY", "0");
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activeDownloadCount(), 0, 60000);
    const QString status = endedStatus();
    QVERIFY2(!status.isEmpty() && status != "Downloading..." &&
                 status != "Processing metadata..." && status != "Waiting to download...",
             qPrintable(status));
    QVERIFY2(status.startsWith(expected), qPrintable(status));
    qInfo().noquote() << fault << "ended in:" << status;
    verifyOutputClean(m_output);
    if (fault.endsWith(" link")) {
        QVERIFY(QFileInfo(planted).isSymLink());
        QCOMPARE(QFileInfo(planted).symLinkTarget(), pointee);
        // An empty list for the dangling link proves that nothing was created through it; for the
        // other link, the one file must still be alone.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 fault == "outside link" ? QStringList{"precious.mp3"} : QStringList());
        if (fault == "outside link") {
            QFile file(pointee);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("a file outside the output folder"));
        }
        // QDir::System is needed because Qt lists a broken link only with that flag. After
        // sorting, "Solo (1).mp3" comes first, as a space orders before a dot.
        QStringList files = QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
        files.sort();
        QCOMPARE(files, QStringList({"Solo (1).mp3", "Solo.mp3"}));
        QVERIFY(MediaProbe(QDir(m_output).filePath("Solo (1).mp3")).isValid());
    }
}

// The expected runs tell a restart from a final failure: 2 is the run that was hit plus one
// restart, 1 means that nothing was started again.
void FaultsTest::toolKilled_data()
{
    QTest::addColumn<bool>("killChild"); // yt-dlp's own child rather than yt-dlp
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("runs");
    QTest::newRow("yt-dlp killed") << false << int(SIGKILL) << "Download completed" << 2;
    QTest::newRow("yt-dlp terminated") << false << int(SIGTERM) << "Download completed" << 2;
    QTest::newRow("its child killed") << true << int(SIGKILL) << "Downloaded file not found" << 1;
}

void FaultsTest::ffmpegKilled_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("killed") << int(SIGKILL);
    QTest::newRow("terminated") << int(SIGTERM);
}

// The transcoding ffmpeg dies: the downloaded audio is delivered unconverted under the
// final name, and no half-written conversion stays behind.
void FaultsTest::ffmpegKilled()
{
    QFETCH(int, signal);
    // Lies beside the output folder, not in it, so it does not show up in the exact file list
    // checked below.
    const QString longAudio = m_output + ".wav";
    QVERIFY(MediaProbe::writeSilentWav(longAudio, 3600)); // an hour: ffmpeg runs for seconds
    qputenv("STANDIN_AUDIO", longAudio.toUtf8());
    qputenv("STANDIN_MODE", "audio");

    startBatch(kSong);
    QList<qint64> ffmpeg; // kept once seen: the wait evaluates its condition more than once
    // The first lookups find nothing and the condition stays false. Once a process is found, the
    // left side of && is false and the stored list is kept without another lookup, so first()
    // below cannot meet a list emptied by a later evaluation.
    QTRY_VERIFY_WITH_TIMEOUT(
        !(ffmpeg.isEmpty() && (ffmpeg = ChildProcesses::descendants("ffmpeg")).isEmpty()), 60000);
    QCOMPARE(::kill(ffmpeg.first(), signal), 0);

    QTRY_COMPARE_WITH_TIMEOUT(m_window->activeDownloadCount(), 0, 60000);
    QCOMPARE(endedStatus(), QStringLiteral("Download completed"));
    // A failed conversion must not cause a second download.
    QCOMPARE(runCount(), 1);
    // Hidden files are included so that a leftover partial conversion would break the exact
    // comparison.
    const QStringList files = QDir(m_output).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, QStringList{"Solo.wav"}); // in the container it was downloaded in
    QFile delivered(QDir(m_output).filePath(files.first()));
    QCOMPARE(delivered.size(), QFileInfo(longAudio).size()); // the download itself, whole
    verifyOutputClean(m_output);
}

void FaultsTest::toolKilled()
{
    QFETCH(bool, killChild);
    QFETCH(int, signal);
    QFETCH(QString, expected);
    QFETCH(int, runs);
    const QString modeFile = m_output + ".mode";
    const QString pidFile = m_output + ".pids";
    // The mode sits in a file so it can change between runs of the same job: the first run hangs,
    // and a restart finds different content.
    QVERIFY(writeFile(modeFile, "hang-with-child"));
    qputenv("STANDIN_MODE_FILE", modeFile.toUtf8());
    qputenv("STANDIN_PIDFILE", pidFile.toUtf8());

    startBatch(kSong);
    QStringList pids;
    // Reads the file afresh on each evaluation and waits for two lines. A missing file or a single
    // line means the tool and its child are not both up yet. The first entry is used as yt-dlp and
    // the second as its child.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(pidFile);
            pids = file.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                       : QStringList();
            return pids.size() == 2;
        }(),
        60000);
    // Must come before the kill: a restart follows after as little as 20 ms and would otherwise
    // read the hanging mode again.
    QVERIFY(writeFile(modeFile, "audio")); // what a restart will do
    QCOMPARE(::kill(pids.at(killChild ? 1 : 0).toInt(), signal), 0);

    QTRY_COMPARE_WITH_TIMEOUT(m_window->activeDownloadCount(), 0, 60000);
    QCOMPARE(endedStatus(), expected);
    QCOMPARE(runCount(), runs);
    if (expected == "Download completed")
        QVERIFY(MediaProbe(QDir(m_output).filePath("Solo.mp3")).isValid());
    verifyOutputClean(m_output);
}

void FaultsTest::catalogueDrops_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("album, at once") << kAlbum << "/v1/catalog/us/albums/100" << 0;
    QTest::newRow("album, after a pause") << kAlbum << "/v1/catalog/us/albums/100" << 300;
    QTest::newRow("song, at once") << kSong << "/v1/catalog/us/songs/200" << 0;
}

// Does not use startBatch(), because a message box follows the format dialog and both answers must
// be prepared before the click.
void FaultsTest::catalogueDrops()
{
    QFETCH(QString, link);
    QFETCH(QString, route);
    QFETCH(int, delayMs);
    // Replaces the good answer that init() set for this route; the token route keeps working, so
    // only the catalogue lookup fails.
    Response dropped = Response::withMode(Response::Mode::Close);
    dropped.delayMs = delayMs;
    m_server->setRoute(route, dropped);

    m_window->form()->editLinkInput->setPlainText(link);
    ModalAnswerer answerer;
    answerer.acceptDialog();
    answerer.answerMessageBox(QMessageBox::Ok);
    m_window->onStartDownloadClicked();
    QVERIFY(answerer.allAnswered());
    // The title of the failure box reads "parsing failed"; it has to be the last one seen, after
    // the format dialog.
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("解析失败"));
    // At least one request proves that the drop was really met, while leaving the client free to
    // try again.
    QVERIFY(m_server->requestCount(route) >= 1);
    QCOMPARE(m_window->form()->stackedWidget->currentWidget(), m_window->form()->homepage);
    QCOMPARE(m_window->activeDownloadCount(), 0);
    QCOMPARE(runCount(), 0);
}

void FaultsTest::windowClosed_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("during parsing") << "parsing";
    QTest::newRow("during downloads") << "downloading";
    QTest::newRow("during transcoding") << "transcoding";
}

// The parsing stage closes the window from within the server's handler and expects no question.
// The other two stages wait for a real child process, close the window and confirm the message
// box.
void FaultsTest::windowClosed()
{
    QFETCH(QString, stage);
    if (stage == "parsing") {
        // Closed by the server before it answers the album, while the catalogue client
        // waits for it.
        bool closed = false;
        // The handler refers to the local flag, so it must not run after this function returns.
        // Resetting the window below ensures that, as no client is left to send a request.
        m_server->setHandler("/v1/catalog/us/albums/100", [&](const TestHttpServer::Request &) {
            // The flag keeps a repeated request from closing the window again, and isParsing()
            // limits the close to the stage under test.
            if (!closed && m_window->isParsing())
                closed = m_window->close();
            // The complete answer is still delivered after the close, so the checks below show
            // that late album data starts no download.
            return Response::json(albumAnswer(3));
        });
        startBatch(kAlbum);
        QVERIFY(closed);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->activeDownloadCount(), 0);
        QCOMPARE(m_window->waitingCount(), 0);
        QCOMPARE(runCount(), 0);
        QCOMPARE(ChildProcesses::descendants("yt-dlp"), QList<qint64>());
    } else {
        if (stage == "downloading") {
            qputenv("STANDIN_DELAY", "60");
            startBatch(kAlbum);
            // The album has three tracks, and the 60-second delay holds all three downloads open
            // at once.
            QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::descendants("yt-dlp").size(), 3, 30000);
        } else {
            // Long enough that ffmpeg is still converting when the window closes; written
            // directly, as encoding it with ffmpeg takes long on a busy machine.
            const QString longAudio = m_scratch.filePath("long.wav");
            if (!QFileInfo::exists(longAudio))
                QVERIFY(MediaProbe::writeSilentWav(longAudio, 3600));
            qputenv("STANDIN_AUDIO", longAudio.toUtf8());
            qputenv("STANDIN_DELAY", "0");
            startBatch(kSong);
            QTRY_VERIFY_WITH_TIMEOUT(!ChildProcesses::descendants("ffmpeg").isEmpty(), 60000);
        }
        ModalAnswerer answerer;
        answerer.answerMessageBox(QMessageBox::Yes);
        QVERIFY(m_window->close());
        QVERIFY(answerer.allAnswered());
        QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Downloads in Progress"));
    }
    // Destroyed here and not left to cleanup(), so the checks below see the state after the window
    // and its processes are gone.
    m_window.reset();
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcesses::descendants().isEmpty(), 30000);
    verifyOutputClean(m_output);
    // A batch that was interrupted delivers nothing under a final name. A folder that was never
    // created also gives an empty list.
    QCOMPARE(QDir(m_output).entryList(QDir::Files), QStringList());
}

SONORIFT_TEST_MAIN(FaultsTest)
#include "tst_faults.moc"
