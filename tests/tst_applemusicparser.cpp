/*
 * Runs AppleMusicParser against a local HTTP server and checks both the tracks it returns and the
 * requests it makes to get them. Before a test or data row, init() starts the server, names it as
 * the API origin through the environment and builds a parser with a test token; cleanup() undoes
 * this. A test first sets routes or handlers on the server, then calls the parser, and last counts
 * and reads the recorded requests. The final tests compare CatalogJsonReader with QJsonDocument on
 * the same bytes and check the order of the debug messages.
 */
#include "catalog/applemusicparser.h"
#include "catalog/cataloganswer.h"
#include "catalog/catalogjsonreader.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <algorithm>

using Response = TestHttpServer::Response;

namespace {

// Ends the whole test program through qFatal when the file can't be opened, so callers, among them
// handlers running inside the server, never have to deal with an empty body caused by a missing
// fixture.
QByteArray fixture(const char *name)
{
    // The path is built on the source directory compiled into the test, so the working directory
    // does not matter.
    QFile file(QStringLiteral(SONORIFT_SOURCE_DIR "/tests/fixtures/catalog/") +
               QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Builds one page with a single track named after the page number. The paging link counts in
// hundreds: page 1 gives "Track 1" and a link to offset=200, which a handler turns back into page
// 2 by dividing by 100.
QByteArray songsPage(int page, bool withNext)
{
    QByteArray body = "{\"data\": [{\"attributes\": {\"name\": \"Track " +
                      QByteArray::number(page) + "\", \"artistName\": \"X\"}}]";
    if (withNext)
        body += ", \"next\": \"/v1/catalog/us/playlists/pl.loop/tracks?offset=" +
                QByteArray::number((page + 1) * 100) + "\"";
    return body + "}";
}

// Global because a Qt message handler is a plain function and can't carry state of its own. It
// keeps its content between tests, so clear it before installing captureDebug().
QStringList capturedDebug;

// While this is installed, messages of other types than debug are dropped without being printed.
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        capturedDebug << message;
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data supplies the rows for the slot
// of the same name without that ending. As the class is declared in a .cpp file and uses Q_OBJECT,
// the .moc include at the end of the file is needed.
class AppleMusicParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after a test function, and for a test with data
    // once per row, so request counts start at zero for a row.
    void init();
    void cleanup();

    void classification_data();
    void classification();
    void extractSongId_data();
    void extractSongId();

    void defaultTiming();
    void noTokenSendsNothing();
    void sendsBearerAndUserAgent();
    void relativePathsAreCompleted_data();
    void relativePathsAreCompleted();
    void refusesAnotherOrigin();
    void redirects_data();
    void redirects();
    void answerSizeIsBounded_data();
    void answerSizeIsBounded();
    void secondAttemptSucceedsAfterOnePause();
    void emptyObjectIsAskedThreeTimes();
    void serverThatNeverAnswersTimesOutThreeTimes();

    void albumGivesItsOwnNameAndCover();
    void playlistFollowsThreePages();
    void playlistStopsAfterFiftyPages();
    void playlistKeepsFirstPageWhenSecondFails();
    void songWithoutArtworkHasNoCover();
    void artistCostsTwoRequests();
    void trackFromJsonSkipsUnusableSongs();
    void answersReadAsQJsonDocumentReadsThem_data();
    void answersReadAsQJsonDocumentReadsThem();
    void trackLinesOfAPageAreWrittenTogether();

private:
    // The playlist fixture with its two further pages of tracks.
    void servePlaylistOfThreePages();
    // Replaces the parser with one of this timing; attempts keep their full time unless a
    // test shortens them.
    void useTiming(int attemptTimeoutMs, int retryPauseMs, qint64 maxAnswerBytes = 0);
    // Both objects have the test object as parent, but cleanup() deletes them after a test rather
    // than leaving them until the end of the program.
    TestHttpServer *m_server = nullptr;
    AppleMusicParser *m_parser = nullptr;
};

// The order matters: the port is known only once the server listens, and the origin has to be in
// the environment before a parser is built that will ask it.
void AppleMusicParserTest::init()
{
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    qputenv("SONORIFT_API_ORIGIN", m_server->url(QString()).toString().toUtf8());
    // Short pauses, but attempts keep their full time: an answer that is merely slow must
    // never be taken for a lost one. Tests of the time-out itself use a server that never
    // answers.
    useTiming(15000, 50);
}

// Call this before the requests under test. A maxAnswerBytes of 0 means "leave the parser's
// default bound", not "no bytes allowed".
void AppleMusicParserTest::useTiming(int attemptTimeoutMs, int retryPauseMs, qint64 maxAnswerBytes)
{
    AppleMusicParser::Timing timing;
    timing.attemptTimeoutMs = attemptTimeoutMs;
    timing.retryPauseMs = retryPauseMs;
    if (maxAnswerBytes > 0)
        timing.maxAnswerBytes = maxAnswerBytes;
    // In init() the pointer is null and the delete does nothing; in a test that calls useTiming()
    // again it removes the parser made by init().
    delete m_parser;
    m_parser = new AppleMusicParser(timing, this);
    // The token belongs to one parser object, so a replacement without this line would send
    // nothing, as noTokenSendsNothing() shows.
    m_parser->setToken(QStringLiteral("test-token"));
}

// The parser goes before the server it talks to. Setting its pointer to null matters because the
// next init() goes through useTiming(), which deletes whatever m_parser points to.
void AppleMusicParserTest::cleanup()
{
    delete m_parser;
    m_parser = nullptr;
    delete m_server;
    qunsetenv("SONORIFT_API_ORIGIN");
}

// Pairs an entry as a user might paste it with the first API path it must lead to. The region and
// the id are taken from the link, so /gb/album/night-drive/1440857781 becomes
// /v1/catalog/gb/albums/1440857781.
void AppleMusicParserTest::classification_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("requestedPath"); // empty: nothing is asked

    const QString host = QStringLiteral("https://music.apple.com");
    QTest::newRow("song") << host + "/us/song/solo-song/1440857785"
                          << "/v1/catalog/us/songs/1440857785";
    QTest::newRow("album") << host + "/gb/album/night-drive/1440857781"
                           << "/v1/catalog/gb/albums/1440857781";
    // A numeric i names one song of the album, so the song is asked for and the album id is
    // ignored. In the next row i=abc is no number, and the link counts as the album again.
    QTest::newRow("album with song i") << host + "/us/album/night-drive/1440857781?i=1440857785"
                                       << "/v1/catalog/us/songs/1440857785";
    QTest::newRow("album with non-number i") << host + "/us/album/night-drive/1440857781?i=abc"
                                             << "/v1/catalog/us/albums/1440857781";
    // Playlist ids are not numbers: they may hold dots and dashes, and the id ends where the query
    // begins.
    QTest::newRow("playlist dots dashes query")
        << host + "/jp/playlist/road-trip/pl.u-abc.def-9?l=en"
        << "/v1/catalog/jp/playlists/pl.u-abc.def-9";
    QTest::newRow("artist") << host + "/fr/artist/ivy/909253"
                            << "/v1/catalog/fr/artists/909253";
    // A link need not start the entry; text in front of it is passed over.
    QTest::newRow("prefixed entry") << QStringLiteral("• ") + host + "/us/song/a/1"
                                    << "/v1/catalog/us/songs/1";
    QTest::newRow("words before album") << "my favourite " + host + "/us/album/x/77"
                                        << "/v1/catalog/us/albums/77";
    // Without a region of two lower-case letters the parser falls back to cn. The upper-case US in
    // the next row is not converted to us but gets the same fallback.
    QTest::newRow("no region") << QStringLiteral("https://music.apple.com/album/x/77")
                               << "/v1/catalog/cn/albums/77";
    QTest::newRow("upper-case region") << host + "/US/album/x/77"
                                       << "/v1/catalog/cn/albums/77";
    // The name segment between the kind and the id is required, so these four short forms must
    // cause no request at all.
    QTest::newRow("playlist without name") << host + "/us/playlist/pl.u-abc" << QString();
    QTest::newRow("album without name") << host + "/us/album/77" << QString();
    QTest::newRow("song without name") << host + "/us/song/1" << QString();
    QTest::newRow("artist without name") << host + "/us/artist/5" << QString();
    // Words after the id make a song or album link unusable. With ?i=5 the same trailing words do
    // no harm, since the song id 5 is read from the query.
    QTest::newRow("text after album") << host + "/us/album/x/77 great" << QString();
    QTest::newRow("text after song") << host + "/us/song/x/1 great" << QString();
    QTest::newRow("text after album with i") << host + "/us/album/x/77?i=5 great"
                                             << "/v1/catalog/us/songs/5";
    // In a URL path a segment of two dots means the parent, so such an id would change which
    // resource is asked for. It must be turned down before a request is made.
    QTest::newRow("dots only playlist") << host + "/us/playlist/x/.." << QString();
    QTest::newRow("unsupported kind") << host + "/us/music-video/x/123" << QString();
}

void AppleMusicParserTest::classification()
{
    QFETCH(QString, entry);
    QFETCH(QString, requestedPath);
    // Each path gets a usable song, so a successful answer never depends on the path and the
    // recorded request alone tells how the entry was classified.
    m_server->setFallbackHandler(
        [](const TestHttpServer::Request &) { return Response::json(fixture("song.json")); });
    m_parser->parseUrl(entry);
    // parseUrl() returns only after its requests are over, so a count of 0 here means that the
    // entry was turned down.
    if (requestedPath.isEmpty()) {
        QCOMPARE(m_server->requestCount(), 0);
        return;
    }
    // Only the first request is compared, because some kinds go on to ask for more; an artist, for
    // one, is followed by the top songs.
    QVERIFY(m_server->requestCount() >= 1);
    QCOMPARE(m_server->requests().first().path, requestedPath);
}

// The song id may come from the path or from an i parameter at any position in the query. An album
// link without i gives an empty string rather than the album id 9.
void AppleMusicParserTest::extractSongId_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("id");
    QTest::newRow("song path") << "https://music.apple.com/us/song/a/123"
                               << "123";
    QTest::newRow("song path with query") << "https://music.apple.com/us/song/a/123?l=en"
                                          << "123";
    QTest::newRow("album query") << "https://music.apple.com/us/album/a/9?i=456"
                                 << "456";
    QTest::newRow("album second query") << "https://music.apple.com/us/album/a/9?l=en&i=456"
                                        << "456";
    QTest::newRow("none") << "https://music.apple.com/us/album/a/9"
                          << "";
}

void AppleMusicParserTest::extractSongId()
{
    QFETCH(QString, entry);
    QFETCH(QString, id);
    QCOMPARE(AppleMusicParser::extractSongId(entry), id);
}

// Guards the figures used without useTiming(). Other tests lean on them: three attempts of 15000
// ms are the 45 s that the time-out test must stay well below.
void AppleMusicParserTest::defaultTiming()
{
    const AppleMusicParser fresh;
    QCOMPARE(fresh.timing().attemptTimeoutMs, 15000);
    QCOMPARE(fresh.timing().retryPauseMs, 2000);
    QCOMPARE(AppleMusicParser::kMaxAttempts, 3);
    QCOMPARE(AppleMusicParser::kMaxPlaylistPages, 50);
    QCOMPARE(fresh.timing().maxAnswerBytes, qint64(64) * 1024 * 1024);
}

void AppleMusicParserTest::noTokenSendsNothing()
{
    // Built here rather than taken from m_parser, which already has a token from useTiming(). It
    // therefore runs with the default pause of 2000 ms.
    AppleMusicParser tokenless;
    m_server->setRoute(QStringLiteral("/v1/catalog/us/songs/1"),
                       Response::json(fixture("song.json")));
    // Must be registered before the call. Qt Test fails the test if the message never comes, so
    // this also checks that the user is told.
    QTest::ignoreMessage(QtWarningMsg, "❌ Apple Music token 尚未设置，请稍后重试");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(tokenless.apiRequest(QStringLiteral("/v1/catalog/us/songs/1")).isEmpty());
    // Even with timers 5 % early, two pauses would take 3800 ms, so staying under 3500 ms shows
    // that the missing token ends the call without retries.
    QVERIFY(clock.elapsed() < 3500); // three attempts would have paused twice for 2 s
    QVERIFY(tokenless.parseSong(QStringLiteral("1"), QStringLiteral("us")).isEmpty());
    // Runs the event loop a little longer so that a request sent late would still be counted.
    QTest::qWait(50);
    QCOMPARE(m_server->requestCount(), 0);
}

void AppleMusicParserTest::sendsBearerAndUserAgent()
{
    m_server->setRoute(QStringLiteral("/v1/catalog/us/songs/1"),
                       Response::json(fixture("song.json")));
    const QJsonObject root = m_parser->apiRequest(QStringLiteral("/v1/catalog/us/songs/1"));
    QVERIFY(!root.isEmpty());
    QCOMPARE(m_server->requestCount(), 1);
    const TestHttpServer::Request request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer test-token"));
    QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/5.0"));
}

// Paging links come in both forms, with and without a leading slash; the third page of the
// playlist fixture is reached through one without.
void AppleMusicParserTest::relativePathsAreCompleted_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("leading slash") << "/v1/catalog/us/playlists/p/tracks?offset=100";
    QTest::newRow("no leading slash") << "v1/catalog/us/playlists/p/tracks?offset=100";
}

void AppleMusicParserTest::relativePathsAreCompleted()
{
    QFETCH(QString, path);
    m_server->setRoute(QStringLiteral("/v1/catalog/us/playlists/p/tracks"),
                       Response::json(fixture("song.json")));
    QVERIFY(!m_parser->apiRequest(path).isEmpty());
    QCOMPARE(m_server->lastRequest().path, QStringLiteral("/v1/catalog/us/playlists/p/tracks"));
    // The query must survive the completion of the path. If the offset were lost or escaped into
    // the path, paging would ask for the wrong tracks.
    QCOMPARE(m_server->lastRequest().query.queryItemValue(QStringLiteral("offset")),
             QStringLiteral("100"));
}

void AppleMusicParserTest::refusesAnotherOrigin()
{
    // A paging link that names another host must not receive the token.
    TestHttpServer other;
    QVERIFY(other.listen());
    // The other server would answer with a valid song, so an empty result can only come from the
    // refusal and not from a bad answer.
    other.setFallbackHandler(
        [](const TestHttpServer::Request &) { return Response::json(fixture("song.json")); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("已拒绝")));
    QVERIFY(m_parser->apiRequest(other.url(QStringLiteral("/v1/x")).toString()).isEmpty());
    QTest::qWait(50);
    QCOMPARE(other.requestCount(), 0);
}

// An origin is scheme, host and port together, so a change of port or of host name alone is enough
// to stop the redirect. The statuses vary to show that the rule does not hang on one redirect
// code.
void AppleMusicParserTest::redirects_data()
{
    // In the location, %1 is the origin's port and %2 the other server's.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("resolves");

    QTest::newRow("same origin") << 302 << "http://127.0.0.1:%1/v1/moved/1" << true;
    QTest::newRow("same origin, relative") << 302 << "/v1/moved/1" << true;
    QTest::newRow("same origin, 308") << 308 << "http://127.0.0.1:%1/v1/moved/1" << true;
    QTest::newRow("other port") << 302 << "http://127.0.0.1:%2/v1/moved/1" << false;
    QTest::newRow("other port, 307") << 307 << "http://127.0.0.1:%2/v1/moved/1" << false;
    QTest::newRow("other port, 301") << 301 << "http://127.0.0.1:%2/v1/moved/1" << false;
    // The same server under another name is another origin all the same.
    QTest::newRow("other host name") << 302 << "http://localhost:%1/v1/moved/1" << false;
}

void AppleMusicParserTest::redirects()
{
    QFETCH(int, status);
    QFETCH(QString, location);
    QFETCH(bool, resolves);

    TestHttpServer other;
    QVERIFY(other.listen());
    const QByteArray song = fixture("song.json");
    other.setFallbackHandler(
        [song](const TestHttpServer::Request &) { return Response::json(song); });
    // The ports are chosen at run time, so the rows carry placeholders. A location without them,
    // such as the relative one, passes through unchanged.
    location.replace(QStringLiteral("%1"), QString::number(m_server->port()))
        .replace(QStringLiteral("%2"), QString::number(other.port()));
    Response moved = Response::withStatus(status);
    moved.headers << qMakePair(QByteArray("Location"), location.toUtf8());
    m_server->setRoute(QStringLiteral("/v1/catalog/us/songs/1"), moved);
    // The target exists on our own server in all rows. In the "other host name" row it could be
    // reached, so a count of 0 there shows that the redirect was not followed.
    m_server->setRoute(QStringLiteral("/v1/moved/1"), Response::json(song));

    const QList<TrackInfo> tracks =
        m_parser->parseUrl(QStringLiteral("https://music.apple.com/us/song/solo/1"));
    QTest::qWait(50); // a request on its way to the other server would have arrived
    // Nothing reaches the other origin, so nor does the token.
    QCOMPARE(other.requestCount(), 0);
    if (resolves) {
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(m_server->requestCount(QStringLiteral("/v1/moved/1")), 1);
        // The last request is the redirected one: within the same origin the token must go along,
        // or the moved resource could not be read.
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer test-token"));
        return;
    }
    QVERIFY(tracks.isEmpty());
    QCOMPARE(m_server->requestCount(QStringLiteral("/v1/moved/1")), 0);
    // A failed attempt like any other: asked again, each time of the origin only.
    QCOMPARE(m_server->requestCount(QStringLiteral("/v1/catalog/us/songs/1")),
             AppleMusicParser::kMaxAttempts);
}

// An announced answer shows its size in the header, while an unannounced one can only be measured
// as its bytes arrive. Both ways have to lead to the same result on either side of the bound.
void AppleMusicParserTest::answerSizeIsBounded_data()
{
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<bool>("announced"); // with a Content-Length
    QTest::addColumn<bool>("resolves");

    const qint64 mib = 1024 * 1024;
    QTest::newRow("under the bound") << mib / 2 << true << true;
    QTest::newRow("under the bound, unannounced") << mib / 2 << false << true;
    QTest::newRow("over the bound, announced") << 64 * mib << true << false;
    QTest::newRow("over the bound, unannounced") << 64 * mib << false << false;
}

void AppleMusicParserTest::answerSizeIsBounded()
{
    QFETCH(qint64, padding);
    QFETCH(bool, announced);
    QFETCH(bool, resolves);

    // Lowers the bound to 1 MiB, or 1048576 bytes. The small rows pad with 524288 bytes and stay
    // under it; the large ones pad with 64 MiB.
    useTiming(15000, 50, 1024 * 1024);
    // Spaces after the document keep it valid JSON: only its size can refuse it.
    Response answer = Response::json(fixture("song.json"));
    answer.paddingBytes = padding;
    answer.announceLength = announced;
    m_server->setRoute(QStringLiteral("/v1/x"), answer);

    const QJsonObject root = m_parser->apiRequest(QStringLiteral("/v1/x"));
    QCOMPARE(!root.isEmpty(), resolves);
    if (resolves) {
        QCOMPARE(m_server->requestCount(), 1);
        return;
    }
    // Treated as a failed attempt, so asked again like one.
    QCOMPARE(m_server->requestCount(), AppleMusicParser::kMaxAttempts);
    // The count of sent bytes is final only when the server has no open connection left, so wait
    // for that before reading it.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 20000);
    // Each transfer was cut off near the bound, far from the whole answer.
    const qint64 whole = fixture("song.json").size() + padding;
    // With 64 MiB of padding, three full transfers would be a little over 192 MiB, and a quarter
    // of that is about 48 MiB. The wide margin leaves room for bytes already in socket buffers
    // when a transfer is cut off.
    QVERIFY2(m_server->bodyBytesSent() < AppleMusicParser::kMaxAttempts * whole / 4,
             qPrintable(QString::number(m_server->bodyBytesSent())));
}

void AppleMusicParserTest::secondAttemptSucceedsAfterOnePause()
{
    // A pause of 2 s is long enough to measure; the 50 ms set by init() would be lost in the
    // noise.
    useTiming(15000, 2000);
    int calls = 0;
    // The counter is captured by reference, so the handler may run only while this function does.
    // cleanup() deletes the server and the handler with it.
    m_server->setHandler(QStringLiteral("/v1/x"), [&calls](const TestHttpServer::Request &) {
        return ++calls == 1 ? Response::withStatus(500) : Response::json(fixture("song.json"));
    });
    QElapsedTimer clock;
    clock.start();
    const QJsonObject root = m_parser->apiRequest(QStringLiteral("/v1/x"));
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!root.isEmpty());
    QCOMPARE(m_server->requestCount(), 2);
    // 1900 ms is the pause of 2000 ms less the 5 % by which a timer may fire early.
    QVERIFY2(elapsed >= 1900, qPrintable(QString::number(elapsed)));
    const QList<TestHttpServer::Request> requests = m_server->requests();
    // Measured at the server between the two arrivals, so the wait is shown to lie between the
    // attempts and not before the first or after the last.
    QVERIFY(requests[1].elapsedMs - requests[0].elapsedMs >= 1900);
}

// An empty object is valid JSON with a good status, yet it counts as a failed attempt. Three
// attempts have two pauses between them, hence at least 2 x 1900 = 3800 ms.
void AppleMusicParserTest::emptyObjectIsAskedThreeTimes()
{
    useTiming(15000, 2000);
    m_server->setRoute(QStringLiteral("/v1/x"), Response::json("{}"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_parser->apiRequest(QStringLiteral("/v1/x")).isEmpty());
    QCOMPARE(m_server->requestCount(), 3);
    QVERIFY(clock.elapsed() >= 3800); // timers may fire up to 5 % early
    const QList<TestHttpServer::Request> requests = m_server->requests();
    QVERIFY(requests[1].elapsedMs - requests[0].elapsedMs >= 1900);
    QVERIFY(requests[2].elapsedMs - requests[1].elapsedMs >= 1900);
}

void AppleMusicParserTest::serverThatNeverAnswersTimesOutThreeTimes()
{
    useTiming(1000, 50);
    // The request is received and counted but gets no reply, so only the parser's own time-out can
    // end an attempt.
    m_server->setRoute(QStringLiteral("/v1/x"), Response::withMode(Response::Mode::Hang));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_parser->apiRequest(QStringLiteral("/v1/x")).isEmpty());
    QCOMPARE(m_server->requestCount(), 3);
    QVERIFY(clock.elapsed() >= 3 * 950); // timers may fire up to 5 % early
    // The given time-out was used: three default attempts would take 45 s.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
}

void AppleMusicParserTest::albumGivesItsOwnNameAndCover()
{
    m_server->setRoute(QStringLiteral("/v1/catalog/us/albums/1440857781"),
                       Response::json(fixture("album.json")));
    const QList<TrackInfo> tracks =
        m_parser->parseAlbum(QStringLiteral("1440857781"), QStringLiteral("us"));
    QCOMPARE(tracks.size(), 3); // the nameless track is left out
    QCOMPARE(tracks[0].title, QStringLiteral("Opening"));
    QCOMPARE(tracks[1].title, QStringLiteral("Midnight"));
    QCOMPARE(tracks[2].title, QStringLiteral("Closing"));
    for (const TrackInfo &track : tracks) {
        // Name and cover come from the album and are the same for its tracks, unlike in a
        // playlist, where a track's own values come first.
        QCOMPARE(track.album, QStringLiteral("Night Drive"));
        QCOMPARE(track.coverUrl, QStringLiteral("https://is1.example/album/400x400bb.jpg"));
    }
    // Seconds are padded to two digits and minutes are not: 245 s gives 4:05 and 59 s gives 0:59.
    QCOMPARE(tracks[0].duration, QStringLiteral("4:05"));
    QCOMPARE(tracks[0].previewUrl, QStringLiteral("https://audio.example/1.m4a"));
    QCOMPARE(tracks[1].duration, QStringLiteral("0:59"));
    QCOMPARE(tracks[1].artist, QStringLiteral("The Lanterns feat. Ivy"));
    QVERIFY(tracks[1].previewUrl.isEmpty());
    QCOMPARE(tracks[2].duration, QStringLiteral("0:00")); // not an integer reads as 0
    // The tracks are part of the album answer, so no second request is made for them.
    QCOMPARE(m_server->requestCount(), 1);
}

void AppleMusicParserTest::servePlaylistOfThreePages()
{
    m_server->setRoute(QStringLiteral("/v1/catalog/us/playlists/pl.u-abc.def"),
                       Response::json(fixture("playlist.json")));
    m_server->setHandler(
        QStringLiteral("/v1/catalog/us/playlists/pl.u-abc.def/tracks"),
        [](const TestHttpServer::Request &request) {
            // The server picks a handler by path alone, so the pages are told apart here. An
            // offset other than 100 gets the last page; a fault in paging shows in the request
            // count or the titles.
            const QString offset = request.query.queryItemValue(QStringLiteral("offset"));
            return Response::json(offset == QLatin1String("100") ? fixture("playlist-page2.json")
                                                                 : fixture("playlist-page3.json"));
        });
}

void AppleMusicParserTest::playlistFollowsThreePages()
{
    servePlaylistOfThreePages();
    const QList<TrackInfo> tracks = m_parser->parseUrl(
        QStringLiteral("https://music.apple.com/us/playlist/road-trip/pl.u-abc.def"));
    // One request for the playlist, which brings the first tracks with it, and one for each
    // further page.
    QCOMPARE(m_server->requestCount(), 3);
    QStringList titles;
    for (const TrackInfo &track : tracks)
        titles << track.title;
    QCOMPARE(titles, QStringList({QStringLiteral("First"), QStringLiteral("Second"),
                                  QStringLiteral("Third"), QStringLiteral("Fourth")}));
    QCOMPARE(tracks[0].coverUrl, QStringLiteral("https://is1.example/first/400x400.jpg"));
    const QString playlistCover = QStringLiteral("https://is1.example/pl/400x400cc.jpg");
    // A track without artwork takes the cover of the playlist. That cover is known only from the
    // first answer, so it has to be carried along to the later pages.
    QCOMPARE(tracks[1].coverUrl, playlistCover);
    QCOMPARE(tracks[2].coverUrl, playlistCover); // page 2 without artwork
    QCOMPARE(tracks[3].coverUrl, QStringLiteral("https://is1.example/fourth/400x400.jpg"));
    QCOMPARE(tracks[2].album, QStringLiteral("CC"));
}

void AppleMusicParserTest::playlistStopsAfterFiftyPages()
{
    // The playlist itself counts as page 1 but holds no tracks here, only the link to the next
    // page, so the tracks found later come from the paged requests alone.
    m_server->setRoute(
        QStringLiteral("/v1/catalog/us/playlists/pl.loop"),
        Response::json("{\"data\": [{\"attributes\": {\"name\": \"Loop\"},"
                       " \"relationships\": {\"tracks\": {\"data\": [],"
                       " \"next\": \"/v1/catalog/us/playlists/pl.loop/tracks?offset=100\"}}}]}"));
    m_server->setHandler(QStringLiteral("/v1/catalog/us/playlists/pl.loop/tracks"),
                         [](const TestHttpServer::Request &request) {
                             const int offset =
                                 request.query.queryItemValue(QStringLiteral("offset")).toInt();
                             // Passing true gives each page a further link, so the data never ends
                             // the loop. The page at offset 4900 still points to offset 5000,
                             // which must not be asked for.
                             return Response::json(songsPage(offset / 100, true));
                         });
    const QList<TrackInfo> tracks =
        m_parser->parsePlaylist(QStringLiteral("pl.loop"), QStringLiteral("us"));
    // The rule, not a count a retry could change: the playlist and pages 1 to 49 are asked
    // for, nothing after the fiftieth page.
    QSet<int> pagesAsked;
    for (const TestHttpServer::Request &request : m_server->requests()) {
        if (request.path.endsWith(QLatin1String("/tracks")))
            pagesAsked << request.query.queryItemValue(QStringLiteral("offset")).toInt() / 100;
    }
    // A set ignores a page asked for twice. With 49 different pages, a lowest of 1 and a highest
    // of 49, there can be no gap. This check also comes first because QCOMPARE returns on failure,
    // which keeps the lines below from reading an empty set.
    QCOMPARE(pagesAsked.size(), 49);
    QCOMPARE(*std::min_element(pagesAsked.cbegin(), pagesAsked.cend()), 1);
    QCOMPARE(*std::max_element(pagesAsked.cbegin(), pagesAsked.cend()), 49);
    QCOMPARE(m_server->requestCount(QStringLiteral("/v1/catalog/us/playlists/pl.loop")), 1);
    QCOMPARE(tracks.size(), 49);
    QCOMPARE(tracks.last().title, QStringLiteral("Track 49"));
}

void AppleMusicParserTest::playlistKeepsFirstPageWhenSecondFails()
{
    m_server->setRoute(QStringLiteral("/v1/catalog/us/playlists/pl.u-abc.def"),
                       Response::json(fixture("playlist.json")));
    m_server->setRoute(QStringLiteral("/v1/catalog/us/playlists/pl.u-abc.def/tracks"),
                       Response::withStatus(503));
    const QList<TrackInfo> tracks =
        m_parser->parsePlaylist(QStringLiteral("pl.u-abc.def"), QStringLiteral("us"));
    // The two tracks already read are kept when a later page fails for good; the failed page costs
    // its three attempts and ends the paging.
    QCOMPARE(tracks.size(), 2);
    QCOMPARE(m_server->requestCount(QStringLiteral("/v1/catalog/us/playlists/pl.u-abc.def/tracks")),
             3);
}

void AppleMusicParserTest::songWithoutArtworkHasNoCover()
{
    // The region de is part of the route, so this also checks that parseSong() puts its region
    // argument into the path.
    m_server->setRoute(QStringLiteral("/v1/catalog/de/songs/1440857785"),
                       Response::json(fixture("song.json")));
    const QList<TrackInfo> tracks =
        m_parser->parseSong(QStringLiteral("1440857785"), QStringLiteral("de"));
    QCOMPARE(tracks.size(), 1);
    QCOMPARE(tracks[0].title, QStringLiteral("Solo Song"));
    QCOMPARE(tracks[0].album, QStringLiteral("Singles"));
    QCOMPARE(tracks[0].duration, QStringLiteral("1:00"));
    // Missing artwork and previews leave the fields empty and do not make the song unusable.
    QVERIFY(tracks[0].coverUrl.isEmpty());
    QVERIFY(tracks[0].previewUrl.isEmpty());
}

void AppleMusicParserTest::artistCostsTwoRequests()
{
    m_server->setRoute(QStringLiteral("/v1/catalog/us/artists/909253"),
                       Response::json(fixture("artist.json")));
    m_server->setRoute(QStringLiteral("/v1/catalog/us/artists/909253/view/top-songs"),
                       Response::json(fixture("top-songs.json")));
    const QList<TrackInfo> tracks =
        m_parser->parseArtist(QStringLiteral("909253"), QStringLiteral("us"));
    // The artist answer is asked for first and the songs come from the top-songs view, so one
    // artist costs exactly two requests when both succeed.
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(tracks.size(), 2);
    QCOMPARE(tracks[0].title, QStringLiteral("Hit One"));
    QCOMPARE(tracks[0].coverUrl, QStringLiteral("https://is1.example/hit/400x400.jpg"));
    QCOMPARE(tracks[1].title, QStringLiteral("Hit Two"));
    QVERIFY(tracks[1].coverUrl.isEmpty());

    // A failing artist answer ends before the top songs are asked for.
    m_server->clearRequests();
    // The object has a data member and so is not empty: unlike "{}" it is not asked for again. The
    // top-songs route is still set, so a count of 1 shows that the parser stopped by itself.
    m_server->setRoute(QStringLiteral("/v1/catalog/us/artists/909253"),
                       Response::json("{\"data\": []}"));
    QVERIFY(m_parser->parseArtist(QStringLiteral("909253"), QStringLiteral("us")).isEmpty());
    QCOMPARE(m_server->requestCount(), 1);
}

// An empty title marks a song as unusable. trackFromJson() reports it that way, and appendTracks()
// leaves such entries out of the list.
void AppleMusicParserTest::trackFromJsonSkipsUnusableSongs()
{
    QVERIFY(AppleMusicParser::trackFromJson(QJsonObject(), QStringLiteral("c")).title.isEmpty());
    QJsonObject emptyAttributes{{QStringLiteral("attributes"), QJsonObject()}};
    const TrackInfo empty = AppleMusicParser::trackFromJson(emptyAttributes, QStringLiteral("c"));
    QVERIFY(empty.title.isEmpty());
    // The fallback cover "c" is not filled in either, so an unusable song comes back without a
    // cover.
    QVERIFY(empty.coverUrl.isEmpty());

    // The number 42 must not be turned into the title "42". The empty previews array also checks
    // that a first element is not taken for granted.
    QJsonObject wrongTypes{{QStringLiteral("attributes"),
                            QJsonObject{{QStringLiteral("name"), 42},
                                        {QStringLiteral("artistName"), QStringLiteral("A")},
                                        {QStringLiteral("previews"), QJsonArray()}}}};
    QVERIFY(AppleMusicParser::trackFromJson(wrongTypes, QString()).title.isEmpty());
    QList<TrackInfo> out;
    AppleMusicParser::appendTracks(QJsonArray{wrongTypes, emptyAttributes}, QString(), out);
    QVERIFY(out.isEmpty());
    // Each placeholder is replaced wherever it stands, not just the first time: {w} occurs twice
    // here and becomes 400 in both places.
    QCOMPARE(AppleMusicParser::coverFromTemplate(QStringLiteral("a/{w}x{h}/{w}.jpg")),
             QStringLiteral("a/400x400/400.jpg"));
}

// The one-pass reader may refuse a body but must not read it differently from QJsonDocument. A row
// with false is therefore no error by itself: it says that the body has to be handed on.
void AppleMusicParserTest::answersReadAsQJsonDocumentReadsThem_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("taken"); // taken by the one-pass reader, not handed on
    QTest::newRow("playlist") << fixture("playlist.json") << true;
    QTest::newRow("album") << fixture("album.json") << true;
    QTest::newRow("page") << fixture("playlist-page2.json") << true;
    // Raw string literals let the backslashes reach the reader as JSON escapes. The name holds a
    // surrogate pair written in mixed case and, at the end, a high surrogate without its partner.
    QTest::newRow("escapes, lone surrogate")
        << QByteArray(
               R"({"data":[{"attributes":{"name":"\"q\" \\ \/ \b\f\n\r\t \u00e9\uD83D\ude00 \ud800",)"
               R"("artistName":"\u0041","previews":[{"url":"p"},{"url":"q"}]}}]})")
        << true;
    QTest::newRow("multi-byte UTF-8")
        << QByteArray("{\"data\":[{\"attributes\":{\"name\":\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"
                      "\xef\xbf\xbe\xf4\x8f\xbf\xbf\"}}]}")
        << true;
    // QJsonDocument keeps the last value of a repeated key, even one of the wrong type. A reader
    // that fills its result as it goes must drop what it took before: name becomes B, and the
    // artwork, the second attributes and next end up without a usable value.
    QTest::newRow("keys given twice: the last counts")
        << QByteArray(
               R"({"data":[{"attributes":{"name":"A","name":"B","artwork":{"url":"x"},)"
               R"("artwork":5}},{"attributes":{"name":"C"},"attributes":[1]}],"next":"n","next":1})")
        << true;
    // The track already read from the first data has to be dropped when the second turns out to be
    // a string.
    QTest::newRow("data given twice, the last not an array")
        << QByteArray(R"({"data":[{"attributes":{"name":"A"}}],"data":"x"})") << true;
    // The second relationships replaces the first as a whole. Its tracks hold only a next link, so
    // track A must not survive from the earlier value.
    QTest::newRow("relationships given twice")
        << QByteArray(
               R"({"data":[{"relationships":{"tracks":{"data":[{"attributes":{"name":"A"}}],)"
               R"("next":"n"}},"relationships":{"tracks":{"next":"m"}}}]})")
        << true;
    // Covers exponents, fractions, minus zero and both sides of the 64-bit range:
    // 9223372036854775808 is one more than a qint64 holds, while -9223372036854775808 just fits.
    // The last duration is no number at all.
    QTest::newRow("numbers")
        << QByteArray(R"({"data":[{"attributes":{"name":"A","durationInMillis":1.5e5}},)"
                      R"({"attributes":{"name":"B","durationInMillis":9223372036854775808}},)"
                      R"({"attributes":{"name":"C","durationInMillis":-0}},)"
                      R"({"attributes":{"name":"D","durationInMillis":245000.0}},)"
                      R"({"attributes":{"name":"E","durationInMillis":-9223372036854775808}},)"
                      R"({"attributes":{"name":"F","durationInMillis":true}}]})")
        << true;
    QTest::newRow("spaces between everything")
        << QByteArray(" \t\r\n{ \"data\" : [ { \"attributes\" : { \"name\" : \"A\" } } ] }\n ")
        << true;
    QTest::newRow("empty object") << QByteArray("{}") << true;
    // Text that is not kept must still be checked. Otherwise the reader would take a body that it
    // has to hand on.
    QTest::newRow("invalid UTF-8 in an unread key")
        << QByteArray("{\"data\":[{\"attributes\":{\"name\":\"A\"}}],\"x\xff\":1}") << false;
    QTest::newRow("overlong UTF-8")
        << QByteArray("{\"data\":[{\"attributes\":{\"name\":\"\xc0\xaf\"}}]}") << false;
    QTest::newRow("encoded surrogate")
        << QByteArray("{\"data\":[{\"attributes\":{\"name\":\"\xed\xa0\x80\"}}]}") << false;
    QTest::newRow("byte order mark before the document")
        << QByteArray("\xef\xbb\xbf{\"data\":[{\"attributes\":{\"name\":\"A\"}}]}") << false;
    // The literal is split before the A because a hex escape in C++ takes in all hex digits that
    // follow, so \xbfA would be read as one escape.
    QTest::newRow("byte order mark in a title")
        << QByteArray("{\"data\":[{\"attributes\":{\"name\":\"\xef\xbb\xbf"
                      "A\"}}]}")
        << false;
    QTest::newRow("escaped byte order mark")
        << QByteArray(R"({"data":[{"attributes":{"name":"\uFEFFA"}}]})") << false;
    QTest::newRow("control character in a title")
        << QByteArray("{\"data\":[{\"attributes\":{\"name\":\"a\x01\tb\"}}]}") << false;
    // The escape stands for the letter a, so the key means "name". The reader hands such a body on
    // instead of overlooking the key.
    QTest::newRow("escaped key") << QByteArray(R"({"data":[{"attributes":{"n\u0061me":"A"}}]})")
                                 << false;
    QTest::newRow("unknown escape")
        << QByteArray(R"({"data":[{"attributes":{"name":"\x"}}]})") << false;
    // 1e400 is beyond the largest double, which is about 1.8e308.
    QTest::newRow("number out of range")
        << QByteArray(R"({"data":[{"attributes":{"name":"A","durationInMillis":1e400}}]})")
        << false;
    QTest::newRow("number without a leading digit")
        << QByteArray(R"({"data":[{"attributes":{"name":"A"}}],"x":.5})") << false;
    QTest::newRow("trailing comma")
        << QByteArray(R"({"data":[{"attributes":{"name":"A"}},]})") << false;
    QTest::newRow("truncated") << QByteArray(R"({"data":[{"attributes":{"name":"A)") << false;
    QTest::newRow("garbage after the document")
        << QByteArray(R"({"data":[{"attributes":{"name":"A"}}]}x)") << false;
    // The length is given because the constructor would otherwise stop at the NUL: the document
    // has 11 bytes and the NUL is the twelfth.
    QTest::newRow("NUL after the document") << QByteArray("{\"data\":[]}\0", 12) << false;
    QTest::newRow("array at the top") << QByteArray(R"([{"data":[]}])") << false;
    // The arrays alone are kMaxDepth deep and the object around them adds one level. The row
    // follows the constant, so it stays valid when the limit changes.
    QTest::newRow("nesting deeper than the reader goes")
        << QByteArray(R"({"data":[{"attributes":{"name":"A"}}],"x":)") +
               QByteArray(CatalogJsonReader::kMaxDepth, '[') +
               QByteArray(CatalogJsonReader::kMaxDepth, ']') + '}'
        << false;
}

void AppleMusicParserTest::answersReadAsQJsonDocumentReadsThem()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, taken);
    // For a body that QJsonDocument can't parse, object() is empty, so the expected answer is that
    // of an empty object.
    const CatalogAnswer expected = CatalogAnswer::fromJson(QJsonDocument::fromJson(body).object());
    CatalogAnswer read;
    QCOMPARE(CatalogJsonReader::read(body, read), taken);
    // The content of read counts only when the reader took the body. After a refusal nothing is
    // expected of it, so callers should not use it then.
    if (taken)
        QVERIFY(read == expected);
    // Checked for all rows: fromBody() has to give the same answer whether the fast reader takes
    // the body or not.
    QVERIFY(CatalogAnswer::fromBody(body) == expected);
}

void AppleMusicParserTest::trackLinesOfAPageAreWrittenTogether()
{
    servePlaylistOfThreePages();
    capturedDebug.clear();
    qInstallMessageHandler(captureDebug);
    const QList<TrackInfo> tracks =
        m_parser->parsePlaylist(QStringLiteral("pl.u-abc.def"), QStringLiteral("us"));
    // Removed before the first check, since a failing QCOMPARE returns at once and would leave the
    // capture running for later tests.
    qInstallMessageHandler(nullptr);
    QCOMPARE(tracks.size(), 4);

    // The lines each track gave before, in their order, one message per page.
    const QStringList pages{
        QStringLiteral("✅ 歌单歌曲: First by A\n✅ 歌单歌曲: Second by B"),
        QStringLiteral("✅ 歌单歌曲: Third by C\n⚠️ attributes 是空对象，跳过"),
        QStringLiteral("✅ 歌单歌曲: Fourth by D"),
    };
    QStringList trackMessages;
    for (const QString &message : std::as_const(capturedDebug)) {
        // Keeps the lines for added and for skipped tracks; a page's lines arrive as one message
        // with line breaks inside, so three pages must give three messages.
        if (message.contains(u"歌单歌曲") || message.contains(u"跳过"))
            trackMessages << message;
    }
    QCOMPARE(trackMessages, pages);
    // Each page's lines come after its request and before the next page is asked for.
    const auto at = [](const QString &text) { return capturedDebug.indexOf(text); };
    // The positions are those of whole messages in the captured list, so a smaller index means
    // written earlier. Page numbers in these messages start with the playlist itself as 1, which
    // makes the first paged request number 2.
    QVERIFY(at(pages[0]) <
            at(QStringLiteral("📄 继续解析歌单分页: 2 "
                              "/v1/catalog/us/playlists/pl.u-abc.def/tracks?offset=100")));
    QVERIFY(at(pages[1]) >
            at(QStringLiteral("📄 继续解析歌单分页: 2 "
                              "/v1/catalog/us/playlists/pl.u-abc.def/tracks?offset=100")));
    // The link for page 3 is logged as it came, without a leading slash; the text here has to
    // match that exactly to be found.
    QVERIFY(at(pages[1]) <
            at(QStringLiteral("📄 继续解析歌单分页: 3 "
                              "v1/catalog/us/playlists/pl.u-abc.def/tracks?offset=200")));
    QVERIFY(at(pages[2]) < at(QStringLiteral("🎉 歌单解析完成，共 4 首")));
    // indexOf() gives -1 for a message that is missing, and -1 would pass as "earlier" in the
    // first comparison. This check rules that out.
    QVERIFY(at(pages[0]) >= 0);
}

SONORIFT_TEST_GUILESS_MAIN(AppleMusicParserTest)
#include "tst_applemusicparser.moc"
