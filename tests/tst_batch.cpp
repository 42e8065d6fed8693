// A whole batch in process: pasted links through the catalogue (local servers), the
// download queue, a yt-dlp stand-in and ffmpeg (a stand-in on Windows), to files on disk.
#include "app/customtitlebar.h"
#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "catalog/applemusictokenmanager.h"
#include "lists/trackitemwidget.h"
#include "lists/tracklistwidget.h"
#include "pipeline/downloadqueue.h"
#include "tests/support/childprocesses.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/modalanswerer.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"
#include "updater/ytdlpupdater.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <memory>

using Response = TestHttpServer::Response;

namespace {

// Joins the songs by hand with a comma before every one but the first: albumAnswer(2) gives "Track
// 1" and "Track 2", and albumAnswer(0) an empty track list. The names come back later in the
// expected search queries ("ytsearch1:The Lanterns - Track 1"), file names ("Track 3.mp3") and
// tags, so a change here must be made there too.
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
           "Lanterns\"},"
           " \"relationships\": {\"tracks\": {\"data\": [" +
           songs + "]}}}]}";
}

// Same shape as albumAnswer, but the caller picks the titles. They go into the JSON unescaped, so
// a title must not contain a double quote or a backslash.
QByteArray albumOf(const QStringList &titles)
{
    QByteArray songs;
    for (const QString &title : titles) {
        if (!songs.isEmpty())
            songs += ',';
        songs += "{\"attributes\": {\"name\": \"" + title.toUtf8() +
                 "\", \"artistName\": \"The Lanterns\"}}";
    }
    return "{\"data\": [{\"attributes\": {\"name\": \"Night Drive\"}, \"relationships\": "
           "{\"tracks\": {\"data\": [" +
           songs + "]}}}]}";
}

// The title goes in unescaped. The artist "Ivy" is part of the query that
// albumAndSongWithLimitThree expects, "ytsearch1:Ivy - Solo".
QByteArray songAnswer(const QByteArray &title)
{
    return "{\"data\": [{\"attributes\": {\"name\": \"" + title +
           "\", \"artistName\": \"Ivy\", \"albumName\": \"Singles\", \"durationInMillis\": "
           "61000}}]}";
}

// The region and the closing number have to match the server's routes: "us" and 100 here lead to a
// request for /v1/catalog/us/albums/100, and the song link below to /v1/catalog/us/songs/200.
const QString kAlbum = QStringLiteral("https://music.apple.com/us/album/night-drive/100");
const QString kSong = QStringLiteral("https://music.apple.com/us/song/solo/200");

} // namespace

// Each private slot is a test run by Qt Test, and a slot ending in _data fills the table of the
// test it is named after. init() and cleanup() run around every table row as well, so each row
// gets its own window, server and output folder.
class BatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void extraction_data();
    void extraction();
    void cardShortensLongEntries();
    void cardProgressForThreeLinks();

    void inputFailures_data();
    void inputFailures();
    void everyLinkFailing();
    void tokenEndpointDownAtStartThenUp();
    void earlierBatchEndingDuringParsingKeepsThePage();
    void windowDeletedWhileResolving();

    void albumAndSongWithLimitThree();
    void limitOneRunsStrictlyInOrder();
    void silentTrackKeepsTheBatchOpen();
    void failedTracksStayInEveryLanguage_data();
    void failedTracksStayInEveryLanguage();
    void emptyFolderFieldUsesMusicFolder();
    void secondStartDuringParsingIsRefused();
    void closingAsksAndEndsEveryJob();
    void languageChangeWithDownloadsRunning_data();
    void languageChangeWithDownloadsRunning();

private:
    // A QVERIFY that fails in here returns from this helper only; the calling test goes on to its
    // next line.
    void startBatch(const QString &links);
    QStringList startedQueries() const;

    // Shared by all the tests and removed with the test object, so whatever must not mix between
    // runs needs a name of its own inside it.
    QTemporaryDir m_scratch;
    QString m_audio;
    QString m_output;
    QString m_logPath;
    QString m_ffmpegLog;
    // Made in init() and deleted in cleanup(), so that routes, handlers and request counts never
    // pass from one test to the next. The parent given to it is only a second owner.
    TestHttpServer *m_server = nullptr;
    // Tests may reset or replace it, so code that runs later, such as a server handler, has to
    // read it afresh and allow for it being empty.
    std::unique_ptr<MainWindow> m_window;
};

// The tools have to be in place before init() makes the first window, because the window asks the
// installed yt-dlp for its version at start.
void BatchTest::initTestCase()
{
    m_audio = m_scratch.filePath("tone.mp3");
    QVERIFY(StandInTools::makeAudio(m_audio, 1.0));
    QVERIFY(StandInTools::installYtDlp());
    QVERIFY(StandInTools::installFfmpeg());
    // Set in this process's environment, from which the child processes inherit it.
    qputenv("STANDIN_AUDIO", m_audio.toUtf8());
}

// Everything a window reads at start (environment, stored settings, server routes) is set before
// the window is made. The function returns only when the window's own start-up work is over.
void BatchTest::init()
{
    // Counts table rows as well as tests. The third run writes to out3, runs3.log and ffmpeg3.log,
    // which is why tests can compare exact file lists and run counts without clearing anything.
    static int run = 0;
    ++run;
    m_output = m_scratch.filePath(QStringLiteral("out%1").arg(run));
    m_logPath = m_scratch.filePath(QStringLiteral("runs%1.log").arg(run));
    m_ffmpegLog = m_scratch.filePath(QStringLiteral("ffmpeg%1.log").arg(run));
    qputenv("STANDIN_LOG", m_logPath.toUtf8());
    qputenv("STANDIN_FFMPEG_LOG", m_ffmpegLog.toUtf8());
    // Environment changes outlast a test. Some tests raise the delay to 60 and one sets a gate, so
    // both are put back here for every run.
    qputenv("STANDIN_DELAY", "0.2");
    qunsetenv("STANDIN_GATE");
    // languageChangeWithDownloadsRunning leaves "fr" stored in its "yes" rows. Without the
    // removal, later windows would start from that setting, and its "no" row could not expect an
    // empty value.
    QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift")).remove("language");

    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    // The token route must exist before the window does, since the window fetches its token at
    // start without being asked.
    m_server->setRoute("/api/apple_token.php", Response::json("{\"token\": \"batch-token\"}"));
    m_server->setRoute("/v1/catalog/us/albums/100", Response::json(albumAnswer(5)));
    m_server->setRoute("/v1/catalog/us/songs/200", Response::json(songAnswer("Solo")));
    qputenv("SONORIFT_TOKEN_ENDPOINT_URL",
            m_server->url("/api/apple_token.php").toString().toUtf8());
    qputenv("SONORIFT_API_ORIGIN", m_server->url(QString()).toString().toUtf8());

    // The window's update check at start asks the installed yt-dlp its version; once the
    // check has ended, every yt-dlp process is a download.
    m_server->setRoute("/api/ytdlp_check.php", Response::json("{\"version\": \"2025.09.26\"}"));
    qputenv("SONORIFT_UPDATE_CHECK_URL", m_server->url("/api/ytdlp_check.php").toString().toUtf8());

    m_window = std::make_unique<MainWindow>();
    // Attached before the event loop turns again, so the answer to the update check cannot arrive
    // unseen.
    QSignalSpy checked(m_window->findChild<YtDlpUpdater *>(), &YtDlpUpdater::upToDate);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // With a token already in hand, a batch started by a test goes straight to the catalogue.
    // tokenEndpointDownAtStartThenUp builds its own window to get the opposite case.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->catalogToken().isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 30000);
    m_window->form()->editSavePath->setText(m_output);
}

// The window goes first, while the server it talks to still exists. The wait then makes the next
// test count its child processes from zero. Tests that leave downloads with a delay of 60 seconds
// depend on the window's destruction ending them, since the wait here lasts 30 seconds at most.
void BatchTest::cleanup()
{
    m_window.reset();
    delete m_server;
    m_server = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcesses::descendants().isEmpty(), 30000);
}

void BatchTest::startBatch(const QString &links)
{
    m_window->form()->editLinkInput->setPlainText(links);
    // The answer is queued before the click because onStartDownloadClicked() does not return until
    // its dialogs are answered. It also fetches the links before returning, so callers can check
    // rows and active downloads right after startBatch().
    ModalAnswerer answerer;
    answerer.acceptDialog(); // the format dialog: Start with MP3, best quality
    m_window->onStartDownloadClicked();
    QVERIFY(answerer.allAnswered());
}

QStringList BatchTest::startedQueries() const
{
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList queries;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A query has spaces of its own, so the line is cut after its first space instead of being
        // rebuilt from the fields: "1500 ytsearch1:Ivy - Solo" gives "ytsearch1:Ivy - Solo". The
        // size check drops the empty piece after the last newline.
        if (fields.size() > 1 && fields.at(1) != "END")
            queries << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
    }
    return queries;
}

void BatchTest::extraction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    // Entries are trimmed lines with a bullet in front, and blank lines give none.
    QTest::newRow("blank lines, CRLF, spaces")
        << "\r\n   " + kAlbum + "\r\n\r\n\t" + kSong + "  \r\n"
        << QStringList{"• " + kAlbum, "• " + kSong};
    // Duplicates are kept, so the same link pasted twice makes two entries.
    QTest::newRow("same link twice")
        << kSong + "\n" + kSong << QStringList{"• " + kSong, "• " + kSong};
    // An entry is the whole line and not just the link in it, so whatever uses the entries has to
    // cope with leading words.
    QTest::newRow("words before") << "listen: " + kAlbum << QStringList{"• listen: " + kAlbum};
    // The skipped lines leave no placeholder: three lines in, one entry out.
    QTest::newRow("podcast and music video skipped")
        << "https://podcasts.apple.com/us/podcast/x/id1\nhttps://music.apple.com/us/music-video/x/"
           "5\n" +
               kSong
        << QStringList{"• " + kSong};
    QTest::newRow("http is not accepted")
        << "http://music.apple.com/us/song/solo/200" << QStringList();
    // The region is matched in lower case only, so "US" yields no entry at all.
    QTest::newRow("upper-case region")
        << "https://music.apple.com/US/song/solo/200" << QStringList();
}

void BatchTest::extraction()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    // Called on the class, so this table needs nothing from the window that init() made.
    QCOMPARE(MainWindow::extractAppleMusicUrls(text), entries);
}

void BatchTest::cardShortensLongEntries()
{
    // isVisible() is true only if every parent is visible too, so the Converting page has to be
    // the current one before the card can be checked.
    QTest::mouseClick(m_window->form()->btnDownloading, Qt::LeftButton);
    m_window->showParsingStatus(true, 1);
    QLabel *card = m_window->parsingCard();
    QVERIFY(card && card->isVisible());
    QCOMPARE(card->objectName(), QStringLiteral("parsingStatusInDownloadingPage"));
    QCOMPARE(card->size(), QSize(560, 280));
    QVERIFY(!m_window->emptyStateText()->isVisible());
    // The bullet and its space take 2 of the 60 characters, leaving 58.
    const QString entry = "• " + QString(58, QLatin1Char('x')); // 60 characters
    m_window->updateParsingProgress(1, 1, entry);
    // The bullet is dropped before the text is cut: 58 characters remain, of which 50 are kept and
    // "..." is added. Counting the bullet would leave only 48 and fail here; cutting one character
    // late would fail the next check.
    QVERIFY(card->text().contains(QString(50, QLatin1Char('x')) + "..."));
    QVERIFY(!card->text().contains(QString(51, QLatin1Char('x'))));
    QVERIFY(!card->text().contains("• "));
    m_window->showParsingStatus(false, 0);
    QVERIFY(!card->isVisible());
}

void BatchTest::cardProgressForThreeLinks()
{
    QTest::mouseClick(m_window->form()->btnDownloading, Qt::LeftButton);
    m_window->showParsingStatus(true, 3);
    auto *bar = m_window->parsingCard()->findChild<QProgressBar *>("parseProgressBar");
    QVERIFY(bar);
    QCOMPARE(bar->geometry(), QRect(100, 210, 360, 20));
    QList<int> values;
    for (int i = 1; i <= 3; ++i) {
        m_window->updateParsingProgress(i, 3, kSong);
        values << bar->value();
    }
    // The percentage is cut down, not rounded: 2 of 3 is 66.7 and shows as 66. The last link has
    // to give exactly 100.
    QCOMPARE(values, QList<int>({33, 66, 100}));
    // Either wording passes, so the check does not depend on the language in force.
    QVERIFY(m_window->parsingCard()->text().contains("Parsing URL 3/3") ||
            m_window->parsingCard()->text().contains(QStringLiteral("正在解析 URL 3/3")));
}

// The title column is also what inputFailures() uses to tell whether the format dialog comes up
// first.
void BatchTest::inputFailures_data()
{
    QTest::addColumn<QString>("links");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Spaces and line breaks alone count as no input.
    QTest::newRow("no links") << "  \n "
                              << "/tmp"
                              << "Attention" << QStringLiteral("请输入歌曲或播放列表 URL！");
    // The click refuses an empty folder, whereas processLinks() called directly falls back to the
    // music folder, as emptyFolderFieldUsesMusicFolder shows.
    QTest::newRow("no folder") << kSong << ""
                               << "Attention" << QStringLiteral("请选择保存位置！");
    QTest::newRow("no link found")
        << "hello world"
        << "/tmp" << QStringLiteral("无效的 URL")
        << QStringLiteral("未找到有效的 Apple music URL！请检查您的 URL。");
}

void BatchTest::inputFailures()
{
    QFETCH(QString, links);
    QFETCH(QString, folder);
    QFETCH(QString, title);
    QFETCH(QString, text);
    m_window->form()->editLinkInput->setPlainText(links);
    m_window->form()->editSavePath->setText(folder);
    ModalAnswerer answerer;
    // Empty fields are refused before the format dialog, but the links are examined only after it.
    // An answer queued for a dialog that never opens would make allAnswered() fail, so it is added
    // for this row alone.
    if (title == QStringLiteral("无效的 URL"))
        answerer.acceptDialog(); // the format dialog comes first
    answerer.answerMessageBox(QMessageBox::Ok);
    m_window->onStartDownloadClicked();
    QVERIFY(answerer.allAnswered());
    // The last title is compared because in the "no link found" row the format dialog was seen
    // first.
    QCOMPARE(answerer.seenTitles().last(), title);
    QCOMPARE(answerer.seenTexts().last(), text);
    QCOMPARE(m_window->form()->stackedWidget->currentWidget(), m_window->form()->homepage);
    QCOMPARE(m_server->requestCount("/v1/catalog/us/songs/200"), 0);
}

// Two links fail in different ways: the song's answer holds no data, and the artist link leads to
// no tracks. When nothing at all was resolved, the user is told and stays on the home page with
// the links still at hand.
void BatchTest::everyLinkFailing()
{
    m_server->setRoute("/v1/catalog/us/songs/200", Response::json("{\"data\": []}"));
    m_window->form()->editLinkInput->setPlainText(kSong +
                                                  "\nhttps://music.apple.com/us/artist/x/\n");
    ModalAnswerer answerer;
    answerer.acceptDialog();
    answerer.answerMessageBox(QMessageBox::Ok);
    m_window->onStartDownloadClicked();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("解析失败"));
    // The count of 2 shows that the artist link passes the extraction and fails only later. Only
    // the start of the message is compared.
    QVERIFY(
        answerer.seenTexts().last().startsWith(QStringLiteral("无法从 2 个 URL 解析任何歌曲。")));
    QCOMPARE(m_window->form()->stackedWidget->currentWidget(), m_window->form()->homepage);
    QVERIFY(m_window->form()->btnDownload->isChecked());
}

void BatchTest::tokenEndpointDownAtStartThenUp()
{
    // The window from init() already holds a token, so it is replaced by one that starts while the
    // endpoint is down. Clearing the requests makes the counts below begin at zero.
    m_window.reset();
    m_server->clearRequests();
    m_server->setRoute("/api/apple_token.php", Response::withStatus(503));
    MainWindowTimings timings;
    timings.tokens = {15000, 50};
    m_window = std::make_unique<MainWindow>(timings);
    QSignalSpy failed(m_window->catalogTokens(), &AppleMusicTokenManager::tokenFailed);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(failed.wait(30000));
    // One round of asking is three requests. The counts in this test add up from that: 3 after the
    // start, 6 after the batch that fails, and 7 once a single request succeeds.
    QCOMPARE(m_server->requestCount("/api/apple_token.php"), 3);
    m_window->form()->editSavePath->setText(m_output);

    // Still down at Start Download: the batch asks again, the card saying so, then says
    // what failed.
    QStringList cardTexts;
    // The card's text is collected during the requests because the card is hidden again by the
    // time onStartDownloadClicked() returns. The handler refers to a local list, and the route set
    // further down replaces it.
    m_server->setHandler("/api/apple_token.php", [&](const TestHttpServer::Request &) {
        if (m_window->parsingCard() && m_window->parsingCard()->isVisible())
            cardTexts << m_window->parsingCard()->text();
        return Response::withStatus(503);
    });
    m_window->form()->editLinkInput->setPlainText(kAlbum);
    ModalAnswerer answerer;
    answerer.acceptDialog();
    answerer.answerMessageBox(QMessageBox::Ok);
    m_window->onStartDownloadClicked();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Catalogue unavailable"));
    QVERIFY2(answerer.seenTexts().last().contains("could not be reached"),
             qPrintable(answerer.seenTexts().last()));
    QCOMPARE(m_server->requestCount("/api/apple_token.php"), 6);
    QCOMPARE(cardTexts.size(), 3);
    QVERIFY2(cardTexts.last().contains("Connecting to the catalogue service") &&
                 cardTexts.last().contains("attempt 3 of 3"),
             qPrintable(cardTexts.last()));
    // Without a token the album is not even requested.
    QCOMPARE(m_server->requestCount("/v1/catalog/us/albums/100"), 0);
    QCOMPARE(m_window->form()->stackedWidget->currentWidget(), m_window->form()->homepage);
    // The Converting page shows its empty state again, not a blank page.
    QTest::mouseClick(m_window->form()->btnDownloading, Qt::LeftButton);
    QVERIFY(m_window->emptyStateText()->isVisible());
    QVERIFY(m_window->emptyStatePicture()->isVisible());
    QVERIFY(!m_window->parsingCard()->isVisible());

    // Up again: the next Start Download gives the album's files, without a restart.
    m_server->setRoute("/api/apple_token.php", Response::json("{\"token\": \"late-token\"}"));
    startBatch(kAlbum);
    QCOMPARE(m_server->requestCount("/api/apple_token.php"), 7);
    // The album's own request: the rows may already be asking for their covers.
    QByteArray albumAuthorization;
    for (const TestHttpServer::Request &request : m_server->requests())
        if (request.path == "/v1/catalog/us/albums/100")
            albumAuthorization = request.header("Authorization");
    // The token fetched by this batch is the one sent, without a new window being made.
    QCOMPARE(albumAuthorization, QByteArray("Bearer late-token"));
    // The switch to the Converted page marks the end of a batch in which every track succeeded.
    // After a failure the Converting page stays, so tests with failing tracks have to wait for
    // something else.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->form()->stackedWidget->currentWidget(),
                              m_window->form()->downloadedpage, 60000);
    QCOMPARE(QDir(m_output).entryList(QDir::Files).size(), 5);
}

void BatchTest::earlierBatchEndingDuringParsingKeepsThePage()
{
    // The earlier batch's one track waits at a gate that the test opens while the new
    // batch's album is being fetched, so that batch surely ends during the new parse.
    const QString gate = m_scratch.filePath("gate");
    // Set before the batch starts, because a child process takes its environment at launch.
    qputenv("STANDIN_GATE", gate.toUtf8());
    startBatch(kSong);
    QCOMPARE(m_window->activeDownloadCount(), 1);

    // Filled in by the handler and checked after the click. QVERIFY cannot be used in the handler
    // itself: it returns without a value, and the handler must return a response.
    bool earlierRunning = false;
    bool earlierEnded = false;
    QWidget *pageAtEnd = nullptr;
    bool emptyStateAtEnd = true;
    m_server->setHandler("/v1/catalog/us/albums/100", [&](const TestHttpServer::Request &) {
        // pageAtEnd doubles as the "already done" flag, so the gate is opened and waited on for
        // the first album request only.
        if (!pageAtEnd) {
            earlierRunning = m_window->isParsing() && m_window->activeDownloadCount() == 1;
            // Creating the file is enough to open the gate; nothing is written to it.
            QFile(gate).open(QIODevice::WriteOnly);
            QDeadlineTimer deadline(60000);
            // The handler runs in the same thread as the window, so qWait() is needed to keep
            // events going. With a plain sleep the earlier track could never be reported as
            // finished, and the loop would run to its deadline.
            while (!deadline.hasExpired() && !m_window->finishedTracks().size())
                QTest::qWait(20);
            earlierEnded = m_window->finishedTracks().size() == 1;
            pageAtEnd = m_window->form()->stackedWidget->currentWidget();
            emptyStateAtEnd = m_window->emptyStateText()->isVisible();
        }
        return Response::json(albumAnswer(5));
    });
    m_window->form()->editLinkInput->setPlainText(kAlbum);

    // Start Download asks before it replaces a running batch; No leaves it alone.
    ModalAnswerer answerer;
    answerer.answerMessageBox(QMessageBox::No);
    m_window->onStartDownloadClicked();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Downloads in Progress"));
    QVERIFY2(answerer.seenTexts().last().startsWith("Tracks still converting or waiting: 1."),
             qPrintable(answerer.seenTexts().last()));
    // After No, nothing may have changed: no request sent, the old track still running and its row
    // still there.
    QCOMPARE(m_server->requestCount("/v1/catalog/us/albums/100"), 0);
    QCOMPARE(m_window->activeDownloadCount(), 1);
    QCOMPARE(m_window->convertingRows().size(), 1);

    // The order matters: the question about the running batch comes before the format dialog.
    answerer.answerMessageBox(QMessageBox::Yes);
    answerer.acceptDialog();
    m_window->onStartDownloadClicked();
    QVERIFY(answerer.allAnswered());
    QVERIFY(earlierRunning);
    QVERIFY(earlierEnded);
    QCOMPARE(pageAtEnd, m_window->form()->downloadingpage);
    QVERIFY(!emptyStateAtEnd); // the card was showing
    QCOMPARE(m_window->form()->stackedWidget->currentWidget(), m_window->form()->downloadingpage);
    // The rows are the new album's five; the earlier song's row is gone.
    QCOMPARE(m_window->convertingRows().size(), 5);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->form()->stackedWidget->currentWidget(),
                              m_window->form()->downloadedpage, 60000);
    // Finished tracks add up over batches: 1 from the earlier one and 5 from the album.
    QCOMPARE(m_window->finishedTracks().size(), 6);
}

// The window is destroyed while its own onStartDownloadClicked() is still waiting for the
// catalogue further up the stack. The click has to return without touching the window again.
void BatchTest::windowDeletedWhileResolving()
{
    bool deleted = false;
    m_server->setHandler("/v1/catalog/us/albums/100", [&](const TestHttpServer::Request &) {
        // The flag is tested first on purpose: after the reset m_window is empty, and a second
        // request must not reach isParsing().
        if (!deleted && m_window->isParsing()) {
            m_window.reset();
            deleted = true;
        }
        return Response::json(albumAnswer(5));
    });
    m_window->form()->editLinkInput->setPlainText(kAlbum);
    ModalAnswerer answerer;
    answerer.acceptDialog();
    // Dangles once the click has returned, so it must not be used after the next line.
    MainWindow *target = m_window.get();
    target->onStartDownloadClicked();
    QVERIFY(deleted);
    QVERIFY(answerer.allAnswered());
    QTest::qWait(200); // no late handler of the deleted window runs
    QCOMPARE(QDir(m_output).entryList(QDir::Files), QStringList());
    QCOMPARE(ChildProcesses::descendants("yt-dlp"), QList<qint64>());
}

void BatchTest::albumAndSongWithLimitThree()
{
    // The highest number of downloads seen at once. Sampling every 5 ms catches a passing excess
    // that checks at the start and the end would miss.
    int most = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this,
            [&] { most = qMax(most, m_window->activeDownloadCount()); });
    sampler.start(5);

    // Connected before the batch starts, since the first three tracks start within startBatch().
    QSignalSpy started(m_window->downloadQueue(), &DownloadQueue::trackStarted);
    startBatch(kAlbum + "\n" + kSong);
    QCOMPARE(m_window->form()->stackedWidget->currentWidget(), m_window->form()->downloadingpage);
    // Five album tracks and one song make six: three run and three wait. Nothing here sets the
    // limit; 3 is what the new window starts with.
    QCOMPARE(m_window->activeDownloadCount(), 3);
    most = qMax(most, m_window->activeDownloadCount()); // the sampler may not have run yet
    QCOMPARE(m_window->waitingCount(), 3);
    const QList<TrackItemWidget *> rows = m_window->convertingRows();
    QCOMPARE(rows.size(), 6);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(rows.at(i)->status(), i < 3 ? QStringLiteral("Downloading...")
                                             : QStringLiteral("Waiting to download..."));
    QVERIFY(!m_window->emptyStateText()->isVisible());

    QTRY_COMPARE_WITH_TIMEOUT(m_window->form()->stackedWidget->currentWidget(),
                              m_window->form()->downloadedpage, 60000);
    QVERIFY(m_window->form()->btnDownloaded->isChecked());
    QCOMPARE(most, 3);
    // The log gives the number of runs only. Three processes write to it side by side, so the
    // order is taken from the queue's own signal instead.
    QCOMPARE(startedQueries().size(), 6);
    QStringList startOrder;
    for (const QList<QVariant> &start : std::as_const(started))
        startOrder << start.at(1).toString();
    // Tracks start in the order of the pasted links, and within an album in track order.
    QCOMPARE(startOrder,
             QStringList({"ytsearch1:The Lanterns - Track 1", "ytsearch1:The Lanterns - Track 2",
                          "ytsearch1:The Lanterns - Track 3", "ytsearch1:The Lanterns - Track 4",
                          "ytsearch1:The Lanterns - Track 5", "ytsearch1:Ivy - Solo"}));
    QStringList files = QDir(m_output).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, QStringList({"Solo.mp3", "Track 1.mp3", "Track 2.mp3", "Track 3.mp3",
                                 "Track 4.mp3", "Track 5.mp3"}));
    if (StandInTools::ffmpegIsStandIn()) {
        // What ffmpeg was told for one of the tracks.
        const QList<QStringList> runs = StandInTools::ffmpegRuns(m_ffmpegLog);
        QCOMPARE(runs.size(), 6);
        // Found by its title and not by position, because tracks downloaded side by side can reach
        // ffmpeg in any order.
        const auto track3 = std::find_if(runs.cbegin(), runs.cend(), [](const QStringList &run) {
            return run.contains(QStringLiteral("title=Track 3"));
        });
        QVERIFY(track3 != runs.cend());
        QVERIFY(track3->contains(QStringLiteral("album=Night Drive")));
        QVERIFY(track3->contains(QStringLiteral("artist=The Lanterns")));
    } else {
        const MediaProbe probe(QDir(m_output).filePath("Track 3.mp3"));
        QCOMPARE(probe.tag("album"), QStringLiteral("Night Drive"));
        QCOMPARE(probe.tag("artist"), QStringLiteral("The Lanterns"));
    }
    QCOMPARE(m_window->convertedList()->loadedCount(), 6);
    QCOMPARE(m_window->finishedTracks().size(), 6);

    // Back on the Converting page, nothing of the batch is left: only the empty state.
    QVERIFY(m_window->convertingRows().isEmpty());
    QCOMPARE(m_window->waitingCount(), 0);
    // The list of rows is empty at once, but the row widgets may take some turns of the event loop
    // to be gone, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_window->form()->widgetTrackList->findChildren<TrackItemWidget *>().isEmpty(), 20000);
    QTest::mouseClick(m_window->form()->btnDownloading, Qt::LeftButton);
    QCOMPARE(m_window->form()->stackedWidget->currentWidget(), m_window->form()->downloadingpage);
    QVERIFY(m_window->emptyStateText()->isVisible());
    QVERIFY(m_window->emptyStateText()->text().contains("Add some music URLs"));
    QVERIFY(m_window->emptyStatePicture()->isVisible());
    QVERIFY(!m_window->parsingCard()->isVisible());
}

void BatchTest::limitOneRunsStrictlyInOrder()
{
    ModalAnswerer settings;
    // Sets the number in the settings dialog's spin box and accepts. It is queued before the click
    // that opens the dialog, because that click returns only when the dialog has closed.
    settings.answer([](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        dialog->findChild<QSpinBox *>()->setValue(1);
        dialog->accept();
    });
    QTest::mouseClick(m_window->form()->btnSettings, Qt::LeftButton);
    QVERIFY(settings.allAnswered());
    QCOMPARE(settings.answeredCount(), 1);
    QCOMPARE(m_window->concurrencyLimit(), 1);

    startBatch(kAlbum);
    QCOMPARE(m_window->activeDownloadCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->form()->stackedWidget->currentWidget(),
                              m_window->form()->downloadedpage, 60000);
    QFile log(m_logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Zero lets the first start pass, as nothing has ended before it.
    qint64 lastEnd = 0;
    int starts = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The text after the final newline is empty and has a single field.
        if (fields.size() < 2)
            continue;
        const qint64 at = fields.at(0).toLongLong();
        if (fields.at(1) == "END") {
            lastEnd = at;
        } else {
            // After an END stamped 1500, a start stamped 1490 fails and one stamped 1500 passes.
            // The log's line becomes the failure message.
            QVERIFY2(at >= lastEnd, line.constData());
            ++starts;
        }
    }
    QCOMPARE(starts, 5);
}

void BatchTest::silentTrackKeepsTheBatchOpen()
{
    m_server->setRoute("/v1/catalog/us/songs/300", Response::json(songAnswer("Silent Night")));
    startBatch(kSong + "\nhttps://music.apple.com/us/song/silent/300");
    // Waits for the downloads and not for the Converted page, which does not come up while a
    // failed row remains.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activeDownloadCount(), 0, 60000);
    QTest::qWait(100); // a wrongly ended batch would clear the page
    // The converted song's row has left; the failed one stays with its reason.
    QCOMPARE(m_window->convertingRows().size(), 1);
    QCOMPARE(m_window->convertingRows().first()->status(),
             QStringLiteral("Downloaded file not found"));
    QCOMPARE(m_window->form()->stackedWidget->currentWidget(), m_window->form()->downloadingpage);
    QVERIFY(QFileInfo::exists(QDir(m_output).filePath("Solo.mp3")));
}

void BatchTest::failedTracksStayInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("French") << "fr";
}

// Runs twelve tracks, two of which fail, with the texts translated. Failures have to be recognised
// whatever language their status is shown in.
void BatchTest::failedTracksStayInEveryLanguage()
{
    QFETCH(QString, language);
    QTranslator translator;
    QVERIFY(translator.load(":/translations/translations/Sonorift_" + language + ".qm"));
    QCoreApplication::installTranslator(&translator);
    // Removes the translator even when a check returns early. It is declared after the translator
    // and so runs before that is destroyed.
    const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    // Looked up with the same context and source text as the program uses. If either changes
    // there, it has to change here.
    const QString notFound =
        QCoreApplication::translate("ProcessRunner", "Downloaded file not found");
    // The numbers fill the places in turn: "10 of 12 tracks converted; 2 failed" in English.
    const QString summary =
        QCoreApplication::translate("MainWindow", "%1 of %2 tracks converted; %3 failed")
            .arg(10)
            .arg(12)
            .arg(2);
    // translate() hands back the source text when it finds no translation. Without this check the
    // French row could pass by comparing English with English.
    if (language != "en")
        QVERIFY2(!summary.startsWith("10 of 12") && notFound != "Downloaded file not found",
                 "the catalogue translates both");

    // Tracks 4 and 9 give no file.
    QStringList titles;
    // Gives "Track 1" to "Track 12", except "Silent 4" and "Silent 9".
    for (int i = 1; i <= 12; ++i)
        titles
            << (i == 4 || i == 9 ? QStringLiteral("Silent %1") : QStringLiteral("Track %1")).arg(i);
    m_server->setRoute("/v1/catalog/us/albums/100", Response::json(albumOf(titles)));
    ModalAnswerer settings;
    settings.answer([](QWidget *modal) {
        qobject_cast<QDialog *>(modal)->findChild<QSpinBox *>()->setValue(4);
        qobject_cast<QDialog *>(modal)->accept();
    });
    m_window->on_btnSettings_clicked();
    // With failed tracks the page does not change at the end, so the queue's signal is what marks
    // it. wait() needs a signal that comes after it is called, which holds because startBatch()
    // returns with downloads still running.
    QSignalSpy ended(m_window->downloadQueue(), &DownloadQueue::batchFinished);
    startBatch(kAlbum);
    QVERIFY(ended.wait(120000));

    // The batch ends, on the Converting page: the failed rows with their reason and no
    // bar, under the summary; the rest on the Converted page.
    QCOMPARE(m_window->form()->stackedWidget->currentWidget(), m_window->form()->downloadingpage);
    QVERIFY(m_window->form()->btnDownloading->isChecked());
    QVERIFY(!m_window->downloadQueue()->isRunning());
    const QList<TrackItemWidget *> rows = m_window->convertingRows();
    QCOMPARE(rows.size(), 2);
    for (TrackItemWidget *row : rows) {
        QVERIFY(row->track().title.startsWith("Silent"));
        QCOMPARE(row->status(), notFound);
        QVERIFY(!row->progressBar()->isVisible());
    }
    QVERIFY(m_window->batchSummary() && m_window->batchSummary()->isVisible());
    QCOMPARE(m_window->batchSummary()->text(), summary);
    // 12 tracks less the 2 failed ones, and the same number in the list and on disk.
    QCOMPARE(m_window->finishedTracks().size(), 10);
    QCOMPARE(m_window->convertedList()->loadedCount(), 10);
    QCOMPARE(QDir(m_output).entryList(QDir::Files).size(), 10);

    // They stay until the next batch, which starts without a question.
    startBatch(kSong);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->form()->stackedWidget->currentWidget(),
                              m_window->form()->downloadedpage, 60000);
    QVERIFY(m_window->convertingRows().isEmpty());
    // The summary pointer is null again once a new batch has replaced the old one.
    QVERIFY(!m_window->batchSummary());
}

void BatchTest::emptyFolderFieldUsesMusicFolder()
{
    m_window->form()->editSavePath->clear();
    // Goes past the click, which would refuse the empty folder with a message. No format dialog
    // opens on this path, so no answer is queued.
    m_window->processLinks(kSong);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->form()->stackedWidget->currentWidget(),
                              m_window->form()->downloadedpage, 60000);
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
#ifndef Q_OS_WIN // there the whole profile is the test's own
    // The music folder has to lie under the test's own home, so that the file is written and
    // looked for there and not among a user's music.
    QVERIFY(music.startsWith(QString::fromUtf8(TestEnvironment::home())));
#endif
    QVERIFY(QFileInfo::exists(QDir(music).filePath("Solo.mp3")));
}

void BatchTest::secondStartDuringParsingIsRefused()
{
    // Start Download is pressed again while the album is still being fetched: the server
    // does it before it answers, so the catalogue client is surely still waiting.
    ModalAnswerer answerer;
    int albumRequests = 0;
    bool pressedWhileParsing = false;
    m_server->setHandler("/v1/catalog/us/albums/100", [&](const TestHttpServer::Request &) {
        // The second press happens on the first album request only.
        if (++albumRequests == 1) {
            pressedWhileParsing = m_window->isParsing();
            // Puts a different link in the field. Had the second start been accepted, the song
            // would have been requested, and the count of 0 below would fail.
            m_window->form()->editLinkInput->setPlainText(kSong);
            answerer.answerMessageBox(QMessageBox::Ok);
            m_window->onStartDownloadClicked();
        }
        return Response::json(albumAnswer(5));
    });
    m_window->form()->editLinkInput->setPlainText(kAlbum);

    answerer.acceptDialog();
    m_window->onStartDownloadClicked();
    QVERIFY(answerer.allAnswered());
    QVERIFY(pressedWhileParsing);
    QCOMPARE(answerer.seenTitles().size(), 2); // the format dialog, then the refusal
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Attention"));
    QCOMPARE(m_window->convertingRows().size(), 5); // the album alone, nothing mixed in
    QCOMPARE(m_server->requestCount("/v1/catalog/us/songs/200"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->form()->stackedWidget->currentWidget(),
                              m_window->form()->downloadedpage, 60000);
}

void BatchTest::closingAsksAndEndsEveryJob()
{
    // Longer than the 30-second waits below, so a download that is gone was stopped and did not
    // just finish.
    qputenv("STANDIN_DELAY", "60");
    ModalAnswerer settings;
    settings.answer([](QWidget *modal) {
        qobject_cast<QDialog *>(modal)->findChild<QSpinBox *>()->setValue(2);
        qobject_cast<QDialog *>(modal)->accept();
    });
    m_window->on_btnSettings_clicked();
    m_server->setRoute("/v1/catalog/us/albums/100", Response::json(albumAnswer(7)));
    startBatch(kAlbum);
    // Seven tracks at a limit of 2: two run and five wait.
    QCOMPARE(m_window->activeDownloadCount(), 2);
    QCOMPARE(m_window->waitingCount(), 5);
    // The queue counts a track as active at once, while its process may take a moment to appear,
    // so this is polled.
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::descendants("yt-dlp").size(), 2, 30000);

    ModalAnswerer answerer;
    answerer.answerMessageBox(QMessageBox::No);
    // close() returns false when the window refuses, and every download must then go on as before.
    QVERIFY(!m_window->close());
    QVERIFY(answerer.allAnswered());
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Downloads in Progress"));
    // Waiting tracks count too: 2 running and 5 waiting make 7.
    QVERIFY(answerer.seenTexts().last().startsWith("There are 7 downloads in progress."));
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->activeDownloadCount(), 2);
    QCOMPARE(ChildProcesses::descendants("yt-dlp").size(), 2);

    answerer.answerMessageBox(QMessageBox::Yes);
    QVERIFY(m_window->close());
    QVERIFY(answerer.allAnswered());
    m_window.reset();
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcesses::descendants().isEmpty(), 30000);
    // Not even a partly written file may remain in the output folder.
    QCOMPARE(QDir(m_output).entryList(QDir::Files), QStringList());
}

void BatchTest::languageChangeWithDownloadsRunning_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // What the replaced launcher reports back. In the "no" row it has no effect, since the
    // launcher must not be called there.
    QTest::addColumn<bool>("launchStarts");

    QTest::newRow("no: keeps downloading") << QMessageBox::No << true;
    QTest::newRow("yes: stops, then restarts") << QMessageBox::Yes << true;
    QTest::newRow("yes, but the restart fails") << QMessageBox::Yes << false;
}

// Changing the language restarts the program. Agreeing has to store the language, close the window
// and end the downloads, all before the new instance is launched; declining has to leave
// everything as it was.
void BatchTest::languageChangeWithDownloadsRunning()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, launchStarts);

    qputenv("STANDIN_DELAY", "60");
    m_server->setRoute("/v1/catalog/us/albums/100", Response::json(albumAnswer(5)));
    startBatch(kAlbum);
    QCOMPARE(m_window->activeDownloadCount(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::descendants("yt-dlp").size(), 3, 30000);

    // The state at the moment the launcher is called, since the order of the steps cannot be told
    // afterwards. The -1 cannot be mistaken for a count of processes.
    struct Launch
    {
        bool windowShown = false;
        int tools = -1;
        QString language;
    };
    QList<Launch> launches;
    // Takes the place of the real launch, so no second instance starts. Its result decides whether
    // the restart counts as failed.
    m_window->setRestartLauncherForTesting([&](const QString &, const QStringList &) {
        launches.append({m_window->isVisible(), int(ChildProcesses::descendants("yt-dlp").size()),
                         QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift"))
                             .value(QStringLiteral("language"))
                             .toString()});
        return launchStarts;
    });

    ModalAnswerer answerer;
    answerer.answerMessageBox(answer);
    // A failed launch brings up a second box, which needs an answer of its own.
    if (!launchStarts)
        answerer.answerMessageBox(QMessageBox::Ok);
    const QList<QAction *> entries =
        m_window->customTitleBar()->findChild<QPushButton *>("menuButton")->menu()->actions();
    // The menu is walked by position: its third entry holds the languages, of which the fifth is
    // French. The check on the action's data below makes a reordered menu fail here and not
    // further on.
    QAction *french = entries.at(2)->menu()->actions().at(4);
    QCOMPARE(french->data().toString(), QStringLiteral("fr"));
    french->trigger();
    QVERIFY(answerer.allAnswered());
    QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join('\n')));

    // One question that names what stops; the quit question is not asked again.
    const QList<ModalAnswerer::Seen> seen = answerer.seen();
    QCOMPARE(seen.size(), launchStarts ? 1 : 2);
    QCOMPARE(seen.at(0).icon, QMessageBox::Question);
    QCOMPARE(seen.at(0).title, QStringLiteral("Change Language"));
    // 3 running and 2 waiting tracks make the 5 named in the question.
    QVERIFY2(seen.at(0).text.contains(QStringLiteral("stops the 5 downloads")),
             qPrintable(seen.at(0).text));

    if (answer == QMessageBox::No) {
        QVERIFY(launches.isEmpty());
        QVERIFY(m_window->isVisible());
        // Triggering the action may have ticked it, so after No the tick has to be off again.
        QVERIFY(!french->isChecked());
        QCOMPARE(QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift"))
                     .value(QStringLiteral("language"))
                     .toString(),
                 QString());
        QCOMPARE(m_window->activeDownloadCount(), 3);
        QCOMPARE(ChildProcesses::descendants("yt-dlp").size(), 3);
        return;
    }

    QCOMPARE(launches.size(), 1);
    QVERIFY2(!launches.at(0).windowShown, "the new instance started before this one closed");
    // The running tools have ended before the launch, not merely been told to.
    QCOMPARE(launches.at(0).tools, 0);
    QCOMPARE(launches.at(0).language, QStringLiteral("fr"));
    // Holds for a failed launch as well: the window stays closed and the downloads are not
    // resumed.
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->activeDownloadCount(), 0);
    if (!launchStarts) {
        QCOMPARE(seen.at(1).icon, QMessageBox::Warning);
        QCOMPARE(seen.at(1).title, QStringLiteral("Restart Failed"));
    }
    QCOMPARE(QDir(m_output).entryList(QDir::Files), QStringList());
}

// The test class is declared in this source file, so its generated moc code has to be included
// after it.
SONORIFT_TEST_MAIN(BatchTest)
#include "tst_batch.moc"
