#include "catalog/applemusictokenmanager.h"
#include "catalog/signedurl.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using Response = TestHttpServer::Response;

namespace {

// HMAC-SHA256 written out from RFC 2104, independent of QMessageAuthenticationCode.
QByteArray referenceHmacSha256(QByteArray key, const QByteArray &message)
{
    // SHA-256 works on 64-byte blocks. A longer key is replaced by its 32-byte digest, and a key
    // of exactly 64 bytes is used as it is.
    const int blockSize = 64;
    if (key.size() > blockSize)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    // Zero bytes fill the key up to one block: a 20-byte key gains 44 of them, and a 131-byte key,
    // hashed to 32 bytes above, gains 32.
    key.resize(blockSize, '\0');
    QByteArray inner(blockSize, '\0');
    QByteArray outer(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i) {
        inner[i] = char(key[i] ^ 0x36);
        outer[i] = char(key[i] ^ 0x5c);
    }
    // The inner digest goes into the outer hash as 32 raw bytes, not as hex text. The result is
    // raw too, so callers apply toHex() before comparing.
    const QByteArray innerHash =
        QCryptographicHash::hash(inner + message, QCryptographicHash::Sha256);
    return QCryptographicHash::hash(outer + innerHash, QCryptographicHash::Sha256);
}

// Both the environment variable set in init() and the expected signatures use this key, so the two
// sides cannot drift apart.
const QByteArray kKey = "test-signing-key-23char";

} // namespace

class TokenManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void hmacMatchesRfc4231_data();
    void hmacMatchesRfc4231();
    void signedUrlForFixedKeyAndTime();
    void signedUrlIsStableWithinASecond();

    void defaults();
    void answers_data();
    void answers();
    void requestIsSignedAndNamed();
    void unreachableEndpointTriesThreeTimesThreeSecondsApart();
    void silentEndpointTimesOutEachAttempt();

private:
    TestHttpServer *m_server = nullptr;
};

void TokenManagerTest::init()
{
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    qputenv("SONORIFT_TOKEN_ENDPOINT_URL",
            m_server->url(QStringLiteral("/api/apple_token.php")).toString().toUtf8());
    qputenv("SONORIFT_REQUEST_SIGNING_KEY", kKey);
}

void TokenManagerTest::cleanup()
{
    delete m_server;
    qunsetenv("SONORIFT_TOKEN_ENDPOINT_URL");
    qunsetenv("SONORIFT_REQUEST_SIGNING_KEY");
}

// The expected values are lower-case hex, as toHex() writes it. The 131-byte key is the row that
// takes the branch for keys longer than a block.
void TokenManagerTest::hmacMatchesRfc4231_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("mac");
    QTest::newRow("case 1")
        << QByteArray(20, '\x0b') << QByteArray("Hi There")
        << QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    QTest::newRow("case 2")
        << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
        << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    QTest::newRow("case 6 long key")
        << QByteArray(131, '\xaa')
        << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
        << QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

void TokenManagerTest::hmacMatchesRfc4231()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, mac);
    QCOMPARE(requestSignature(key, data), mac);
    // The test's own reference, which the request checks below rely on.
    QCOMPARE(referenceHmacSha256(key, data).toHex(), mac);
}

// A fixed time makes the whole URL predictable. The signature covers only the decimal text of the
// timestamp, not the path or the host.
void TokenManagerTest::signedUrlForFixedKeyAndTime()
{
    const qint64 ts = 1766275200;
    const QString expected =
        QStringLiteral("https://maker.example/api/apple_token.php?ts=1766275200&sig=") +
        QString::fromLatin1(referenceHmacSha256(kKey, "1766275200").toHex());
    QCOMPARE(buildSignedUrl(QStringLiteral("https://maker.example/api/apple_token.php"), kKey, ts),
             expected);
    // Guards the expected string itself: what follows "sig=" must be 64 characters, the hex form
    // of a 32-byte digest.
    QCOMPARE(expected.size() - expected.indexOf(QLatin1String("sig=")) - 4, 64);
}

void TokenManagerTest::signedUrlIsStableWithinASecond()
{
    const QString base = QStringLiteral("https://maker.example/x");
    QString first;
    QString second;
    qint64 before = 0;
    // Retry in the rare case the second turns between the two calls.
    do {
        // The second is read before and after the two calls. If both readings agree, both URLs
        // were built in that second, and the later comparison may use it as the timestamp.
        before = QDateTime::currentSecsSinceEpoch();
        first = buildSignedUrl(base);
        second = buildSignedUrl(base);
    } while (QDateTime::currentSecsSinceEpoch() != before);
    QCOMPARE(first, second);
    // Shows that the short overload takes its key from the environment and the current second as
    // its time. One second more must change the URL.
    QCOMPARE(first, buildSignedUrl(base, kKey, before));
    QVERIFY(buildSignedUrl(base, kKey, before + 1) != first);
}

// Pins the real timing, because several tests below replace it with much shorter values and would
// not notice a changed default.
void TokenManagerTest::defaults()
{
    AppleMusicTokenManager manager;
    QCOMPARE(manager.timing().attemptTimeoutMs, 15000);
    QCOMPARE(manager.timing().retryDelayMs, 3000);
    QCOMPARE(AppleMusicTokenManager::kMaxAttempts, 3);
}

void TokenManagerTest::answers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("result"); // the token, or the failure reason
    QTest::addColumn<int>("requests");

    QTest::newRow("token") << QByteArray("{\"token\": \"abc.def\"}") << 200 << true << "abc.def"
                           << 1;
    QTest::newRow("non-string token")
        << QByteArray("{\"token\": 5}") << 200 << false << "Invalid token in server response" << 3;
    QTest::newRow("empty token") << QByteArray("{\"token\": \"\"}") << 200 << false
                                 << "Invalid token in server response" << 3;
    QTest::newRow("error wins over token")
        << QByteArray("{\"error\": \"denied\", \"token\": \"abc\"}") << 200 << false << "denied"
        << 3;
    QTest::newRow("not JSON") << QByteArray("<html>") << 200 << false << "Invalid JSON response"
                              << 3;
    QTest::newRow("other object") << QByteArray("{\"hello\": 1}") << 200 << false
                                  << "Unexpected server response" << 3;
    QTest::newRow("HTTP error") << QByteArray("{\"token\": \"abc\"}") << 500 << false << "" << 3;
    // Would go raw into the catalogue's Authorization header.
    QTest::newRow("line break in token") << QByteArray("{\"token\": \"abc\\r\\nX-Injected: 1\"}")
                                         << 200 << false << "Invalid token in server response" << 3;
    QTest::newRow("DEL in token") << QByteArray("{\"token\": \"abc\\u007f\"}") << 200 << false
                                  << "Invalid token in server response" << 3;
}

void TokenManagerTest::answers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, ready);
    QFETCH(QString, result);
    QFETCH(int, requests);

    m_server->setRoute(QStringLiteral("/api/apple_token.php"), Response::json(body, status));
    AppleMusicTokenManager manager({15000, 20}, nullptr);
    QSignalSpy readySpy(&manager, &AppleMusicTokenManager::tokenReady);
    QSignalSpy failedSpy(&manager, &AppleMusicTokenManager::tokenFailed);
    manager.fetchToken();
    QTRY_COMPARE_WITH_TIMEOUT(readySpy.size() + failedSpy.size(), 1, 30000);
    QTest::qWait(100); // nothing further happens
    QCOMPARE(readySpy.size() + failedSpy.size(), 1);
    QCOMPARE(m_server->requestCount(), requests);
    if (ready) {
        QCOMPARE(readySpy.first().first().toString(), result);
        QCOMPARE(manager.currentToken(), result);
    } else if (status >= 400) {
        QVERIFY(!failedSpy.first().first().toString().isEmpty());
        QVERIFY(manager.currentToken().isEmpty());
    } else {
        QCOMPARE(failedSpy.first().first().toString(), result);
        QVERIFY(manager.currentToken().isEmpty());
    }
    QVERIFY(!manager.isFetching());
}

void TokenManagerTest::requestIsSignedAndNamed()
{
    m_server->setRoute(QStringLiteral("/api/apple_token.php"),
                       Response::json("{\"token\": \"t\"}"));
    AppleMusicTokenManager manager;
    QSignalSpy readySpy(&manager, &AppleMusicTokenManager::tokenReady);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    manager.fetchToken();
    QVERIFY(readySpy.wait(30000));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const TestHttpServer::Request request = m_server->lastRequest();
    const QString ts = request.query.queryItemValue(QStringLiteral("ts"));
    QVERIFY2(ts.toLongLong() >= before && ts.toLongLong() <= after, qPrintable(ts));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("sig")).toLatin1(),
             referenceHmacSha256(kKey, ts.toLatin1()).toHex());
    QCOMPARE(request.header("User-Agent"), QByteArray("Sonorift/1.0"));
}

namespace {

// A Qt message handler is a plain function and cannot capture anything, so what it records has to
// live outside the test.
QList<qint64> attemptTimes;
QElapsedTimer attemptClock;
QtMessageHandler previousHandler = nullptr;

// Finds attempts by the start of the manager's log message. If that text changes, no times are
// recorded and the test below fails on its count.
void recordAttempts(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QStringLiteral("[TokenManager] 拉取")))
        attemptTimes << attemptClock.elapsed();
    // Passing each message on keeps the normal test log complete while this handler is installed.
    previousHandler(type, context, message);
}

} // namespace

void TokenManagerTest::unreachableEndpointTriesThreeTimesThreeSecondsApart()
{
    // A port nobody listens on: every attempt is refused at once.
    quint16 closedPort = 0;
    {
        // Listening without a port number makes the system pick a free one. Leaving the block
        // closes the socket, and the number is then used as a closed port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    qputenv("SONORIFT_TOKEN_ENDPOINT_URL", QByteArray("http://127.0.0.1:") +
                                               QByteArray::number(closedPort) +
                                               "/api/apple_token.php");

    attemptTimes.clear();
    attemptClock.start();
    previousHandler = qInstallMessageHandler(recordAttempts);
    AppleMusicTokenManager manager;
    QSignalSpy readySpy(&manager, &AppleMusicTokenManager::tokenReady);
    QSignalSpy failedSpy(&manager, &AppleMusicTokenManager::tokenFailed);
    manager.fetchToken();
    const bool failed = failedSpy.wait(30000);
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // handler installed for later tests.
    qInstallMessageHandler(previousHandler);

    QVERIFY(failed);
    QCOMPARE(readySpy.size(), 0);
    QCOMPARE(attemptTimes.size(), 3);
    // No pause before the first attempt.
    QVERIFY2(attemptTimes[0] < 2500, qPrintable(QString::number(attemptTimes[0])));
    // Attempts at about 5, 3005 and 6010 ms give gaps of 3000 and 3005. The lower limit allows a
    // timer to be 5 % early (3000 - 150 = 2850); a doubled pause would reach 6000 and fail.
    for (int i = 1; i < 3; ++i) {
        // One pause between attempts, not two.
        const qint64 gap = attemptTimes[i] - attemptTimes[i - 1];
        QVERIFY2(gap >= 2850 && gap < 6000, qPrintable(QString::number(gap)));
    }
    QVERIFY(failedSpy.first().first().toString().contains(QStringLiteral("refused")));
}

void TokenManagerTest::silentEndpointTimesOutEachAttempt()
{
    m_server->setRoute(QStringLiteral("/api/apple_token.php"),
                       Response::withMode(Response::Mode::Hang));
    AppleMusicTokenManager manager({300, 20}, nullptr);
    QSignalSpy attempts(&manager, &AppleMusicTokenManager::attemptStarted);
    QSignalSpy failedSpy(&manager, &AppleMusicTokenManager::tokenFailed);
    manager.fetchToken();
    QVERIFY(manager.isFetching());
    QVERIFY(failedSpy.wait(30000));
    QCOMPARE(m_server->requestCount(), 3);
    QCOMPARE(attempts.size(), 3);
    QCOMPARE(attempts.last().at(0).toInt(), 3);
    QCOMPARE(failedSpy.first().first().toString(), QStringLiteral("No answer within 0.3 s"));
    QVERIFY(!manager.isFetching());

    // A later fetch starts again from the first attempt and makes all three again; a second
    // call while it runs joins it. (An answer is not awaited here: with this short time-out
    // a slow machine could take it for a lost one.)
    manager.fetchToken();
    manager.fetchToken();
    QCOMPARE(attempts.size(), 4);
    QCOMPARE(attempts.last().at(0).toInt(), 1);
    QVERIFY(failedSpy.wait(30000));
    QCOMPARE(m_server->requestCount(), 6);
    QCOMPARE(attempts.size(), 6);
    QCOMPARE(attempts.last().at(0).toInt(), 3);
    QVERIFY(!manager.isFetching());
}

SONORIFT_TEST_GUILESS_MAIN(TokenManagerTest)
#include "tst_tokenmanager.moc"
