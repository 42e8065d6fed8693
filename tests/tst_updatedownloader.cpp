#include "platform/updatedownloader.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTest>
#include <QUrl>
#include <QtConcurrent>

#include <atomic>
#include <memory>

using Response = TestHttpServer::Response;

class UpdateDownloaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void defaultLimits();
    void largeBodyArrivesWithProgress();
    void failures_data();
    void failures();
    void redirectIsFollowed();
    void cancelDuringDrip();
    void stalledBodyEnds();
    void totalLimitEnds();
    void redirectProtocols_data();
    void redirectProtocols();

private:
    struct Run
    {
        WinInetDownloadResult result;
        QList<int> progress;
        qint64 elapsedMs = 0;
    };

    // The server answers on this thread's event loop, so the blocking call runs in the pool.
    Run download(const QUrl &url, const std::shared_ptr<std::atomic_bool> &cancel = {},
                 std::function<void(int)> onProgress = {});

    TestHttpServer server;
};

UpdateDownloaderTest::Run
UpdateDownloaderTest::download(const QUrl &url, const std::shared_ptr<std::atomic_bool> &cancel,
                               std::function<void(int)> onProgress)
{
    auto run = std::make_shared<Run>();
    const auto flag = cancel ? cancel : std::make_shared<std::atomic_bool>(false);
    QElapsedTimer clock;
    clock.start();
    QFuture<WinInetDownloadResult> future =
        QtConcurrent::run([address = url.toString(), flag, run, onProgress] {
            return UpdateDownloader::download(address, flag, [run, onProgress](int percent) {
                run->progress.append(percent); // read only after the future finished
                if (onProgress)
                    onProgress(percent);
            });
        });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 15000); }();
    run->elapsedMs = clock.elapsed();
    if (future.isFinished())
        run->result = future.result();
    return *run;
}

void UpdateDownloaderTest::init()
{
    UpdateDownloader::setLimitsForTesting(UpdateDownloader::Limits());
    server.clearRoutes();
    server.clearRequests();
    if (server.port() == 0)
        QVERIFY(server.listen());
}

void UpdateDownloaderTest::cleanup()
{
    UpdateDownloader::setLimitsForTesting(UpdateDownloader::Limits());
}

void UpdateDownloaderTest::defaultLimits()
{
    const UpdateDownloader::Limits limits = UpdateDownloader::limits();
    QCOMPARE(limits.connectSendReceiveMs, 20000);
    QCOMPARE(limits.totalMs, 120000);
}

void UpdateDownloaderTest::largeBodyArrivesWithProgress()
{
    QByteArray body(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 7919) >> 3);
    server.setRoute(QStringLiteral("/pkg"),
                    Response::bytes(body, QByteArrayLiteral("application/octet-stream")));

    const Run run = download(server.url(QStringLiteral("/pkg")));
    QVERIFY2(run.result.success, qPrintable(run.result.errorMessage));
    QVERIFY(!run.result.canceled);
    QVERIFY(run.result.errorMessage.isEmpty());
    QCOMPARE(run.result.data.size(), body.size());
    QVERIFY(run.result.data == body);
    // At most 64 KiB per read: a 3 MB body needs dozens of reads.
    QVERIFY(run.progress.size() >= 3 * 1024 / 64);
    QCOMPARE(run.progress.last(), 100);
    for (qsizetype i = 1; i < run.progress.size(); ++i)
        QVERIFY(run.progress.at(i) >= run.progress.at(i - 1));
    QCOMPARE(server.lastRequest().header("User-Agent"), QByteArrayLiteral("Sonorift/1.0"));
}

void UpdateDownloaderTest::failures_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("errorStart");
    QTest::newRow("404") << Response::withStatus(404) << false << QStringLiteral("HTTP status 404");
    QTest::newRow("500") << Response::withStatus(500) << false << QStringLiteral("HTTP status 500");
    QTest::newRow("400") << Response::withStatus(400) << false << QStringLiteral("HTTP status 400");
    QTest::newRow("refused port") << Response() << true
                                  << QStringLiteral("InternetOpenUrl failed: curl error 7: ");
    QTest::newRow("closed before the head")
        << Response::withMode(Response::Mode::Close) << false
        << QStringLiteral("InternetOpenUrl failed: curl error ");
    Response truncated = Response::bytes(QByteArray(1000, 'x'), QByteArrayLiteral("text/plain"));
    truncated.headers.append({QByteArrayLiteral("Content-Length"), QByteArrayLiteral("5000")});
    QTest::newRow("truncated body")
        << truncated << false << QStringLiteral("InternetReadFile failed: curl error 18: ");
}

void UpdateDownloaderTest::failures()
{
    QFETCH(Response, response);
    QFETCH(bool, refused);
    QFETCH(QString, errorStart);

    QUrl url = server.url(QStringLiteral("/pkg"));
    if (refused) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        url.setPort(probe.serverPort());
        probe.close();
    } else {
        server.setRoute(QStringLiteral("/pkg"), response);
    }

    const Run run = download(url);
    QVERIFY(!run.result.success);
    QVERIFY(!run.result.canceled);
    QVERIFY(run.result.data.isEmpty());
    QVERIFY2(run.result.errorMessage.startsWith(errorStart), qPrintable(run.result.errorMessage));
    if (errorStart.startsWith(QLatin1String("HTTP")))
        QCOMPARE(run.result.errorMessage, errorStart);
    else
        QVERIFY(run.result.errorMessage.size() > errorStart.size()); // curl's message follows
}

void UpdateDownloaderTest::redirectIsFollowed()
{
    Response moved = Response::withStatus(302);
    moved.headers.append(
        {QByteArrayLiteral("Location"), server.url(QStringLiteral("/x")).toEncoded()});
    server.setRoute(QStringLiteral("/r"), moved);
    server.setRoute(QStringLiteral("/x"), Response::text(QStringLiteral("payload")));

    const Run run = download(server.url(QStringLiteral("/r")));
    QVERIFY2(run.result.success, qPrintable(run.result.errorMessage));
    QCOMPARE(run.result.data, QByteArrayLiteral("payload"));
    QCOMPARE(server.requestCount(QStringLiteral("/x")), 1);
}

void UpdateDownloaderTest::cancelDuringDrip()
{
    Response drip = Response::bytes(QByteArray(64 * 1024, 'd'), QByteArrayLiteral("text/plain"));
    drip.dripChunkBytes = 1024;
    drip.dripIntervalMs = 20;
    server.setRoute(QStringLiteral("/pkg"), drip);

    auto cancel = std::make_shared<std::atomic_bool>(false);
    const Run run = download(server.url(QStringLiteral("/pkg")), cancel,
                             [cancel](int) { cancel->store(true); });
    QVERIFY(run.result.canceled);
    QVERIFY(!run.result.success);
    QVERIFY(run.result.data.isEmpty());
    QVERIFY(run.result.errorMessage.isEmpty());
    QCOMPARE(run.progress.size(), 1); // the next read never happened
    QVERIFY(run.elapsedMs < 1000);    // the whole drip takes over a second
}

void UpdateDownloaderTest::stalledBodyEnds()
{
    // Headers arrive, the body never does: the receive limit ends it as a failed read
    // (not as the total time-out, which is far away).
    UpdateDownloader::setLimitsForTesting({500, 120000});
    server.setRoute(QStringLiteral("/pkg"), Response::withMode(Response::Mode::HeadersThenHang));

    const Run run = download(server.url(QStringLiteral("/pkg")));
    QVERIFY(!run.result.success);
    QVERIFY(!run.result.canceled);
    QVERIFY(run.result.data.isEmpty());
    QVERIFY2(run.result.errorMessage.startsWith(
                 QLatin1String("InternetReadFile failed: curl error 28: ")),
             qPrintable(run.result.errorMessage));
    QVERIFY2(run.elapsedMs < 5000, QByteArray::number(run.elapsedMs).constData());
}

void UpdateDownloaderTest::totalLimitEnds()
{
    UpdateDownloader::setLimitsForTesting({20000, 700});
    Response drip = Response::bytes(QByteArray(100, 'd'), QByteArrayLiteral("text/plain"));
    drip.dripChunkBytes = 5;
    drip.dripIntervalMs = 100; // 2 s in all
    server.setRoute(QStringLiteral("/pkg"), drip);

    const Run run = download(server.url(QStringLiteral("/pkg")));
    QVERIFY(!run.result.success);
    QVERIFY(!run.result.canceled);
    QVERIFY(run.result.data.isEmpty());
    QCOMPARE(run.result.errorMessage, QStringLiteral("WinINet download timed out"));
    QVERIFY(run.elapsedMs >= 700);
    QVERIFY2(run.elapsedMs < 1900, QByteArray::number(run.elapsedMs).constData());
}

void UpdateDownloaderTest::redirectProtocols_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("protocols");
    QTest::newRow("https") << QUrl(QStringLiteral("https://example.com/a")) << QByteArray("https");
    QTest::newRow("HTTPS") << QUrl(QStringLiteral("HTTPS://example.com/a")) << QByteArray("https");
    QTest::newRow("http") << QUrl(QStringLiteral("http://example.com/a"))
                          << QByteArray("http,https");
    QTest::newRow("HTTP") << QUrl(QStringLiteral("HTTP://example.com/a"))
                          << QByteArray("http,https");
    QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://example.com/a")) << QByteArray("https");
    QTest::newRow("empty") << QUrl() << QByteArray("https");
}

void UpdateDownloaderTest::redirectProtocols()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, protocols);
    QCOMPARE(UpdateDownloader::allowedRedirectProtocols(url), protocols);
}

SONORIFT_TEST_GUILESS_MAIN(UpdateDownloaderTest)
#include "tst_updatedownloader.moc"
