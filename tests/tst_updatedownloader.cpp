/*
 * Runs UpdateDownloader::download against servers inside the test process and checks the bytes,
 * progress, outcome flags and error text it hands back. The transfer runs on a pool thread through
 * the fixture's download(), while the test thread spins the event loop from which the servers
 * answer. Before each test or data row, init() restores the default limits, the CA path and an
 * empty route table; a test then adjusts these and sets its routes before it starts the transfer.
 * TestHttpServer gives the sized, dripping and hanging answers, UnannouncedOrigin bodies without a
 * length, and TlsOrigin https.
 */
#include "platform/updatedownloader.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

#include <atomic>
#include <memory>

using Response = TestHttpServer::Response;

namespace {

// https on 127.0.0.1 with a certificate made for this run by openssl. Each path gets a
// fixed raw answer; the paths asked for are recorded once the handshake passed.
class TlsOrigin : public QTcpServer
{
public:
    // Makes the certificate, loads it with its key and only then opens the port, so no client can
    // connect before both are ready. On failure it returns false with the reason in error, which
    // must not be null. Answers may be added afterwards, since they are looked up per request.
    bool start(QString *error)
    {
        if (!QSslSocket::supportsSsl()) {
            *error = QStringLiteral("Qt has no TLS backend");
            return false;
        }
        if (!m_folder.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        QProcess openssl;
        // Puts openssl's error output into the same stream, so readAll() below can quote it in the
        // failure text.
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        // The certificate is self-signed and so serves as its own CA file for the client. The
        // client connects to an address, not a host name, so the subjectAltName has to carry that
        // IP. With -nodes the key is written unencrypted and can be loaded without a passphrase.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                       m_folder.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                       caFile()});
        // Also covers an openssl that is not installed: the wait then fails, there is no output,
        // and errorString() gives the reason.
        if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            *error = QStringLiteral("openssl could not make a certificate: ") +
                     openssl.errorString() + QLatin1Char(' ') +
                     QString::fromLocal8Bit(openssl.readAll());
            return false;
        }
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caFile());
        QFile keyFile(m_folder.filePath(QStringLiteral("key.pem")));
        if (certificates.size() != 1 || !keyFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the certificate or key cannot be read");
            return false;
        }
        m_certificate = certificates.first();
        m_key = QSslKey(&keyFile, QSsl::Ec);
        // Listens on the one address the certificate names; the system picks a free port.
        if (m_key.isNull() || !listen(QHostAddress::LocalHost)) {
            *error = QStringLiteral("no key or no port");
            return false;
        }
        return true;
    }

    // The file exists only after start() succeeded, and it goes away with this object's temporary
    // folder, so the server has to outlive any transfer that uses it.
    QString caFile() const { return m_folder.filePath(QStringLiteral("cert.pem")); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    int requestCount(const QString &path) const { return int(m_paths.count(path)); }

    QHash<QString, QByteArray> answers; // path -> the whole raw answer

protected:
    // Overridden because the default creates a plain QTcpSocket. Here the raw descriptor goes into
    // a QSslSocket that takes the server's side of the handshake.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key have to be in place before startServerEncryption() begins the
        // handshake.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // The request may arrive in several pieces, so they are gathered here until the blank line
        // that ends the head. The lambda shares ownership, which keeps the buffer for as long as
        // the connection exists.
        auto received = std::make_shared<QByteArray>();
        // readyRead reports decrypted data, so a client that rejects the certificate never gets a
        // path recorded.
        connect(socket, &QSslSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            if (!received->contains("\r\n\r\n"))
                return;
            // The request line "GET /r HTTP/1.1" split at spaces has "/r" at index 1; value()
            // gives an empty path if there is none.
            const QString path = QString::fromLatin1(received->split(' ').value(1));
            // Emptied so that bytes arriving later do not count the same request again.
            received->clear();
            m_paths << path;
            socket->write(answers.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: "
                                              "0\r\nConnection: close\r\n\r\n"));
            // Closes only after the pending answer has been written.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QTemporaryDir m_folder;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QStringList m_paths;
};

// Plain http on 127.0.0.1 that answers every request with a head without a length and then
// a body of `bodyBytes` (endless when negative), 64 KiB every 20 ms, ended by closing.
class UnannouncedOrigin : public QTcpServer
{
public:
    // Copied when a client connects, so it has to be set before the transfer starts.
    qint64 bodyBytes = -1;

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/pkg").arg(serverPort())); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto received = std::make_shared<QByteArray>();
        // A child of the socket, so the timer cannot outlive the connection it writes to.
        auto *pace = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        const qint64 total = bodyBytes;
        connect(pace, &QTimer::timeout, socket, [socket, pace, sent, total] {
            // The last piece is cut to what is left: 262145 bytes go out as four pieces of 65536
            // and one of 1. An endless body gets full pieces throughout.
            const qint64 chunk = total < 0 ? 65536 : qMin<qint64>(65536, total - *sent);
            if (chunk > 0) {
                socket->write(QByteArray(chunk, 'u'));
                *sent += chunk;
            }
            // The head gave no length, so closing the connection is what tells the client the body
            // is complete. The timer stops first, so no further tick touches a closing socket. An
            // endless body never gets here.
            if (total >= 0 && *sent >= total) {
                pace->stop();
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QTcpSocket::readyRead, this, [socket, received, pace] {
            received->append(socket->readAll());
            // An active timer means the head has been sent, so further bytes from the client must
            // not cause a second one.
            if (pace->isActive() || !received->contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                          "Connection: close\r\n\r\n");
            pace->start(20);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Ends an endless body when the client goes away, as it does after it hits the size limit.
        connect(socket, &QTcpSocket::errorOccurred, pace, &QTimer::stop);
    }
};

// The target is percent-encoded, as a header needs it. The zero length tells the client that no
// body follows.
QByteArray redirectTo(const QUrl &url)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + url.toEncoded() +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// The length is taken from the body itself, so the client can tell a complete answer from a cut
// one.
QByteArray okWith(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A pattern for a failed transfer's text: the stage, then the library's code and its words,
// "curl error 7: ..." with curl, "(12029: ...)" with WinINet. A code of 0 leaves it open.
QString transferError(const char *stage, int curlCode, int winInetCode)
{
#ifdef Q_OS_WIN
    Q_UNUSED(curlCode);
    // Only the Windows code is used here: stage InternetOpenUrl with 12029 accepts
    // "InternetOpenUrl failed (12029: some words)" but not an empty explanation.
    const QString code = winInetCode ? QString::number(winInetCode) : QStringLiteral("\\d+");
    return QStringLiteral("^%1 failed \\(%2: \\S.*\\)$").arg(QLatin1String(stage), code);
#else
    Q_UNUSED(winInetCode);
    // Only the curl code is used here: stage InternetOpenUrl with 7 accepts "InternetOpenUrl
    // failed: curl error 7: some words". The stage names are the same on both platforms.
    const QString code = curlCode ? QString::number(curlCode) : QStringLiteral("\\d+");
    return QStringLiteral("^%1 failed: curl error %2: \\S.*$").arg(QLatin1String(stage), code);
#endif
}

// The dot also matches line breaks, so a library text of several lines still fits. Patterns carry
// their own ^ and $ where the whole text has to match.
bool matches(const QString &text, const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

} // namespace

class UpdateDownloaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void defaultLimits();
    void largeBodyArrivesWithProgress();
    void failures_data();
    void failures();
    void sizeLimit_data();
    void sizeLimit();
    void redirectIsFollowed();
    void cancelDuringDrip();
    void cancelWhileNothingArrives_data();
    void cancelWhileNothingArrives();
    void stallEnds_data();
    void stallEnds();
    void slowDripIsNotAStall();
    void totalLimitEnds();
    void redirectProtocols_data();
    void redirectProtocols();
    void redirectAcrossSchemes_data();
    void redirectAcrossSchemes();

private:
    // What one transfer left behind. If the wait in download() runs out, result keeps its default
    // value. The elapsed time is taken on the test thread and includes the short polling delay of
    // that wait.
    struct Run
    {
        WinInetDownloadResult result;
        QList<int> progress;
        qint64 elapsedMs = 0;
    };

    // The server answers on this thread's event loop, so the blocking call runs in the pool.
    // It is given the fixture's limits and CA file.
    Run download(const QUrl &url, const std::shared_ptr<std::atomic_bool> &cancel = {},
                 std::function<void(int)> onProgress = {});

    // Opened by the first init() and then kept for all tests, so its port stays the same while
    // routes and recorded requests are cleared.
    TestHttpServer m_server;
    UpdateDownloader::Limits m_limits;
    QString m_caFile;
};

UpdateDownloaderTest::Run
UpdateDownloaderTest::download(const QUrl &url, const std::shared_ptr<std::atomic_bool> &cancel,
                               std::function<void(int)> onProgress)
{
    // Shared with the worker, not a local object: if the wait below times out, this function
    // returns while the transfer may still write progress.
    auto run = std::make_shared<Run>();
    // Without a flag from the caller, the transfer gets one of its own that nobody sets.
    const auto flag = cancel ? cancel : std::make_shared<std::atomic_bool>(false);
    QElapsedTimer clock;
    clock.start();
    // Everything is captured by value, so the worker never reads the fixture's members from its
    // own thread.
    QFuture<WinInetDownloadResult> future = QtConcurrent::run(
        [address = url.toString(), given = m_limits, ca = m_caFile, flag, run, onProgress] {
            return UpdateDownloader::download(address, given, ca, flag,
                                              [run, onProgress](int percent) {
                                                  // read only after the future finished
                                                  run->progress.append(percent);
                                                  if (onProgress)
                                                      onProgress(percent);
                                              });
        });
    // The macro spins the event loop, which lets the servers answer. On failure it runs a plain
    // return, which a function that returns a Run cannot contain, so it sits in a void lambda; the
    // failure is recorded and execution goes on below.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 60000); }();
    run->elapsedMs = clock.elapsed();
    // result() blocks until the future is done, so it must not be called after a timed-out wait.
    if (future.isFinished())
        run->result = future.result();
    return *run;
}

// Qt Test calls this before each test function and before each data row, so limits or a CA path
// set by one row do not reach the next.
void UpdateDownloaderTest::init()
{
    m_limits = UpdateDownloader::Limits();
    m_caFile.clear();
    m_server.clearRoutes();
    m_server.clearRequests();
    if (m_server.port() == 0)
        QVERIFY(m_server.listen());
}

// Pins the default values: 20 s per phase, 2 min in total and 64 MiB, which is 67108864 bytes. A
// change to a default has to be made here too.
void UpdateDownloaderTest::defaultLimits()
{
    const UpdateDownloader::Limits shipped;
    QCOMPARE(shipped.connectSendReceiveMs, 20000);
    QCOMPARE(shipped.totalMs, 120000);
    QCOMPARE(shipped.maxBytes, qint64(64) * 1024 * 1024);
}

void UpdateDownloaderTest::largeBodyArrivesWithProgress()
{
    QByteArray body(3 * 1024 * 1024, Qt::Uninitialized);
    // The bytes vary with the position, so a lost, repeated or swapped block shows in the
    // comparison. Index 1 gives 7919 >> 3 = 989, stored as its low byte 221; index 2 gives 1979,
    // stored as 187.
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 7919) >> 3);
    m_server.setRoute(QStringLiteral("/pkg"),
                      Response::bytes(body, QByteArrayLiteral("application/octet-stream")));

    const Run run = download(m_server.url(QStringLiteral("/pkg")));
    QVERIFY2(run.result.success, qPrintable(run.result.errorMessage));
    QVERIFY(!run.result.canceled);
    QVERIFY(run.result.errorMessage.isEmpty());
    QCOMPARE(run.result.data.size(), body.size());
    QVERIFY(run.result.data == body);
    // At most 64 KiB per read: a 3 MB body needs dozens of reads.
    QVERIFY(run.progress.size() >= 3 * 1024 / 64);
    QCOMPARE(run.progress.last(), 100);
    // Equal neighbours are accepted, since several reads can fall within the same percent; only a
    // step back fails.
    for (qsizetype i = 1; i < run.progress.size(); ++i)
        QVERIFY(run.progress.at(i) >= run.progress.at(i - 1));
    QCOMPARE(m_server.lastRequest().header("User-Agent"), QByteArrayLiteral("Sonorift/1.0"));
}

// Rows for a server's refusal, a missing server and a broken transfer. The status rows expect the
// bare number as text, the others a stage with the library's own code.
void UpdateDownloaderTest::failures_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("error"); // a pattern
    QTest::newRow("404") << Response::withStatus(404) << false
                         << QStringLiteral("^HTTP status 404$");
    QTest::newRow("500") << Response::withStatus(500) << false
                         << QStringLiteral("^HTTP status 500$");
    QTest::newRow("400") << Response::withStatus(400) << false
                         << QStringLiteral("^HTTP status 400$");
    // The response is unused in this row. curl's 7 and WinINet's 12029 both say that no connection
    // could be made.
    QTest::newRow("refused port") << Response() << true
                                  << transferError("InternetOpenUrl", 7, 12029);
    QTest::newRow("closed before the head") << Response::withMode(Response::Mode::Close) << false
                                            << transferError("InternetOpenUrl", 0, 0);
    Response truncated = Response::bytes(QByteArray(1000, 'x'), QByteArrayLiteral("text/plain"));
    // The head promises 5000 bytes but the body has 1000, so the connection ends with 4000 still
    // due. curl reports that as 18, a partial file; the WinINet code is left open.
    truncated.headers.append({QByteArrayLiteral("Content-Length"), QByteArrayLiteral("5000")});
    QTest::newRow("truncated body")
        << truncated << false << transferError("InternetReadFile", 18, 0);
}

void UpdateDownloaderTest::failures()
{
    QFETCH(Response, response);
    QFETCH(bool, refused);
    QFETCH(QString, error);

    QUrl url = m_server.url(QStringLiteral("/pkg"));
    if (refused) {
        // Borrows a free port from the system and closes it again, so that nothing listens where
        // the transfer then connects.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        url.setPort(probe.serverPort());
        probe.close();
    } else {
        m_server.setRoute(QStringLiteral("/pkg"), response);
    }

    const Run run = download(url);
    QVERIFY(!run.result.success);
    QVERIFY(!run.result.canceled);
    // Holds for the truncated body too: the 1000 bytes that did arrive are not handed out.
    QVERIFY(run.result.data.isEmpty());
    QVERIFY2(matches(run.result.errorMessage, error), qPrintable(run.result.errorMessage));
}

void UpdateDownloaderTest::sizeLimit_data()
{
    QTest::addColumn<bool>("announced");   // the head carries the body's length
    QTest::addColumn<qint64>("bodyBytes"); // -1: a body that never ends
    QTest::addColumn<bool>("accepted");
    // Has to equal the limit set in sizeLimit(). The rows lie on both sides of the edge: 262144
    // bytes are accepted and 262145 are refused.
    const qint64 limit = 256 * 1024;
    QTest::newRow("announced over the limit") << true << limit + 1 << false;
    QTest::newRow("announced at the limit") << true << limit << true;
    QTest::newRow("unannounced, never ending") << false << qint64(-1) << false;
    QTest::newRow("unannounced over the limit") << false << limit + 1 << false;
    QTest::newRow("unannounced at the limit") << false << limit << true;
}

void UpdateDownloaderTest::sizeLimit()
{
    // Past the limit nothing more is read: a body that never ends ends at once, not by the
    // total time, which is out of reach.
    QFETCH(bool, announced);
    QFETCH(qint64, bodyBytes);
    QFETCH(bool, accepted);
    const qint64 limit = 256 * 1024;
    m_limits.maxBytes = limit;

    // Declared outside the branch because it has to live until the transfer ends. In the announced
    // rows it never listens.
    UnannouncedOrigin origin;
    QUrl url;
    if (announced) {
        m_server.setRoute(QStringLiteral("/pkg"),
                          Response::bytes(QByteArray(bodyBytes, 'a'),
                                          QByteArrayLiteral("application/octet-stream")));
        url = m_server.url(QStringLiteral("/pkg"));
    } else {
        origin.bodyBytes = bodyBytes;
        QVERIFY(origin.listen(QHostAddress::LocalHost));
        url = origin.url();
    }

    const Run run = download(url);
    QVERIFY(!run.result.canceled);
    if (accepted) {
        QVERIFY2(run.result.success, qPrintable(run.result.errorMessage));
        QCOMPARE(run.result.data.size(), bodyBytes);
        QVERIFY(!UpdateDownloader::endedTooLarge(run.result));
        return;
    }
    QVERIFY(!run.result.success);
    QVERIFY(run.result.data.isEmpty());
    // The text is built from the limit in force, so the comparison also shows that the configured
    // limit was applied and not the default.
    QCOMPARE(run.result.errorMessage, UpdateDownloader::tooLargeMessage(limit));
    QVERIFY(UpdateDownloader::endedTooLarge(run.result));
}

void UpdateDownloaderTest::redirectIsFollowed()
{
    Response moved = Response::withStatus(302);
    // The target contains the server's port, which is known here because init() has already made
    // it listen.
    moved.headers.append(
        {QByteArrayLiteral("Location"), m_server.url(QStringLiteral("/x")).toEncoded()});
    m_server.setRoute(QStringLiteral("/r"), moved);
    m_server.setRoute(QStringLiteral("/x"), Response::text(QStringLiteral("payload")));

    const Run run = download(m_server.url(QStringLiteral("/r")));
    QVERIFY2(run.result.success, qPrintable(run.result.errorMessage));
    QCOMPARE(run.result.data, QByteArrayLiteral("payload"));
    QCOMPARE(m_server.requestCount(QStringLiteral("/x")), 1);
}

void UpdateDownloaderTest::cancelDuringDrip()
{
    // 64 KiB take 32 s at this pace: a read that waits for a full buffer cannot stop in time.
    Response drip = Response::bytes(QByteArray(200 * 512, 'd'), QByteArrayLiteral("text/plain"));
    // 512 bytes every 250 ms are 2048 a second: 65536 bytes take 32 s and the whole 102400 take 50
    // s.
    drip.dripChunkBytes = 512;
    drip.dripIntervalMs = 250; // 50 s in all
    m_server.setRoute(QStringLiteral("/pkg"), drip);

    auto cancel = std::make_shared<std::atomic_bool>(false);
    // The first progress report sets the flag, so the cancel comes while the body is under way.
    // The callback runs on the pool thread, hence the atomic.
    const Run run = download(m_server.url(QStringLiteral("/pkg")), cancel,
                             [cancel](int) { cancel->store(true); });
    QVERIFY(run.result.canceled);
    QVERIFY(!run.result.success);
    QVERIFY(run.result.data.isEmpty());
    QVERIFY(run.result.errorMessage.isEmpty());
    QCOMPARE(run.progress.size(), 1); // the next read never happened
    // Stopped at once, not after quietly reading the next 32 s of drip.
    QVERIFY2(run.elapsedMs < 15000, QByteArray::number(run.elapsedMs).constData());
}

void UpdateDownloaderTest::cancelWhileNothingArrives_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<int>("cancelAfterMs"); // from the request's arrival
    QTest::newRow("waiting for the head") << Response::withMode(Response::Mode::Hang) << 0;
    // The pause only lets the head arrive first; cut short, the row still checks a cancel.
    QTest::newRow("waiting for the body")
        << Response::withMode(Response::Mode::HeadersThenHang) << 1000;
}

void UpdateDownloaderTest::cancelWhileNothingArrives()
{
    // No read ever returns, so only a cancel seen while waiting can end it before the
    // stall limit, which would end it as a failure instead.
    QFETCH(Response, response);
    QFETCH(int, cancelAfterMs);
    // The first number is the stall limit, the second the total. 50 s is still below the 60 s that
    // download() waits, so a missed cancel shows up as a failed result and not as a wait that ran
    // out.
    m_limits = {50000, 120000};
    m_server.setRoute(QStringLiteral("/pkg"), response);
    auto cancel = std::make_shared<std::atomic_bool>(false);
    // Bounds the connection and any pending timer to this call, so a request in a later row cannot
    // trigger this row's cancel.
    QObject context;
    connect(&m_server, &TestHttpServer::requestReceived, &context,
            [&context, cancel, cancelAfterMs](const TestHttpServer::Request &) {
                // Counting starts when the request has arrived, so the client is past connecting.
                // A delay of 0 fires on the next pass of the event loop.
                QTimer::singleShot(cancelAfterMs, &context, [cancel] { cancel->store(true); });
            });

    const Run run = download(m_server.url(QStringLiteral("/pkg")), cancel);
    QCOMPARE(m_server.requestCount(QStringLiteral("/pkg")), 1);
    QVERIFY2(run.result.canceled, qPrintable(run.result.errorMessage));
    QVERIFY(!run.result.success);
    QVERIFY(run.result.data.isEmpty());
    QVERIFY(run.result.errorMessage.isEmpty());
    QVERIFY(run.progress.isEmpty());
}

// Both rows end in a time-out, 28 for curl and 12002 for WinINet. The stage name in the pattern
// tells whether the head or the body was awaited.
void UpdateDownloaderTest::stallEnds_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QString>("error"); // a pattern
    QTest::newRow("before the head")
        << Response::withMode(Response::Mode::Hang) << transferError("InternetOpenUrl", 28, 12002);
    QTest::newRow("in the body") << Response::withMode(Response::Mode::HeadersThenHang)
                                 << transferError("InternetReadFile", 28, 12002);
}

void UpdateDownloaderTest::stallEnds()
{
    // Nothing more arrives: the stall limit ends it as a failure of the stage it was in
    // (not as the total time-out, which is far away).
    QFETCH(Response, response);
    QFETCH(QString, error);
    m_limits = {2000, 120000};
    m_server.setRoute(QStringLiteral("/pkg"), response);

    const Run run = download(m_server.url(QStringLiteral("/pkg")));
    QVERIFY(!run.result.success);
    QVERIFY(!run.result.canceled);
    QVERIFY(run.result.data.isEmpty());
    QVERIFY2(matches(run.result.errorMessage, error), qPrintable(run.result.errorMessage));
    // The lower bound shows that the limit really ran, the upper one that the total of 120 s did
    // not end it.
    QVERIFY(run.elapsedMs >= 2000);
    QVERIFY2(run.elapsedMs < 30000, QByteArray::number(run.elapsedMs).constData());
}

void UpdateDownloaderTest::slowDripIsNotAStall()
{
    // Every gap between bytes is a quarter of the stall limit, the whole body longer than it:
    // the limit counts from the last byte, and a byte counts when it arrives, not when a
    // buffer is full.
    m_limits = {4000, 120000};
    Response drip = Response::bytes(QByteArrayLiteral("abcde"), QByteArrayLiteral("text/plain"));
    drip.dripChunkBytes = 1;
    drip.dripIntervalMs = 1000;
    m_server.setRoute(QStringLiteral("/pkg"), drip);

    const Run run = download(m_server.url(QStringLiteral("/pkg")));
    QVERIFY2(run.result.success, qPrintable(run.result.errorMessage));
    QCOMPARE(run.result.data, QByteArrayLiteral("abcde"));
}

void UpdateDownloaderTest::totalLimitEnds()
{
    // The body takes 40 s, so even a late head cannot let it complete within the limit;
    // the receive limit stays far away so only the total can end it.
    m_limits = {20000, 700};
    Response drip = Response::bytes(QByteArray(80, 'd'), QByteArrayLiteral("text/plain"));
    // One byte every 500 ms keeps data coming, so the transfer is never idle for long and the 700
    // ms total is the limit that applies.
    drip.dripChunkBytes = 1;
    drip.dripIntervalMs = 500;
    m_server.setRoute(QStringLiteral("/pkg"), drip);

    const Run run = download(m_server.url(QStringLiteral("/pkg")));
    QVERIFY(!run.result.success);
    QVERIFY(!run.result.canceled);
    QVERIFY(run.result.data.isEmpty());
    // A fixed text on both platforms, without stage or library code, which sets the total limit
    // apart from a stall.
    QCOMPARE(run.result.errorMessage, QStringLiteral("WinINet download timed out"));
    QVERIFY(run.elapsedMs >= 700);
    QVERIFY2(run.elapsedMs < 15000, QByteArray::number(run.elapsedMs).constData());
}

// Only a start over http may be redirected to http. Any other start in the table, ftp and an empty
// URL included, is limited to https. The upper-case rows show that the spelling of the scheme does
// not matter.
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

// All four pairings of the two schemes. Only the step down from https to http must be refused.
void UpdateDownloaderTest::redirectAcrossSchemes_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("followed");
    QTest::newRow("https to https") << "https"
                                    << "https" << true;
    QTest::newRow("https to http") << "https"
                                   << "http" << false;
    QTest::newRow("http to https") << "http"
                                   << "https" << true;
    QTest::newRow("http to http") << "http"
                                  << "http" << true;
}

void UpdateDownloaderTest::redirectAcrossSchemes()
{
#ifdef Q_OS_WIN
    QSKIP("WinINet trusts only the system's certificates");
#endif
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, followed);

    TlsOrigin tls;
    QString error;
    // A machine without a working openssl fails here with the reason in the message; the row is
    // not skipped.
    QVERIFY2(tls.start(&error), qPrintable(error));
    // Lets the client accept the certificate made for this run. The file belongs to tls, which
    // lives until the end of the function; init() clears the path for the next row.
    m_caFile = tls.caFile();

    // Picks the server by scheme, so one test body serves all four rows.
    const auto urlOn = [&](const QString &scheme, const QString &path) {
        return scheme == QLatin1String("https") ? tls.url(path) : m_server.url(path);
    };
    const auto requestsOn = [&](const QString &scheme, const QString &path) {
        return scheme == QLatin1String("https") ? tls.requestCount(path)
                                                : m_server.requestCount(path);
    };
    const QUrl target = urlOn(to, QStringLiteral("/x"));
    const QByteArray payload = "payload over " + to.toLatin1();
    // Both servers get both paths with the same payload, whatever the row. The request counts, not
    // the content, therefore tell which server was asked.
    tls.answers.insert(QStringLiteral("/r"), redirectTo(target));
    tls.answers.insert(QStringLiteral("/x"), okWith(payload));
    Response moved = Response::withStatus(302);
    moved.headers.append({QByteArrayLiteral("Location"), target.toEncoded()});
    m_server.setRoute(QStringLiteral("/r"), moved);
    m_server.setRoute(QStringLiteral("/x"), Response::text(QString::fromLatin1(payload)));

    const Run run = download(urlOn(from, QStringLiteral("/r")));
    // The start answered over its own scheme: the handshake passed, the redirect was read.
    QCOMPARE(requestsOn(from, QStringLiteral("/r")), 1);
    if (followed) {
        QVERIFY2(run.result.success, qPrintable(run.result.errorMessage));
        QCOMPARE(run.result.data, payload);
        QCOMPARE(requestsOn(to, QStringLiteral("/x")), 1);
    } else {
        QVERIFY(!run.result.success);
        QVERIFY(!run.result.canceled);
        QVERIFY(run.result.data.isEmpty());
        // curl's 1 means an unsupported protocol: the scheme of the target is refused before any
        // connection to it is made.
        QVERIFY2(run.result.errorMessage.startsWith(
                     QLatin1String("InternetOpenUrl failed: curl error 1: ")),
                 qPrintable(run.result.errorMessage));
        QCOMPARE(requestsOn(to, QStringLiteral("/x")), 0);
        // The only refused row starts on the https server, so the plain server must have seen no
        // request at all, whatever the path.
        QCOMPARE(m_server.requestCount(), 0);
    }
}

SONORIFT_TEST_GUILESS_MAIN(UpdateDownloaderTest)
#include "tst_updatedownloader.moc"
