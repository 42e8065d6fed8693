// The service as it runs: the real sonorift-service program on a local port, spoken to
// over HTTP, and the real Sonorift application getting its token and its yt-dlp from it.
#include "catalog/signedurl.h"
#include "service/ratelimiter.h"
#include "service/serviceconfig.h"
#include "tests/support/testenvironment.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Both ends share this one value: settings() gives it to the service, signedTarget() signs with
// it, and the application under test gets it from its environment. logsHoldNoSecrets() later
// searches the service's output for it.
const QByteArray kKey = "svc-test-key-23-chars!!"; // 23 characters, like a real key

// One HTTP exchange on a fresh connection, read to its end.
struct HttpAnswer
{
    int status = 0; // 0: the connection closed without an answer
    QByteArray headers;
    QByteArray body;
    // A body that is not a JSON object gives an empty object, so a comparison of its keys fails in
    // the test instead of crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Sends the raw bytes as given and reads until the other side closes, so a request should carry
// "Connection: close"; otherwise the call lasts until the service gives up or timeoutMs runs out.
// A failed connection, an answer without a full header block and no answer at all each come back
// with status 0.
HttpAnswer exchange(int port, const QByteArray &request, int timeoutMs = 30000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(request);
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    // Waits in slices of 100 ms, so that the total time is checked even when the service sends
    // nothing. The state changes once the closing of the connection has been noticed, which ends
    // the loop early.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs) {
        socket.waitForReadyRead(100);
        data += socket.readAll();
    }
    data += socket.readAll();
    HttpAnswer answer;
    const int split = data.indexOf("\r\n\r\n");
    if (!data.startsWith("HTTP/1.1 ") || split < 0)
        return answer;
    // "HTTP/1.1 " is 9 characters long, so the three from index 9 are the status: "HTTP/1.1 404
    // Not Found" gives 404.
    answer.status = data.mid(9, 3).toInt();
    answer.headers = data.left(split);
    answer.body = data.mid(split + 4);
    return answer;
}

// The target goes out exactly as written, with no tidying of dots or escapes. The extra headers
// are pasted in before the last header line, so each one must end in "\r\n".
HttpAnswer get(int port, const QString &target, const QByteArray &extraHeaders = {})
{
    return exchange(port, "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              extraHeaders + "Connection: close\r\n\r\n");
}

// buildSignedUrl() is given a whole address, but a request line needs only path and query, so the
// host is dropped again. The query stays fully encoded so that it travels in escaped form. Passing
// ts in lets a test sign for the past or the future.
QString signedTarget(const QString &path, const QByteArray &key, qint64 ts)
{
    const QUrl url(buildSignedUrl("http://127.0.0.1" + path, key, ts));
    return url.path() + '?' + url.query(QUrl::FullyEncoded);
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QByteArray md5Of(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// A missing file and an empty one both give an empty array. applicationGetsTokenAndUpdate() relies
// on that when it expects no tool to be installed.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeExecutable(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    // Closed before anyone runs it: the content has to be flushed, and Linux refuses to execute a
    // file that is still open for writing.
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A yt-dlp build stand-in: answers "--version" like the real one.
QByteArray packageScript(const QByteArray &version)
{
    // Any argument other than "--version" ends with exit code 2. The 4096 padding characters sit
    // in a shell comment after the last command, so they never run and only make the file larger
    // than a few lines.
    return "#!/bin/sh\n"
           "if [ \"$1\" = \"--version\" ]; then echo " +
           version + "; exit 0; fi\nexit 2\n# " + QByteArray(4096, 'x') + "\n";
}

bool writeMusicKitKey(const QString &path)
{
    // The ES256 signature expected in signedEndpoints() needs a key on the P-256 curve. It is
    // written as unencrypted PKCS#8 PEM, so no passphrase has to be configured.
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!key)
        return false;
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    const bool ok =
        out && PEM_write_PKCS8PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (out)
        std::fclose(out);
    EVP_PKEY_free(key);
    return ok;
}

// An Ed25519 key for signing update replies, and its public half as the program's
// setting holds it (base64 of the 32 raw bytes).
bool writeUpdateSigningKey(const QString &path, QByteArray *publicKey)
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key)
        return false;
    unsigned char raw[32];
    // Goes in as the size of the buffer and comes back as the number of bytes written, so the
    // later comparison confirms that the public half really filled all 32 bytes.
    size_t length = sizeof raw;
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    const bool ok = out &&
                    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
                    EVP_PKEY_get_raw_public_key(key, raw, &length) == 1 && length == sizeof raw;
    if (out)
        std::fclose(out);
    EVP_PKEY_free(key);
    *publicKey = QByteArray(reinterpret_cast<const char *>(raw), int(sizeof raw)).toBase64();
    return ok;
}

// The service program, started with settings from the environment.
class ServiceProcess
{
public:
    // The settings are laid over the inherited environment and win over it. Returns true once the
    // log has given a usable port and, with a package folder set, the first look at it. Returns
    // false if the program does not start, ends early or takes more than 60 s.
    bool start(const QHash<QString, QString> &settings)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SONORIFT_SERVICE_BINARY), {});
        if (!process.waitForStarted())
            return false;
        // The package folder is looked at in the background: ready once its first look is
        // logged, so that the tests' update checks find the packages.
        const bool packages = settings.contains("SONORIFT_SERVICE_PACKAGE_DIR");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
            // Both flags are worked out again from the whole output on each pass. A read may end
            // in the middle of a line; that half line parses to an empty object now and counts on
            // a later pass, when the rest has arrived.
            bool started = false;
            bool scanned = !packages;
            for (const QByteArray &line : output.split('\n')) {
                const QJsonObject event = QJsonDocument::fromJson(line).object();
                if (event.value("event") == "started") {
                    port = event.value("port").toInt();
                    started = true;
                }
                scanned = scanned || event.value("event") == "packages";
            }
            if (started && scanned)
                return port > 0;
        }
        errors = process.readAllStandardError();
        return false;
    }
    // Takes in what the service has written so far (the pipe is read only on request).
    void drain()
    {
        // Ends after 200 ms without new output, so each call on a running service costs at least
        // that long. The last read takes what is buffered when the wait gives up.
        while (process.waitForReadyRead(200))
            output += process.readAllStandardOutput();
        output += process.readAllStandardOutput();
    }
    // Returns the log from its very beginning each time, so a caller can remember the size and
    // later look only at what came after it. A line that is not a JSON object becomes an empty
    // object, which logsHoldNoSecrets() treats as a failure.
    QList<QJsonObject> log()
    {
        drain();
        QList<QJsonObject> events;
        for (const QByteArray &line : output.split('\n'))
            if (!line.isEmpty())
                events << QJsonDocument::fromJson(line).object();
        return events;
    }
    // Standard output is kept and comes back on every call, but standard error is taken out of the
    // process by reading it, so a second call returns only what was written there since.
    QByteArray rawLog()
    {
        drain();
        return output + process.readAllStandardError();
    }
    ~ServiceProcess()
    {
        // Asks the service to stop and kills it only if it is still running after 5 s. The last
        // wait makes sure the process is gone before the QProcess is destroyed.
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }

    QProcess process;
    QByteArray output;
    // Standard error, filled only when start() gives up waiting for the log; the tests print it as
    // the reason for the failure.
    QByteArray errors;
    int port = 0;
};

// The service with its standard output on a pipe that the test reads only when it wants
// to, like a log reader that has stopped.
class StalledLogService
{
public:
    bool start(const QHash<QString, QString> &settings)
    {
        // Both ends close themselves when a program is executed, so the service does not inherit
        // them by accident. The copy made by dup2() below does not carry that flag and stays open
        // as its standard output.
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return false;
        ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        // Runs in the child after QProcess has set up its own channels and before the program is
        // executed, so this pipe replaces the one QProcess would read. Only async-signal-safe
        // calls such as dup2() belong here.
        process.setChildProcessModifier([out = pipe[1]] { ::dup2(out, STDOUT_FILENO); });
        process.start(QStringLiteral(SONORIFT_SERVICE_BINARY), {});
        ::close(pipe[1]);
        // The parent's copy of the writing end is closed once the child has its own, which leaves
        // the service as the writer. The -1 marks the descriptor as no longer open; the destructor
        // closes only the reading end.
        pipe[1] = -1;
        if (!process.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
            read(100);
            for (const QJsonObject &event : events()) {
                if (event.value("event") == "started") {
                    port = event.value("port").toInt();
                    return port > 0;
                }
            }
        }
        return false;
    }
    // Takes in what is in the pipe now, waiting at most `waitMs` for something.
    void read(int waitMs)
    {
        // poll() does the waiting. The reading end is non-blocking, so the loop below stops with
        // an error result as soon as the pipe is empty instead of hanging there.
        pollfd in{pipe[0], POLLIN, 0};
        if (::poll(&in, 1, waitMs) <= 0)
            return;
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(pipe[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, n);
    }
    // Parses only what read() has already taken in. Unlike ServiceProcess::log() it does not touch
    // the pipe, so looking at the events does not let a stalled service go on.
    QList<QJsonObject> events() const
    {
        QList<QJsonObject> result;
        for (const QByteArray &line : output.split('\n'))
            if (!line.isEmpty())
                result << QJsonDocument::fromJson(line).object();
        return result;
    }
    ~StalledLogService()
    {
        // A kill needs no help from a service whose output pipe may be full. The reading end is
        // closed only after the process has ended, so the service never writes to a pipe without a
        // reader.
        process.kill();
        process.waitForFinished();
        ::close(pipe[0]);
    }

    QProcess process;
    int pipe[2] = {-1, -1};
    QByteArray output;
    int port = 0;
};

// Reads the service's log until `found` says it holds what is looked for, for 30 s at most.
template <typename Found> bool waitForLog(ServiceProcess &service, Found found)
{
    QElapsedTimer clock;
    clock.start();
    // log() itself waits about 200 ms for output, so the loop needs no pause of its own. Polling
    // is needed because a client can have its answer before the matching log line has come through
    // the pipe.
    while (!found(service.log())) {
        if (clock.elapsed() > 30000)
            return false;
    }
    return true;
}

// Log lines of about 300 bytes each, until one request goes unanswered.
int floodLog(int port, int requests)
{
    // An unknown path of 191 characters: the service answers 404, and the long path makes the log
    // line long. Returns how many requests were answered before the first that was not, so a
    // result equal to `requests` means that all of them were.
    const QByteArray path = '/' + QByteArray(190, 'x');
    for (int i = 0; i < requests; ++i) {
        if (exchange(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                     10000)
                .status != 404)
            return i;
    }
    return requests;
}

} // namespace

// Most tests talk to the one service started in initTestCase(); a test that needs other settings
// starts its own, so that tight limits do not disturb the rest. Qt Test runs the slots in the
// order declared, and that order matters: logsHoldNoSecrets() looks for signatures collected by
// signedEndpoints() and expects at least ten requests in the shared log.
class ServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signedEndpoints_data();
    void signedEndpoints();
    void packageIsServed();
    void onlyListedPackagesAreServed_data();
    void onlyListedPackagesAreServed();
    void limits_data();
    void limits();
    void rateLimit();
    void rateLimiterMemoryIsBounded();
    void forwardedFor_data();
    void forwardedFor();
    void stalledLogReader();
    void slowClients();
    void connectionSettings();
    void logsHoldNoSecrets();
    void refusesToStartWithoutKey();
    void speaksTls();
    void tlsVersions_data();
    void tlsVersions();
    void applicationGetsTokenAndUpdate_data();
    void applicationGetsTokenAndUpdate();

private:
    QHash<QString, QString> settings() const;

    // Declared before the services on purpose to be kept: members are destroyed in reverse order,
    // so the services stop before the folder with their keys and packages is removed.
    QTemporaryDir m_scratch;
    QString m_packages;
    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<ServiceProcess> m_balanced; // trusts X-Forwarded-For
    // The exact bytes of yt-dlp-a, compared with the advertised MD5, with the served body and with
    // the file the application installs.
    QByteArray m_newestPackage;
    // Filled by signedEndpoints() with every signature it sends, refused ones included, and
    // searched for in the raw log by logsHoldNoSecrets().
    QList<QString> m_sentSignatures;
};

QHash<QString, QString> ServiceTest::settings() const
{
    // Port 0 lets the system choose a free port, which start() reads back from the log, so several
    // services can run side by side. The burst of 1000 keeps ordinary tests clear of the rate
    // limit, and the 2 s time-out is what ends the silent client in limits(). m_packages must be
    // set before this is called.
    return {{"SONORIFT_REQUEST_SIGNING_KEY", QString::fromLatin1(kKey)},
            {"SONORIFT_SERVICE_PORT", "0"},
            {"SONORIFT_SERVICE_PACKAGE_DIR", m_packages},
            {"SONORIFT_SERVICE_MUSICKIT_KEY_FILE", m_scratch.filePath("AuthKey_TEST.p8")},
            {"SONORIFT_SERVICE_MUSICKIT_KEY_ID", "KEYID12345"},
            {"SONORIFT_SERVICE_MUSICKIT_TEAM_ID", "TEAMID6789"},
            {"SONORIFT_SERVICE_RATE_LIMIT_BURST", "1000"},
            {"SONORIFT_SERVICE_CONNECTION_TIMEOUT", "2"}};
}

void ServiceTest::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QVERIFY(writeMusicKitKey(m_scratch.filePath("AuthKey_TEST.p8")));
    m_packages = m_scratch.filePath("packages");
    QVERIFY(QDir().mkpath(m_packages));
    // The newer build has the older-looking name: the version decides, not the name.
    m_newestPackage = packageScript("2030.01.01");
    QVERIFY(writeExecutable(m_packages + "/yt-dlp-a", m_newestPackage));
    QVERIFY(writeExecutable(m_packages + "/yt-dlp-b", packageScript("2025.09.26")));
    // Neither this file nor the one outside the folder may ever be offered. Their version is
    // higher than 2030.01.01, so if either were considered, the update check would name it and
    // signedEndpoints() would fail.
    QVERIFY(writeExecutable(m_packages + "/.hidden", packageScript("2099.01.01")));
    QVERIFY(writeExecutable(m_scratch.filePath("outside"), packageScript("2099.01.01")));

    // Started last, because the key file and the packages must exist by then: start() waits for
    // the first look at the folder, and the tests count on what that look finds.
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY2(m_service->start(settings()), m_service->errors.constData());
}

void ServiceTest::signedEndpoints_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("key"); // empty: no signature at all
    QTest::addColumn<qint64>("offset");  // of "ts" from now, in seconds
    QTest::addColumn<int>("status");

    const QString token = "/api/apple_token.php";
    const QString update = "/api/ytdlp_check.php";
    QTest::newRow("token, fresh") << token << kKey << qint64(0) << 200;
    QTest::newRow("update, fresh") << update << kKey << qint64(0) << 200;
    // A request without a signature gets 401. One that carries a signature which is too old, too
    // far ahead or made with a different key gets 403.
    QTest::newRow("token, unsigned") << token << QByteArray() << qint64(0) << 401;
    QTest::newRow("update, unsigned") << update << QByteArray() << qint64(0) << 401;
    QTest::newRow("token, replayed an hour later") << token << kKey << qint64(-3600) << 403;
    QTest::newRow("update, from the future") << update << kKey << qint64(300 + 100) << 403;
    // As long as the real key, at 23 characters, so only the content can give it away. The next
    // row does the opposite: the same content with the last character missing.
    QTest::newRow("token, another key")
        << token << QByteArray("another-key-23-chars!!!") << qint64(0) << 403;
    QTest::newRow("update, key one short") << update << kKey.chopped(1) << qint64(0) << 403;
}

void ServiceTest::signedEndpoints()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, key);
    QFETCH(qint64, offset);
    QFETCH(int, status);

    // The rows hold only an offset, and the time is taken here. The data function runs once before
    // the first row, so a finished timestamp made there would grow older while the rows run.
    const QString target = key.isEmpty() ? path : signedTarget(path, key, nowSeconds() + offset);
    if (!key.isEmpty())
        m_sentSignatures << QUrlQuery(QUrl(target).query()).queryItemValue("sig");
    const HttpAnswer answer = get(m_service->port, target);
    QCOMPARE(answer.status, status);
    QVERIFY2(answer.headers.contains("Content-Type: application/json"), answer.headers.constData());
    const QJsonObject json = answer.json();
    if (status != 200) {
        // Exactly what the application understands as a refusal.
        QCOMPARE(json.keys(), QStringList{"error"});
        QVERIFY(!json.value("error").toString().isEmpty());
        return;
    }
    if (path.endsWith("apple_token.php")) {
        const QStringList parts = json.value("token").toString().split('.');
        QCOMPARE(parts.size(), 3); // a JWT; its signature is checked in its own test
        // A JWT is header.payload.signature, each part in base64url. The first part decodes to
        // JSON whose "kid" has to be the key ID from settings().
        const QJsonObject header =
            QJsonDocument::fromJson(
                QByteArray::fromBase64(parts.at(0).toLatin1(), QByteArray::Base64UrlEncoding))
                .object();
        QCOMPARE(header.value("alg").toString(), QStringLiteral("ES256"));
        QCOMPARE(header.value("kid").toString(), QStringLiteral("KEYID12345"));
    } else {
        QCOMPARE(json.value("version").toString(), QStringLiteral("2030.01.01"));
        QCOMPARE(json.value("md5").toString().toLatin1(), md5Of(m_newestPackage));
        // get() sends a Host header without a port, yet the address must contain the port, so the
        // service has to add the one it really listens on.
        QCOMPARE(json.value("download_url").toString(),
                 QStringLiteral("http://127.0.0.1:%1/packages/yt-dlp-a").arg(m_service->port));
    }
}

void ServiceTest::packageIsServed()
{
    const HttpAnswer check =
        get(m_service->port, signedTarget("/api/ytdlp_check.php", kKey, nowSeconds()));
    QCOMPARE(check.status, 200);
    const QUrl address(check.json().value("download_url").toString());
    // The path goes out without a signature: a package can be fetched by its bare address, while
    // the check that names it has to be signed.
    const HttpAnswer package = get(m_service->port, address.path());
    QCOMPARE(package.status, 200);
    QCOMPARE(package.body, m_newestPackage);
    QCOMPARE(md5Of(package.body), check.json().value("md5").toString().toLatin1());
    QVERIFY(package.headers.contains("Content-Type: application/octet-stream"));

    const HttpAnswer head =
        exchange(m_service->port, "HEAD " + address.path().toUtf8() +
                                      " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QCOMPARE(head.status, 200);
    QVERIFY(head.body.isEmpty());
}

void ServiceTest::onlyListedPackagesAreServed_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("hidden file") << "/packages/.hidden";
    QTest::newRow("parent folder") << "/packages/../outside";
    QTest::newRow("encoded parent folder") << "/packages/%2e%2e/outside";
    QTest::newRow("encoded slash") << "/packages/..%2foutside";
    QTest::newRow("absolute path") << "/packages//etc/passwd";
    QTest::newRow("folder itself") << "/packages/";
    QTest::newRow("unknown endpoint") << "/api/other.php";
}

void ServiceTest::onlyListedPackagesAreServed()
{
    QFETCH(QString, target);
    // get() passes the target on unchanged, so "..", "%2e%2e" and the double slash reach the
    // service as written and are not resolved on the client's side.
    const HttpAnswer answer = get(m_service->port, target);
    QVERIFY2(answer.status == 404 || answer.status == 400,
             qPrintable(QString::number(answer.status)));
    // This version text is in both the hidden file and the one outside the folder, and "root:" is
    // how /etc/passwd usually begins, so a leak of their content is caught whatever status came
    // with it.
    QVERIFY(!answer.body.contains("2099.01.01"));
    QVERIFY(!answer.body.contains("root:"));
}

void ServiceTest::limits_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");  // 0: closed without an answer
    QTest::addColumn<bool>("mayCut"); // too large to read: the connection may end instead
    QTest::newRow("a body") << QByteArray(
                                   "GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
                                   "Connection: close\r\n\r\nhello")
                            << 413 << false;
    QTest::newRow("POST") << QByteArray("POST /api/apple_token.php HTTP/1.1\r\nHost: x\r\n"
                                        "Content-Length: 2\r\nConnection: close\r\n\r\n{}")
                          << 405 << false;
    QTest::newRow("DELETE") << QByteArray("DELETE /packages/yt-dlp-a HTTP/1.1\r\nHost: x\r\n"
                                          "Connection: close\r\n\r\n")
                            << 405 << false;
    QTest::newRow("64 KB header") << "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " +
                                         QByteArray(65536, 'a') + "\r\nConnection: close\r\n\r\n"
                                  << 431 << true;
    QTest::newRow("64 KB address") << "GET /healthz?" + QByteArray(65536, 'a') +
                                          " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
                                   << 414 << true;
    // About 1.6 KB, but more arguments than the server's per-connection memory holds.
    QByteArray arguments;
    // Gives a0=1&a1=1 and so on up to a249=1. That is 250 letters, 640 digits, 500 characters of
    // "=1" and 249 ampersands, 1639 bytes in all, so it is the number of arguments and not the
    // length that gets the request refused.
    for (int i = 0; i < 250; ++i)
        arguments += (i ? "&a" : "a") + QByteArray::number(i) + "=1";
    QTest::newRow("250 query arguments")
        << "GET /arguments?" + arguments + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
        << 431 << false;
    // Only the request line, without the blank line that ends the headers, so the request is never
    // complete and the service has to end the wait itself.
    QTest::newRow("silent client") << QByteArray("GET /healthz HTTP/1.1\r\n") << 0 << false;
}

void ServiceTest::limits()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, mayCut);
    // The second word of the request up to any "?", which is the form the service logs: "GET
    // /healthz?aaa HTTP/1.1" gives "/healthz".
    const QByteArray path = request.split(' ').value(1).split('?').first();
    const auto logged = [&](const QList<QJsonObject> &log) {
        int lines = 0;
        for (const QJsonObject &event : log)
            lines += event.value("event") == "request" &&
                     event.value("path").toString().toUtf8() == path &&
                     event.value("status").toInt() == status;
        return lines;
    };
    // Other tests and rows use the same paths, so a matching line may already be there. Only an
    // increase over this count shows that the present request was logged.
    const int loggedBefore = logged(m_service->log());
    QElapsedTimer clock;
    clock.start();
    // The client would wait 40 s, well beyond the 20 s allowed below, so a short time there shows
    // that the service closed the connection and not that the client gave up.
    const HttpAnswer answer = exchange(m_service->port, request, 40000);
    if (status == 0) {
        // The connection time-out (2 s here) ends it; the client is not kept for the 40 s
        // it would wait.
        QCOMPARE(answer.status, 0);
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    } else if (mayCut) {
        // Too large to read: refused with either status, or the connection is cut.
        QVERIFY2(answer.status == 414 || answer.status == 431 || answer.status == 0,
                 qPrintable(QString::number(answer.status)));
    } else {
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.json().keys(), QStringList{"error"});
        // The log tells what the client got.
        QVERIFY(waitForLog(
            *m_service, [&](const QList<QJsonObject> &log) { return logged(log) > loggedBefore; }));
    }
    // And the service keeps serving others.
    QCOMPARE(get(m_service->port, "/healthz").status, 200);
}

void ServiceTest::rateLimit()
{
    // A service of its own, since these limits would starve the other tests. Three requests empty
    // the burst of 3, and at 1 per minute the next place takes about 60 s to come back, so the
    // fourth request, sent right after, gets 429.
    QHash<QString, QString> strict = settings();
    strict.insert("SONORIFT_SERVICE_RATE_LIMIT_BURST", "3");
    strict.insert("SONORIFT_SERVICE_RATE_LIMIT_PER_MINUTE", "1");
    ServiceProcess limited;
    QVERIFY2(limited.start(strict), limited.errors.constData());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(get(limited.port, signedTarget("/api/ytdlp_check.php", kKey, nowSeconds())).status,
                 200);
    const HttpAnswer refused =
        get(limited.port, signedTarget("/api/ytdlp_check.php", kKey, nowSeconds()));
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.json().keys(), QStringList{"error"});
    QVERIFY2(refused.headers.contains("Retry-After: "), refused.headers.constData());
    // Health checks of a load balancer are not counted.
    QCOMPARE(get(limited.port, "/healthz").status, 200);
}

void ServiceTest::rateLimiterMemoryIsBounded()
{
    RateLimiter limiter(1, 1, 100);
    // The time is passed in, so the test decides how far it moves and nothing has to wait. With a
    // burst of 1 the first address is allowed once and refused at the same instant.
    qint64 now = 1000000;
    QVERIFY(limiter.allow("198.51.100.1", now));
    QVERIFY(!limiter.allow("198.51.100.1", now));
    QVERIFY(limiter.allow("198.51.100.2", now));
    // Made-up addresses, one request each, faster than anything refills.
    for (int i = 0; i < 20000; ++i) {
        QVERIFY(limiter.allow(
            QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255), ++now));
        QVERIFY(limiter.trackedClients() <= 100);
        // It comes back after every 50 new addresses, while 100 are remembered, so it is never the
        // one unseen for longest. If it were forgotten, it would return with a full bucket and be
        // allowed, and this check would fail.
        if (i % 50 == 0) // a client that keeps coming keeps its (empty) bucket
            QVERIFY(!limiter.allow("198.51.100.2", now));
    }
    // The one not seen for longest made room.
    QVERIFY(limiter.allow("198.51.100.1", now));
}

void ServiceTest::forwardedFor_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QString>("client"); // as logged
    QTest::newRow("none") << QByteArray() << "127.0.0.1";
    QTest::newRow("one address") << QByteArray("X-Forwarded-For: 203.0.113.5\r\n") << "203.0.113.5";
    QTest::newRow("client-written entries first")
        << QByteArray("X-Forwarded-For: 198.51.100.1, 192.0.2.1,203.0.113.5\r\n") << "203.0.113.5";
    QTest::newRow("balancer's own line last")
        << QByteArray(
               "X-Forwarded-For: 198.51.100.1\r\nX-Forwarded-For: 192.0.2.1, 203.0.113.9\r\n")
        << "203.0.113.9";
    QTest::newRow("last line in lower case")
        << QByteArray("X-Forwarded-For: 198.51.100.1\r\nx-forwarded-for: 203.0.113.7\r\n")
        << "203.0.113.7";
    QTest::newRow("IPv6") << QByteArray("X-Forwarded-For: 198.51.100.1, 2001:db8::1\r\n")
                          << "2001:db8::1";
    // An unusable last entry falls back to the address of the connection itself. It must not fall
    // back to the entry before it, which the client could have written.
    QTest::newRow("not an address last")
        << QByteArray("X-Forwarded-For: 198.51.100.1, nonsense\r\n") << "127.0.0.1";
}

void ServiceTest::forwardedFor()
{
    QFETCH(QByteArray, headers);
    QFETCH(QString, client);
    // Started by the first row that gets here and kept for the others, which saves a start per
    // row.
    if (!m_balanced) {
        QHash<QString, QString> behindBalancer = settings();
        behindBalancer.insert("SONORIFT_SERVICE_TRUST_FORWARDED_FOR", "true");
        m_balanced = std::make_unique<ServiceProcess>();
        QVERIFY2(m_balanced->start(behindBalancer), m_balanced->errors.constData());
    }
    // The row's name becomes part of the path, so that its line can be found in a log shared by
    // all rows: "one address" asks for /forwarded-one-address.
    const QString path =
        "/forwarded-" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    QCOMPARE(get(m_balanced->port, path, headers).status, 404);
    QString logged;
    QVERIFY(waitForLog(*m_balanced, [&](const QList<QJsonObject> &log) {
        for (const QJsonObject &event : log)
            if (event.value("path") == path)
                logged = event.value("client").toString();
        return !logged.isEmpty();
    }));
    QCOMPARE(logged, client);
}

void ServiceTest::stalledLogReader()
{
    QHash<QString, QString> stalled = settings();
    stalled.insert("SONORIFT_SERVICE_LOG_QUEUE_BYTES", "16384");
    // Two floods of 600 requests come from one address. With the usual burst of 1000 some would be
    // answered 429 instead of 404, and floodLog() would stop early.
    stalled.insert("SONORIFT_SERVICE_RATE_LIMIT_BURST", "100000");
    StalledLogService logged;
    // 600 lines of about 300 bytes are some 180,000 bytes, while the pipe and the queue together
    // hold 65,536 + 16,384 = 81,920. The rest has to be dropped: if answering waited for the log,
    // requests would time out and floodLog() would return less than 600.
    QVERIFY(logged.start(stalled));

    // Far more than the pipe (64 KiB) and the queue take.
    QCOMPARE(floodLog(logged.port, 600), 600);
    QCOMPARE(get(logged.port, "/healthz").status, 200);

    // Once the reader goes on, the log says how many lines it lost.
    quint64 reported = 0;
    QElapsedTimer clock;
    clock.start();
    // Each round makes the service log one more line and then empties the pipe. The events are
    // parsed from the start each time, but a round without a report adds 0 and the first with one
    // ends the loop, so nothing is counted twice.
    while (reported == 0 && clock.elapsed() < 30000) {
        QCOMPARE(get(logged.port, "/healthz").status, 200); // a line after the gap
        logged.read(200);
        for (const QJsonObject &event : logged.events())
            if (event.value("event") == "log_dropped")
                reported += event.value("lines").toInteger();
    }
    QVERIFY2(reported > 0, logged.output.right(2000).constData());

    // Stalled again, it still stops at once when told to.
    QCOMPARE(floodLog(logged.port, 600), 600);
    clock.restart();
    logged.process.terminate();
    QVERIFY2(logged.process.waitForFinished(20000), qPrintable(QString::number(clock.elapsed())));
    // The pipe is full and nobody reads it, so a shutdown that waited to write out the log would
    // hang. A normal exit with code 0 also rules out death by the signal.
    QCOMPARE(logged.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(logged.process.exitCode(), 0);
}

// Clients from several addresses that send their request a line at a time, for ever.
void ServiceTest::slowClients()
{
    QHash<QString, QString> small = settings();
    small.insert("SONORIFT_SERVICE_THREADS", "1");
    small.insert("SONORIFT_SERVICE_MAX_CONNECTIONS", "8");
    small.insert("SONORIFT_SERVICE_MAX_CONNECTIONS_PER_ADDRESS", "2");
    small.insert("SONORIFT_SERVICE_RESERVED_CONNECTIONS", "2");
    // Every header line sent counts as activity, and this long idle time-out replaces the 2 s from
    // settings(). What ends the slow clients has to be the 3 s limit on the whole request, set
    // next.
    small.insert("SONORIFT_SERVICE_CONNECTION_TIMEOUT", "120"); // never idle long enough
    small.insert("SONORIFT_SERVICE_REQUEST_TIMEOUT", "3");
    ServiceProcess guarded;
    QVERIFY2(guarded.start(small), guarded.errors.constData());

    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int address = 2; address <= 5; ++address) {
        for (int i = 0; i < 2; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(address))));
            socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(guarded.port));
            QVERIFY(socket->waitForConnected(10000));
            socket->write("GET /healthz HTTP/1.1\r\nHost: x\r\n");
            QVERIFY(socket->waitForBytesWritten(10000));
            slow.push_back(std::move(socket));
        }
    }
    // Sends one more header line on each connection still open and returns how many remain. The
    // blank line that would complete the request is never sent. The short wait for reading gives
    // the socket a chance to notice that the service has closed it.
    const auto trickle = [&] {
        int open = 0;
        for (const auto &socket : slow) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                continue;
            socket->write("X-Slow: 1\r\n");
            socket->waitForBytesWritten(100);
            socket->waitForReadyRead(10);
            open += socket->state() == QAbstractSocket::ConnectedState;
        }
        return open;
    };
    trickle();
    // The slow ones fill every place there is, and a health check still gets in.
    QCOMPARE(get(guarded.port, "/healthz").status, 200);

    // None of them keeps its connection, however steadily it sends.
    QElapsedTimer clock;
    clock.start();
    int open = int(slow.size());
    while (open > 0 && clock.elapsed() < 30000) {
        open = trickle();
        QTest::qWait(200);
    }
    QCOMPARE(open, 0);
    QCOMPARE(get(guarded.port, "/healthz").status, 200);

    // One such line is enough. The test does not fix how many of the eight ended through the
    // request time-out and how many in another way.
    int timedOut = 0;
    for (const QJsonObject &event : guarded.log())
        timedOut += event.value("event") == "closed" &&
                    event.value("reason") == "request timeout" &&
                    event.value("client").toString().startsWith("127.0.0.");
    QVERIFY(timedOut > 0);
}

void ServiceTest::connectionSettings()
{
    // Starts from an empty environment and not from the system's, so a setting on the machine that
    // runs the tests cannot change the defaults checked below.
    const QProcessEnvironment withKey = [] {
        QProcessEnvironment env;
        env.insert("SONORIFT_REQUEST_SIGNING_KEY", QString::fromLatin1(kKey));
        return env;
    }();
    ServiceConfig config;
    QString error;
    QVERIFY2(ServiceConfig::load({}, withKey, &config, &error), qPrintable(error));
    QCOMPARE(config.requestTimeoutSeconds, 10);
    QCOMPARE(config.maxConnections, 512);
    QCOMPARE(config.reservedConnections, 128);
    QCOMPARE(config.logQueueBytes, 4194304);
    QCOMPARE(config.rateLimitMaxClients, 50000);

    // With 64 of 64 connections reserved, none would be left for ordinary clients, so loading must
    // fail and name the setting that has to change.
    QProcessEnvironment noRoom = withKey;
    noRoom.insert("SONORIFT_SERVICE_MAX_CONNECTIONS", "64");
    noRoom.insert("SONORIFT_SERVICE_RESERVED_CONNECTIONS", "64");
    QVERIFY(!ServiceConfig::load({}, noRoom, &config, &error));
    QVERIFY2(error.contains("reserved_connections"), qPrintable(error));
}

void ServiceTest::logsHoldNoSecrets()
{
    const HttpAnswer tokenAnswer =
        get(m_service->port, signedTarget("/api/apple_token.php", kKey, nowSeconds()));
    QCOMPARE(tokenAnswer.status, 200);
    const QByteArray token = tokenAnswer.json().value("token").toString().toLatin1();
    QVERIFY(!token.isEmpty());

    // Taken after the token was handed out, so the log already covers that request. It includes
    // standard error, where a secret could turn up just as well.
    const QByteArray raw = m_service->rawLog();
    QVERIFY(!raw.contains(kKey));
    QVERIFY(!raw.contains(token));
    QVERIFY(!raw.contains(token.split('.').last())); // not even the signature part
    for (const QString &sig : std::as_const(m_sentSignatures))
        QVERIFY2(!raw.contains(sig.toLatin1()), qPrintable(sig));

    // One structured line per request, with what an operator needs.
    int requests = 0;
    for (const QJsonObject &event : m_service->log()) {
        QVERIFY(!event.isEmpty()); // every line is a JSON object
        if (event.value("event") != "request")
            continue;
        ++requests;
        for (const char *field : {"time", "client", "method", "path", "status", "bytes", "ms"})
            QVERIFY2(event.contains(field), field);
        // The signature travels in the query, so the logged path has to end before the "?".
        QVERIFY(!event.value("path").toString().contains('?'));
    }
    QVERIFY2(requests >= 10, m_service->output.right(2000).constData());
}

void ServiceTest::refusesToStartWithoutKey()
{
    // The key is taken out of the settings and, below, out of the inherited environment too; a key
    // set on the machine would otherwise let the service start.
    QHash<QString, QString> noKey = settings();
    noKey.remove("SONORIFT_REQUEST_SIGNING_KEY");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("SONORIFT_REQUEST_SIGNING_KEY");
    for (auto it = noKey.cbegin(); it != noKey.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SONORIFT_SERVICE_BINARY), {});
    // A service that started after all would keep running, and this wait would fail after 60 s.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().contains("no signing key"));
}

void ServiceTest::speaksTls()
{
    const QString cert = m_scratch.filePath("tls.crt");
    const QString key = m_scratch.filePath("tls.key");
    // Needs the openssl command on the path. It makes a self-signed certificate, and "-nodes"
    // leaves the key unencrypted so that the service can read it without a passphrase.
    QCOMPARE(QProcess::execute("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                           "ec_paramgen_curve:P-256", "-nodes", "-keyout", key,
                                           "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1"}),
             0);
    QHash<QString, QString> tls = settings();
    tls.insert("SONORIFT_SERVICE_TLS_CERT_FILE", cert);
    tls.insert("SONORIFT_SERVICE_TLS_KEY_FILE", key);
    ServiceProcess secure;
    QVERIFY2(secure.start(tls), secure.errors.constData());

    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone); // a certificate made for the test
    socket.connectToHostEncrypted("127.0.0.1", quint16(secure.port));
    QVERIFY2(socket.waitForEncrypted(10000), qPrintable(socket.errorString()));
    socket.write(("GET " + signedTarget("/api/ytdlp_check.php", kKey, nowSeconds()) +
                  " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                     .toUtf8());
    QByteArray data;
    while (socket.waitForReadyRead(30000)) // ends when the service closes
        data += socket.readAll();
    QVERIFY2(data.startsWith("HTTP/1.1 200"), data.constData());
    // The package address follows the scheme the service speaks.
    QVERIFY(
        data.contains(QStringLiteral("https://127.0.0.1:%1/packages/").arg(secure.port).toUtf8()));
    // Plain HTTP gets no answer.
    QCOMPARE(get(secure.port, "/healthz").status, 0);
}

void ServiceTest::tlsVersions_data()
{
    QTest::addColumn<QString>("option"); // of openssl s_client
    QTest::addColumn<bool>("accepted");
    QTest::newRow("TLS 1.0") << "-tls1" << false;
    QTest::newRow("TLS 1.1") << "-tls1_1" << false;
    QTest::newRow("TLS 1.2") << "-tls1_2" << true;
    QTest::newRow("TLS 1.3") << "-tls1_3" << true;
}

void ServiceTest::tlsVersions()
{
    QFETCH(QString, option);
    QFETCH(bool, accepted);
    const QString cert = m_scratch.filePath("versions.crt");
    const QString key = m_scratch.filePath("versions.key");
    // The certificate is made by the first row and used again by the others; the service itself is
    // started anew for each row.
    if (!QFile::exists(cert))
        QCOMPARE(
            QProcess::execute("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                          "ec_paramgen_curve:P-256", "-nodes", "-keyout", key,
                                          "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1"}),
            0);
    QHash<QString, QString> tls = settings();
    tls.insert("SONORIFT_SERVICE_TLS_CERT_FILE", cert);
    tls.insert("SONORIFT_SERVICE_TLS_KEY_FILE", key);
    ServiceProcess secure;
    QVERIFY2(secure.start(tls), secure.errors.constData());

    // The lowest security level, so that the client itself still offers the old versions.
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start("openssl",
                 {"s_client", "-connect", QStringLiteral("127.0.0.1:%1").arg(secure.port), option,
                  "-cipher", "DEFAULT@SECLEVEL=0", "-brief"});
    QVERIFY(client.waitForStarted());
    // With its input closed, s_client ends after the handshake and does not wait for something to
    // send.
    client.closeWriteChannel();
    QVERIFY(client.waitForFinished(30000));
    const QByteArray output = client.readAll();
    // The text is a common beginning of "TLSv1.2" and "TLSv1.3", so one search serves both
    // accepted rows. It is printed for an established connection, and the exit code has to agree.
    QCOMPARE(output.contains("Protocol version: TLSv1"), accepted);
    QCOMPARE(client.exitCode() == 0, accepted);
}

// The application, started as a user would, gets its token from the service and installs
// the yt-dlp the service offers through its updater, when the reply is signed as the
// program's build settings require.
void ServiceTest::applicationGetsTokenAndUpdate_data()
{
    QTest::addColumn<bool>("serviceSigns");
    QTest::addColumn<QString>("programKey"); // "ours", "another" or "" (none configured)
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QByteArray>("logged");

    QTest::newRow("signed reply, program has the key") << true << "ours" << true << QByteArray();
    QTest::newRow("signed reply, program has another key")
        << true << "another" << false
        << QByteArray("Update reply refused: the update reply's signature is invalid");
    QTest::newRow("unsigned reply, program has the key")
        << false << "ours" << false
        << QByteArray("Update reply refused: the update reply's signature is missing");
    QTest::newRow("unsigned reply, no key in the program")
        << false << "" << true << QByteArray("Update replies are not authenticated");
    QTest::newRow("signed reply, no key in the program")
        << true << "" << true << QByteArray("Update replies are not authenticated");
}

void ServiceTest::applicationGetsTokenAndUpdate()
{
    QFETCH(bool, serviceSigns);
    QFETCH(QString, programKey);
    QFETCH(bool, installed);
    QFETCH(QByteArray, logged);

    QByteArray ourKey;
    QByteArray anotherKey;
    QVERIFY(writeUpdateSigningKey(m_scratch.filePath("update-signing.pem"), &ourKey));
    QVERIFY(writeUpdateSigningKey(m_scratch.filePath("another.pem"), &anotherKey));
    ServiceProcess signing;
    // The shared service has no update signing key, so its replies are the unsigned ones. A row
    // that needs signed replies points this at a service of its own, which lives until the end of
    // the function.
    ServiceProcess *answering = m_service.get();
    if (serviceSigns) {
        QHash<QString, QString> withKey = settings();
        withKey.insert("SONORIFT_SERVICE_UPDATE_SIGNING_KEY_FILE",
                       m_scratch.filePath("update-signing.pem"));
        QVERIFY2(signing.start(withKey), signing.errors.constData());
        answering = &signing;
    }

    const QString tool = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         "/Programs/Sonorift/bin/yt-dlp";
    // A tool installed by an earlier row would otherwise still be there, and the check at the end
    // could not tell what this run did.
    QFile::remove(tool);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The messages the test waits for are read from the application's output, so debug messages
    // must be switched on. "offscreen" lets it run without a display.
    env.insert("QT_LOGGING_RULES", "default.debug=true");
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(answering->port);
    env.insert("SONORIFT_TOKEN_ENDPOINT_URL", base + "/api/apple_token.php");
    env.insert("SONORIFT_UPDATE_CHECK_URL", base + "/api/ytdlp_check.php");
    env.insert("SONORIFT_REQUEST_SIGNING_KEY", QString::fromLatin1(kKey));
    if (!programKey.isEmpty()) {
        env.insert("SONORIFT_UPDATE_PUBLIC_KEY",
                   QString::fromLatin1(programKey == "ours" ? ourKey : anotherKey));
    }
    // The shared service's log already holds requests from other tests. Only lines after this
    // position belong to the application started below.
    const qsizetype earlierLines = answering->log().size();
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(SONORIFT_BINARY), {});
    QVERIFY(app.waitForStarted());

    // The message that shows the update is over: the finished installation, or the refusal when
    // nothing may be installed. Waiting for the refusal gives the application time to reach its
    // decision before the missing file is checked.
    const QByteArray done = installed ? QByteArray("yt-dlp 更新完成 -> 2030.01.01") : logged;
    QByteArray output;
    // The macro evaluates the condition again and again, and each time the new output is appended.
    // Both messages may therefore arrive in different reads and in either order.
    QTRY_VERIFY2_WITH_TIMEOUT((output += app.readAll()).contains(done) &&
                                  output.contains("[MainWindow] Apple Music token ready"),
                              output.right(3000).constData(), 60000);
    app.kill();
    app.waitForFinished();
    QVERIFY(output.contains("[TokenManager] Token 拉取成功"));
    // The row without an expected message has an empty text here, which any output contains, so
    // this check then passes by itself.
    QVERIFY2(output.contains(logged), output.right(3000).constData());
    // The installed file must match the package byte for byte. After a refusal it must not exist,
    // which readFile() reports as an empty array.
    QCOMPARE(readFile(tool), installed ? m_newestPackage : QByteArray());

    // Both requests reached the service signed and were answered; a refused reply
    // fetches no package.
    int tokenAnswers = 0;
    int updateAnswers = 0;
    int packageAnswers = 0;
    const QList<QJsonObject> events = answering->log().mid(earlierLines);
    for (const QJsonObject &event : events) {
        const QString path = event.value("path").toString();
        const bool ok = event.value("status").toInt() == 200;
        tokenAnswers += ok && path == "/api/apple_token.php";
        updateAnswers += ok && path == "/api/ytdlp_check.php";
        packageAnswers += ok && path == "/packages/yt-dlp-a";
    }
    QVERIFY(tokenAnswers >= 1);
    QVERIFY(updateAnswers >= 1);
    // Compares two booleans: the package was fetched at least once exactly when it was installed.
    // A refused reply must therefore be rejected before the download and not after it.
    QCOMPARE(packageAnswers >= 1, installed);
}

SONORIFT_TEST_GUILESS_MAIN(ServiceTest)
#include "tst_service.moc"
