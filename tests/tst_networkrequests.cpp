/*
 * Sends requests made by the helpers to a local HTTP server and looks at both ends of the
 * exchange: the paths and headers the server recorded, and the error, body and time-out state of
 * the reply. Each case gets a fresh server and access manager and sets its routes before its first
 * request. Waiting is done through a QSignalSpy, which runs the event loop that the connections
 * and deadlines need; signals are therefore connected before the wait begins.
 */
#include "config/networkrequests.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using Response = TestHttpServer::Response;
using Agent = NetworkRequests::Agent;
using Redirects = NetworkRequests::Redirects;

// QFETCH and addColumn carry their values in a QVariant, which needs these types registered. The
// macro has to stand at global scope and before the first use.
Q_DECLARE_METATYPE(NetworkRequests::Agent)
Q_DECLARE_METATYPE(NetworkRequests::Redirects)

class NetworkRequestsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void agentAndRedirectsAsTheServerSeesThem_data();
    void agentAndRedirectsAsTheServerSeesThem();
    void deadlineAbortsATricklingServer();
    void finishedOrReleasedReplyIsNotTimedOut();

private:
    TestHttpServer *m_server = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
};

void NetworkRequestsTest::init()
{
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    m_manager = new QNetworkAccessManager(this);
}

void NetworkRequestsTest::cleanup()
{
    // A failed check returns from the test before its own `delete reply`. Replies are children of
    // the manager, so they go here, while the server they talk to still exists.
    delete m_manager;
    delete m_server;
}

void NetworkRequestsTest::agentAndRedirectsAsTheServerSeesThem_data()
{
    QTest::addColumn<Agent>("agent");
    QTest::addColumn<Redirects>("redirects");
    // Compared with the whole header, not its beginning: "Mozilla/5.0" fails as soon as anything
    // follows it.
    QTest::addColumn<QByteArray>("userAgent");

    QTest::newRow("browser, followed")
        << Agent::Browser << Redirects::Follow << QByteArray("Mozilla/5.0");
    QTest::newRow("desktop browser, followed")
        << Agent::DesktopBrowser << Redirects::Follow
        << QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");
    QTest::newRow("maker, followed")
        << Agent::Maker << Redirects::Follow << QByteArray("Sonorift/1.0");
    QTest::newRow("browser, verified")
        << Agent::Browser << Redirects::Verify << QByteArray("Mozilla/5.0");
}

void NetworkRequestsTest::agentAndRedirectsAsTheServerSeesThem()
{
    QFETCH(Agent, agent);
    QFETCH(Redirects, redirects);
    QFETCH(QByteArray, userAgent);

    Response moved = Response::withStatus(302);
    // Both hops stay on the same server, so its request list shows whether the redirect was
    // followed.
    moved.headers = {{"Location", m_server->url(QStringLiteral("/there")).toEncoded()}};
    m_server->setRoute(QStringLiteral("/here"), moved);
    m_server->setRoute(QStringLiteral("/there"), Response::text(QStringLiteral("arrived")));

    const QNetworkRequest request =
        NetworkRequests::make(m_server->url(QStringLiteral("/here")), agent, redirects);
    // A verified redirect waits for a handler to allow it; none does here, so only the
    // deadline ends that reply.
    QNetworkReply *reply =
        NetworkRequests::get(m_manager, request, redirects == Redirects::Verify ? 1000 : 0);
    // Tells a redirect that was held back from one that never arrived. Without it, a server that
    // did not answer would look the same as the verified row: no second request and a cancelled
    // reply.
    bool asked = false;
    connect(reply, &QNetworkReply::redirected, this, [&asked] { asked = true; });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(20000));

    // The first request is the one for /here. For a followed row the last one is /there, so the
    // two comparisons show that the agent survives the redirect.
    QCOMPARE(m_server->requests().first().header("User-Agent"), userAgent);
    QVERIFY(asked);
    if (redirects == Redirects::Follow) {
        QCOMPARE(m_server->requestCount(QStringLiteral("/there")), 1);
        QCOMPARE(m_server->lastRequest().header("User-Agent"), userAgent);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("arrived"));
        QVERIFY(!NetworkRequests::timedOut(reply));
    } else {
        // The target was not contacted at all. The error alone says only that the reply was
        // cancelled; timedOut() says that the deadline did it.
        QCOMPARE(m_server->requestCount(QStringLiteral("/there")), 0);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(NetworkRequests::timedOut(reply));
    }
    delete reply;
}

void NetworkRequestsTest::deadlineAbortsATricklingServer()
{
    // A byte every 50 ms keeps an idle time-out from ever firing; the whole body would take
    // a minute.
    Response trickle = Response::text(QString(1200, QLatin1Char('x')));
    // At one byte per 50 ms about 8 of the 1200 bytes are out when the 400 ms deadline comes, so
    // the reply is cut off in the middle of its body.
    trickle.dripChunkBytes = 1;
    trickle.dripIntervalMs = 50;
    m_server->setRoute(QStringLiteral("/slow"), trickle);

    QStringList events;
    // The callback takes `reply` by reference because the variable gets its value only when get()
    // returns; a copy would be taken before that. By the time the event loop runs the callback, it
    // is set.
    QNetworkReply *reply = NetworkRequests::get(
        m_manager, NetworkRequests::make(m_server->url(QStringLiteral("/slow")), Agent::Browser),
        400, [&events, &reply] {
            events << (reply->isRunning() ? QStringLiteral("timeout while running")
                                          : QStringLiteral("timeout after the end"));
        });
    connect(reply, &QNetworkReply::finished, this,
            [&events] { events << QStringLiteral("finished"); });
    bool progressed = false;
    connect(reply, &QNetworkReply::downloadProgress, this,
            [&progressed](qint64 received) { progressed = progressed || received > 0; });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(30000));

    QVERIFY(progressed); // the server was sending, not silent
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    QVERIFY(NetworkRequests::timedOut(reply));
    // The callback comes first, while the reply still runs, and each event comes once. A caller
    // can thus note the time-out before its finished handler is called.
    QCOMPARE(events,
             QStringList({QStringLiteral("timeout while running"), QStringLiteral("finished")}));
    delete reply;
}

void NetworkRequestsTest::finishedOrReleasedReplyIsNotTimedOut()
{
    m_server->setRoute(QStringLiteral("/quick"), Response::text(QStringLiteral("done")));
    m_server->setRoute(QStringLiteral("/silent"), Response::withMode(Response::Mode::Hang));
    const auto request = [this](const QString &path) {
        return NetworkRequests::make(m_server->url(path), Agent::Browser);
    };
    constexpr int kDeadlineMs = 300;

    int quickTimeouts = 0;
    // This reply is kept until the end of the test, well past its deadline, so a timer that
    // outlived the finished signal would still find it and be counted.
    QNetworkReply *quick = NetworkRequests::get(m_manager, request(QStringLiteral("/quick")),
                                                kDeadlineMs, [&quickTimeouts] { ++quickTimeouts; });
    QSignalSpy quickFinished(quick, &QNetworkReply::finished);
    QVERIFY(quickFinished.wait(20000));

    // Released before its deadline: its timer goes with it.
    int releasedTimeouts = 0;
    QPointer<QNetworkReply> released =
        NetworkRequests::get(m_manager, request(QStringLiteral("/silent")), kDeadlineMs,
                             [&releasedTimeouts] { ++releasedTimeouts; });
    delete released;

    // Started last with the same deadline, so by its end the deadlines above have passed.
    QNetworkReply *last =
        NetworkRequests::get(m_manager, request(QStringLiteral("/silent")), kDeadlineMs);
    QSignalSpy lastFinished(last, &QNetworkReply::finished);
    QVERIFY(lastFinished.wait(20000));
    QVERIFY(NetworkRequests::timedOut(last));

    // Checked only now, because right after the quick reply ended its deadline had not yet passed
    // and the counters would have been 0 in either case.
    QCOMPARE(quick->error(), QNetworkReply::NoError);
    QVERIFY(!NetworkRequests::timedOut(quick));
    QCOMPARE(quickTimeouts, 0);
    QCOMPARE(releasedTimeouts, 0);
    QCOMPARE(quick->readAll(), QByteArray("done"));
    delete quick;
    delete last;
}

// The Q_OBJECT class is defined in a .cpp, so the code moc makes for it has to be included after
// the class.
SONORIFT_TEST_GUILESS_MAIN(NetworkRequestsTest)
#include "tst_networkrequests.moc"
