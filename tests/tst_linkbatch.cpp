// The parse flow without a window: the token it fetches when it has none, what it reports
// when it cannot, and how it ends when something else runs inside its waits.
#include "catalog/applemusicparser.h"
#include "catalog/applemusictokenmanager.h"
#include "catalog/linkbatch.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Response = TestHttpServer::Response;
using Outcome = LinkBatch::Outcome;

namespace {

// The ids tie links and routes together: the link ending in 100 is looked up under albums/100, the
// one ending in 200 under songs/200.
const QString kTokenPath = QStringLiteral("/api/apple_token.php");
const QString kAlbumPath = QStringLiteral("/v1/catalog/us/albums/100");
const QString kSongPath = QStringLiteral("/v1/catalog/us/songs/200");
// The bullet in front belongs to the input; run() gets the links with it and has to find the
// address behind it.
const QString kAlbum = QStringLiteral("• https://music.apple.com/us/album/night-drive/100");
const QString kSong = QStringLiteral("• https://music.apple.com/us/song/solo/200");

// An album with two tracks. Together with the single song below, a complete run of both links
// yields 2 + 1 = 3 tracks.
QByteArray albumAnswer()
{
    return "{\"data\": [{\"attributes\": {\"name\": \"Night Drive\", \"artistName\": \"Ivy\"},"
           " \"relationships\": {\"tracks\": {\"data\": ["
           "{\"attributes\": {\"name\": \"One\", \"artistName\": \"Ivy\"}},"
           "{\"attributes\": {\"name\": \"Two\", \"artistName\": \"Ivy\"}}]}}}]}";
}

// No relationships here: a song's one track comes from its own attributes.
QByteArray songAnswer()
{
    return "{\"data\": [{\"attributes\": {\"name\": \"Solo\", \"artistName\": \"Ivy\"}}]}";
}

// What a modal dialog's exec() does to the loop it is opened from: that loop cannot
// return until this one ends.
void holdEventLoop(int milliseconds)
{
    QEventLoop hold;
    QTimer::singleShot(milliseconds, &hold, &QEventLoop::quit);
    // The nested loop goes on serving sockets and timers, so replies arrive and time-outs fall due
    // while the caller is held up here.
    hold.exec();
}

} // namespace

// Each row works with a server, parser and token manager of its own. A batch only borrows the
// latter two, so a test may replace or delete them, which is what the interruption rows do.
class LinkBatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tokenAndCatalogue_data();
    void tokenAndCatalogue();
    void finishedReplyOutlastingItsTimeOutIsAnAnswer();
    void interruptions_data();
    void interruptions();

private:
    // Replace the catalogue client or the token manager with one of this timing; a batch
    // made before keeps the earlier one.
    void useParserTiming(const AppleMusicParser::Timing &timing);
    void useTokenTiming(const AppleMusicTokenManager::Timing &timing);

    TestHttpServer *m_server = nullptr;
    // Must be null or point to a living parser, because useParserTiming() and cleanup() delete
    // whatever it holds.
    AppleMusicParser *m_parser = nullptr;
    AppleMusicTokenManager *m_tokens = nullptr;
};

void LinkBatchTest::init()
{
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    m_server->setRoute(kAlbumPath, Response::json(albumAnswer()));
    m_server->setRoute(kSongPath, Response::json(songAnswer()));
    // Both addresses lead to the local server. They are set before the two clients are created, so
    // they hold whether a client reads them then or at each request.
    qputenv("SONORIFT_API_ORIGIN", m_server->url(QString()).toString().toUtf8());
    qputenv("SONORIFT_TOKEN_ENDPOINT_URL", m_server->url(kTokenPath).toString().toUtf8());
    qputenv("SONORIFT_REQUEST_SIGNING_KEY", "test-signing-key-23char");
    // Attempts keep a long time-out: a slow answer must not pass for a lost one here.
    useParserTiming({15000, 50});
    useTokenTiming({15000, 50});
}

// Call this before constructing the LinkBatch that should use the new timing. On the first call
// from init() the pointer is null, and deleting null does nothing.
void LinkBatchTest::useParserTiming(const AppleMusicParser::Timing &timing)
{
    delete m_parser;
    m_parser = new AppleMusicParser(timing, this);
}

void LinkBatchTest::useTokenTiming(const AppleMusicTokenManager::Timing &timing)
{
    delete m_tokens;
    m_tokens = new AppleMusicTokenManager(timing, this);
}

void LinkBatchTest::cleanup()
{
    delete m_parser;
    m_parser = nullptr;
    delete m_tokens;
    m_tokens = nullptr;
    // Goes after the two clients that talk to it. The pointer needs no reset, as init() assigns a
    // new server before anything uses it.
    delete m_server;
    // The environment belongs to the whole process and would outlive the server whose address it
    // holds.
    qunsetenv("SONORIFT_API_ORIGIN");
    qunsetenv("SONORIFT_TOKEN_ENDPOINT_URL");
    qunsetenv("SONORIFT_REQUEST_SIGNING_KEY");
}

void LinkBatchTest::tokenAndCatalogue_data()
{
    QTest::addColumn<QString>("startUp");     // the fetch at start: "failed", "running", "none"
    QTest::addColumn<QString>("tokenAnswer"); // when Start Download is pressed
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("tokenRequests"); // made by the batch
    QTest::addColumn<int>("tokenAttempts"); // announced by the batch
    QTest::addColumn<int>("tracks");
    QTest::addColumn<QString>("failure");

    QTest::newRow("endpoint down at start, up at Start Download")
        << "failed"
        << "token" << int(Outcome::Resolved) << 1 << 1 << 3 << "";
    // The request was already made when counting starts, so the batch adds none. It still
    // announces one attempt, since it waits for that fetch as for its own.
    QTest::newRow("start-up fetch still running is joined")
        << "running"
        << "slow token" << int(Outcome::Resolved) << 0 << 1 << 3 << "";
    // Three attempts, each cut off by the 300 ms time-out that the test sets for this row; that is
    // where the 0.3 s in the text comes from.
    QTest::newRow("endpoint that never answers")
        << "failed"
        << "hang" << int(Outcome::TokenUnavailable) << 3 << 3 << 0 << "No answer within 0.3 s";
    // An empty failure column does not mean that no failure is expected: the test still requires
    // some text whenever the outcome is TokenUnavailable.
    QTest::newRow("endpoint refusing")
        << "failed"
        << "503" << int(Outcome::TokenUnavailable) << 3 << 3 << 0 << "";
    // The answer arrives and is valid JSON, but its token is refused, so it counts as a failed
    // attempt and is asked for again, three times in all. A token goes into a request header,
    // where a line break would start another header.
    QTest::newRow("token with a line break") << "none"
                                             << "crlf token" << int(Outcome::TokenUnavailable) << 3
                                             << 3 << 0 << "Invalid token in server response";
    // Without an endpoint there is nothing to try, so the batch ends with an outcome of its own
    // and zero attempts.
    QTest::newRow("no token endpoint configured")
        << "none"
        << "no endpoint" << int(Outcome::NoTokenEndpoint) << 0 << 0 << 0 << "";
}

void LinkBatchTest::tokenAndCatalogue()
{
    QFETCH(QString, startUp);
    QFETCH(QString, tokenAnswer);
    QFETCH(int, outcome);
    QFETCH(int, tokenRequests);
    QFETCH(int, tokenAttempts);
    QFETCH(int, tracks);
    QFETCH(QString, failure);

    // Done before any fetch starts and before the batch is built, so both use the short time-out.
    if (tokenAnswer == "hang")
        useTokenTiming({300, 50}); // meant to fire
    // Waits until the failure has been reported, so that the batch finds a manager that is idle
    // and has no token.
    if (startUp == "failed") {
        m_server->setRoute(kTokenPath, Response::withStatus(503));
        QSignalSpy failed(m_tokens, &AppleMusicTokenManager::tokenFailed);
        m_tokens->fetchToken();
        QVERIFY(failed.wait(30000));
    }
    if (tokenAnswer == "token") {
        m_server->setRoute(kTokenPath, Response::json("{\"token\": \"fresh\"}"));
    } else if (tokenAnswer == "slow token") {
        Response slow = Response::json("{\"token\": \"fresh\"}");
        // Keeps the fetch begun at start-up open long enough for the batch to find it running.
        slow.delayMs = 500;
        m_server->setRoute(kTokenPath, slow);
    } else if (tokenAnswer == "hang") {
        m_server->setRoute(kTokenPath, Response::withMode(Response::Mode::Hang));
    } else if (tokenAnswer == "503") {
        m_server->setRoute(kTokenPath, Response::withStatus(503));
    } else if (tokenAnswer == "crlf token") {
        // The doubled backslashes leave \r\n as JSON escapes, which become a real line break only
        // when the answer is parsed.
        m_server->setRoute(kTokenPath, Response::json("{\"token\": \"abc\\r\\nX-Injected: 1\"}"));
    } else if (tokenAnswer == "no endpoint") {
        qunsetenv("SONORIFT_TOKEN_ENDPOINT_URL");
        if (AppleMusicTokenManager::endpointConfigured())
            QSKIP("this build has a token endpoint compiled in");
    }
    if (startUp == "running") {
        m_tokens->fetchToken();
        // The start-up request has to reach the server before the count is taken below; otherwise
        // it would be charged to the batch.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(kTokenPath), 1, 20000);
    }
    const int tokenRequestsBefore = m_server->requestCount(kTokenPath);

    LinkBatch batch(m_parser, m_tokens);
    QSignalSpy states(&batch, &LinkBatch::stateChanged);
    QSignalSpy attempts(&batch, &LinkBatch::tokenAttempt);
    QSignalSpy started(&batch, &LinkBatch::linkStarted);
    QSignalSpy finished(&batch, &LinkBatch::finished);
    // run() returns only when the batch has ended; it waits in event loops of its own, so the
    // spies have received all their signals by then.
    QCOMPARE(int(batch.run({kAlbum, kSong})), outcome);

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), outcome);
    QCOMPARE(int(batch.outcome()), outcome);
    QCOMPARE(batch.state(), LinkBatch::State::Finished);
    QVERIFY(!batch.isActive());
    QCOMPARE(m_server->requestCount(kTokenPath) - tokenRequestsBefore, tokenRequests);
    QCOMPARE(attempts.size(), tokenAttempts);
    // The token comes first: no other state may be reported before the fetch.
    if (tokenAttempts > 0)
        QCOMPARE(states.first().first().value<LinkBatch::State>(), LinkBatch::State::FetchingToken);
    QCOMPARE(batch.tracks().size(), tracks);
    if (!failure.isEmpty())
        QCOMPARE(batch.tokenFailure(), failure);
    if (outcome == int(Outcome::TokenUnavailable))
        QVERIFY(!batch.tokenFailure().isEmpty());

    if (outcome == int(Outcome::Resolved)) {
        QCOMPARE(started.size(), 2);
        QCOMPARE(m_server->requestCount(kAlbumPath), 1);
        // The fetched token has made its way from the manager through the batch into the parser's
        // requests.
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer fresh"));
        QCOMPARE(batch.tracks().first().album, QStringLiteral("Night Drive"));
    } else {
        // Nothing was asked of the catalogue, and no link was blamed.
        QCOMPARE(started.size(), 0);
        QCOMPARE(m_server->requestCount(kAlbumPath) + m_server->requestCount(kSongPath), 0);
        // Covers the token with a line break too: a refused token is not passed on to the parser.
        QVERIFY(!m_parser->hasToken());
    }
    if (tokenAnswer == "no endpoint")
        QCOMPARE(m_server->requestCount(), 0);
}

void LinkBatchTest::finishedReplyOutlastingItsTimeOutIsAnAnswer()
{
    // A modal dialog opens while the album is being asked for and stays open past the
    // attempt's time-out (plus the coarse timer's 5 %); the answer arrives meanwhile. The
    // time-out stays far above what a loopback answer needs on a slow machine.
    const int timeoutMs = 5000;
    useParserTiming({timeoutMs, 50});
    m_parser->setToken(QStringLiteral("tok"));
    // The zero timer lets the server finish with the request before the hold begins, so the answer
    // can go out. The hold lasts 5000 * 3 / 2 = 7500 ms, well past 5000 ms plus 5 %, which is 5250
    // ms. When it ends, the reply is finished and the time-out overdue, and the reply has to win.
    connect(m_server, &TestHttpServer::requestReceived, this,
            [&] { QTimer::singleShot(0, this, [&] { holdEventLoop(timeoutMs * 3 / 2); }); });

    LinkBatch batch(m_parser, m_tokens);
    QCOMPARE(batch.run({kAlbum}), Outcome::Resolved);
    // A single request shows that the reply was accepted and not thrown away for a second attempt.
    QCOMPARE(m_server->requestCount(kAlbumPath), 1);
    QCOMPARE(batch.tracks().size(), 2);
    // The parser was given a token, so the batch had no reason to fetch one.
    QCOMPARE(m_server->requestCount(kTokenPath), 0);
}

void LinkBatchTest::interruptions_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("what");
    // Three moments times three actions give nine rows, named like "abort during token wait".
    for (const char *when : {"token wait", "catalogue request", "link signal"}) {
        for (const char *what : {"abort", "delete batch", "delete parser"})
            QTest::addRow("%s during %s", what, when) << when << what;
    }
}

void LinkBatchTest::interruptions()
{
    QFETCH(QString, when);
    QFETCH(QString, what);

    // A minute is far above the 20 seconds allowed below, so a run that simply waited for the
    // time-out would fail.
    if (when == "token wait")
        useTokenTiming({60000, 50});
    // On the heap, since some rows delete the batch while its run() is still on the stack.
    auto *batch = new LinkBatch(m_parser, m_tokens, this);
    // Becomes null when the batch is destroyed, which the plain pointer cannot show.
    QPointer<LinkBatch> watched(batch);
    QSignalSpy finished(batch, &LinkBatch::finished);
    bool done = false;
    const auto interrupt = [&] {
        // The signals that lead here can come more than once, and a second delete must not happen.
        // The flag is set before acting, so a signal caused by the action itself finds it set.
        if (done)
            return;
        done = true;
        if (what == "abort")
            batch->abort();
        else if (what == "delete batch")
            delete batch;
        else
            delete m_parser;
    };

    if (when == "token wait") {
        m_server->setRoute(kTokenPath, Response::withMode(Response::Mode::Hang));
        // The timer moves the interruption out of the signal and into the wait that follows it.
        // The "link signal" rows do the opposite and interrupt from inside the emission.
        connect(batch, &LinkBatch::tokenAttempt, this,
                [&] { QTimer::singleShot(50, this, interrupt); });
    } else {
        m_parser->setToken(QStringLiteral("tok"));
        if (when == "catalogue request")
            m_server->setHandler(kAlbumPath, [&](const TestHttpServer::Request &) {
                // Runs while the parser is waiting for this very answer. The answer is still
                // returned, though its receiver may be gone by then.
                interrupt();
                return Response::json(albumAnswer());
            });
        else
            connect(batch, &LinkBatch::linkStarted, this, interrupt);
    }

    QElapsedTimer clock;
    clock.start();
    // The result has to be Aborted even if the batch was deleted during the call. Losing the
    // parser counts as an abort as well.
    QCOMPARE(batch->run({kAlbum, kSong}), Outcome::Aborted);
    // Without this a row could pass although its interruption never took place.
    QVERIFY(done);
    // Ended at the interruption, not after the token's or the request's time-out.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    // The second link is never asked for.
    QCOMPARE(m_server->requestCount(kSongPath), 0);
    // A deleted batch can be checked only through the guarded pointer; its members must not be
    // touched any more.
    if (what == "delete batch") {
        QVERIFY(!watched);
    } else {
        // An abort is announced once, like any other end, and leaves no partial list of tracks
        // behind.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<Outcome>(), Outcome::Aborted);
        QCOMPARE(batch->state(), LinkBatch::State::Aborted);
        QVERIFY(batch->tracks().isEmpty());
        delete batch;
    }
    if (what == "delete parser") {
        // Already deleted by the interruption; cleared so that cleanup() does not delete it again.
        m_parser = nullptr;
    } else if (when != "token wait") { // that fetch still hangs
        // The parser serves the next batch as before.
        m_server->setRoute(kAlbumPath, Response::json(albumAnswer()));
        // A new batch on the same parser: an aborted or deleted batch must not leave the parser
        // waiting or unusable.
        LinkBatch next(m_parser, m_tokens);
        QCOMPARE(next.run({kAlbum}), Outcome::Resolved);
        QCOMPARE(next.tracks().size(), 2);
    }
}

SONORIFT_TEST_GUILESS_MAIN(LinkBatchTest)
#include "tst_linkbatch.moc"
