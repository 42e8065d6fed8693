// The service as it runs: the real sonorift-service program on a local port, spoken to
// over HTTP, and the real Sonorift application getting its token and its yt-dlp from it.
#include "catalog/signedurl.h"
#include "tests/support/testenvironment.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

const QByteArray kKey = "svc-test-key-23-chars!!"; // 23 characters, like a real key

// One HTTP exchange on a fresh connection, read to its end.
struct HttpAnswer
{
    int status = 0; // 0: the connection closed without an answer
    QByteArray headers;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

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
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs) {
        socket.waitForReadyRead(100);
        data += socket.readAll();
    }
    data += socket.readAll();
    HttpAnswer answer;
    const int split = data.indexOf("\r\n\r\n");
    if (!data.startsWith("HTTP/1.1 ") || split < 0)
        return answer;
    answer.status = data.mid(9, 3).toInt();
    answer.headers = data.left(split);
    answer.body = data.mid(split + 4);
    return answer;
}

HttpAnswer get(int port, const QString &target, const QByteArray &extraHeaders = {})
{
    return exchange(port, "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              extraHeaders + "Connection: close\r\n\r\n");
}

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
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A yt-dlp build stand-in: answers "--version" like the real one.
QByteArray packageScript(const QByteArray &version)
{
    return "#!/bin/sh\n"
           "if [ \"$1\" = \"--version\" ]; then echo " +
           version + "; exit 0; fi\nexit 2\n# " + QByteArray(4096, 'x') + "\n";
}

bool writeMusicKitKey(const QString &path)
{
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

// The service program, started with settings from the environment.
class ServiceProcess
{
public:
    bool start(const QHash<QString, QString> &settings)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SONORIFT_SERVICE_BINARY), {});
        if (!process.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
            for (const QByteArray &line : output.split('\n')) {
                const QJsonObject event = QJsonDocument::fromJson(line).object();
                if (event.value("event") == "started") {
                    port = event.value("port").toInt();
                    return port > 0;
                }
            }
        }
        errors = process.readAllStandardError();
        return false;
    }
    // Takes in what the service has written so far (the pipe is read only on request).
    void drain()
    {
        while (process.waitForReadyRead(200))
            output += process.readAllStandardOutput();
        output += process.readAllStandardOutput();
    }
    QList<QJsonObject> log()
    {
        drain();
        QList<QJsonObject> events;
        for (const QByteArray &line : output.split('\n'))
            if (!line.isEmpty())
                events << QJsonDocument::fromJson(line).object();
        return events;
    }
    QByteArray rawLog()
    {
        drain();
        return output + process.readAllStandardError();
    }
    ~ServiceProcess()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }

    QProcess process;
    QByteArray output;
    QByteArray errors;
    int port = 0;
};

} // namespace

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
    void logsHoldNoSecrets();
    void refusesToStartWithoutKey();
    void speaksTls();
    void applicationGetsTokenAndUpdate();

private:
    QHash<QString, QString> settings() const;

    QTemporaryDir scratch;
    QString packages;
    std::unique_ptr<ServiceProcess> service;
    QByteArray newestPackage;
    QList<QString> sentSignatures;
};

QHash<QString, QString> ServiceTest::settings() const
{
    return {{"SONORIFT_REQUEST_SIGNING_KEY", QString::fromLatin1(kKey)},
            {"SONORIFT_SERVICE_PORT", "0"},
            {"SONORIFT_SERVICE_PACKAGE_DIR", packages},
            {"SONORIFT_SERVICE_MUSICKIT_KEY_FILE", scratch.filePath("AuthKey_TEST.p8")},
            {"SONORIFT_SERVICE_MUSICKIT_KEY_ID", "KEYID12345"},
            {"SONORIFT_SERVICE_MUSICKIT_TEAM_ID", "TEAMID6789"},
            {"SONORIFT_SERVICE_RATE_LIMIT_BURST", "1000"},
            {"SONORIFT_SERVICE_CONNECTION_TIMEOUT", "2"}};
}

void ServiceTest::initTestCase()
{
    QVERIFY(scratch.isValid());
    QVERIFY(writeMusicKitKey(scratch.filePath("AuthKey_TEST.p8")));
    packages = scratch.filePath("packages");
    QVERIFY(QDir().mkpath(packages));
    // The newer build has the older-looking name: the version decides, not the name.
    newestPackage = packageScript("2030.01.01");
    QVERIFY(writeExecutable(packages + "/yt-dlp-a", newestPackage));
    QVERIFY(writeExecutable(packages + "/yt-dlp-b", packageScript("2025.09.26")));
    QVERIFY(writeExecutable(packages + "/.hidden", packageScript("2099.01.01")));
    QVERIFY(writeExecutable(scratch.filePath("outside"), packageScript("2099.01.01")));

    service = std::make_unique<ServiceProcess>();
    QVERIFY2(service->start(settings()), service->errors.constData());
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
    QTest::newRow("token, unsigned") << token << QByteArray() << qint64(0) << 401;
    QTest::newRow("update, unsigned") << update << QByteArray() << qint64(0) << 401;
    QTest::newRow("token, replayed an hour later") << token << kKey << qint64(-3600) << 403;
    QTest::newRow("update, from the future") << update << kKey << qint64(300 + 100) << 403;
    QTest::newRow("token, another key") << token << QByteArray("another-key-23-chars!!!")
                                        << qint64(0) << 403;
    QTest::newRow("update, key one short") << update << kKey.chopped(1) << qint64(0) << 403;
}

void ServiceTest::signedEndpoints()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, key);
    QFETCH(qint64, offset);
    QFETCH(int, status);

    const QString target = key.isEmpty() ? path : signedTarget(path, key, nowSeconds() + offset);
    if (!key.isEmpty())
        sentSignatures << QUrlQuery(QUrl(target).query()).queryItemValue("sig");
    const HttpAnswer answer = get(service->port, target);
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
        const QJsonObject header =
            QJsonDocument::fromJson(QByteArray::fromBase64(parts.at(0).toLatin1(),
                                                           QByteArray::Base64UrlEncoding))
                .object();
        QCOMPARE(header.value("alg").toString(), QStringLiteral("ES256"));
        QCOMPARE(header.value("kid").toString(), QStringLiteral("KEYID12345"));
    } else {
        QCOMPARE(json.value("version").toString(), QStringLiteral("2030.01.01"));
        QCOMPARE(json.value("md5").toString().toLatin1(), md5Of(newestPackage));
        QCOMPARE(json.value("download_url").toString(),
                 QStringLiteral("http://127.0.0.1:%1/packages/yt-dlp-a").arg(service->port));
    }
}

void ServiceTest::packageIsServed()
{
    const HttpAnswer check = get(service->port, signedTarget("/api/ytdlp_check.php", kKey, nowSeconds()));
    QCOMPARE(check.status, 200);
    const QUrl address(check.json().value("download_url").toString());
    const HttpAnswer package = get(service->port, address.path());
    QCOMPARE(package.status, 200);
    QCOMPARE(package.body, newestPackage);
    QCOMPARE(md5Of(package.body), check.json().value("md5").toString().toLatin1());
    QVERIFY(package.headers.contains("Content-Type: application/octet-stream"));

    const HttpAnswer head =
        exchange(service->port, "HEAD " + address.path().toUtf8() +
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
    const HttpAnswer answer = get(service->port, target);
    QVERIFY2(answer.status == 404 || answer.status == 400, qPrintable(QString::number(answer.status)));
    QVERIFY(!answer.body.contains("2099.01.01"));
    QVERIFY(!answer.body.contains("root:"));
}

void ServiceTest::limits_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status"); // 0: closed without an answer
    QTest::newRow("a body") << QByteArray("GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
                                          "Connection: close\r\n\r\nhello")
                            << 413;
    QTest::newRow("POST") << QByteArray("POST /api/apple_token.php HTTP/1.1\r\nHost: x\r\n"
                                        "Content-Length: 2\r\nConnection: close\r\n\r\n{}")
                          << 405;
    QTest::newRow("DELETE") << QByteArray("DELETE /packages/yt-dlp-a HTTP/1.1\r\nHost: x\r\n"
                                          "Connection: close\r\n\r\n")
                            << 405;
    QTest::newRow("64 KB header") << "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " +
                                         QByteArray(65536, 'a') + "\r\nConnection: close\r\n\r\n"
                                  << 431;
    QTest::newRow("64 KB address") << "GET /healthz?" + QByteArray(65536, 'a') +
                                          " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
                                   << 414;
    QTest::newRow("silent client") << QByteArray("GET /healthz HTTP/1.1\r\n") << 0;
}

void ServiceTest::limits()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QElapsedTimer clock;
    clock.start();
    const HttpAnswer answer = exchange(service->port, request, 40000);
    if (status == 0) {
        // The connection time-out (2 s here) ends it; the client is not kept for the 40 s
        // it would wait.
        QCOMPARE(answer.status, 0);
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    } else if (status == 414 || status == 431) {
        // Too large to read: refused with either status, or the connection is cut.
        QVERIFY2(answer.status == 414 || answer.status == 431 || answer.status == 0,
                 qPrintable(QString::number(answer.status)));
    } else {
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.json().keys(), QStringList{"error"});
    }
    // And the service keeps serving others.
    QCOMPARE(get(service->port, "/healthz").status, 200);
}

void ServiceTest::rateLimit()
{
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

void ServiceTest::logsHoldNoSecrets()
{
    const HttpAnswer tokenAnswer =
        get(service->port, signedTarget("/api/apple_token.php", kKey, nowSeconds()));
    QCOMPARE(tokenAnswer.status, 200);
    const QByteArray token = tokenAnswer.json().value("token").toString().toLatin1();
    QVERIFY(!token.isEmpty());

    const QByteArray raw = service->rawLog();
    QVERIFY(!raw.contains(kKey));
    QVERIFY(!raw.contains(token));
    QVERIFY(!raw.contains(token.split('.').last())); // not even the signature part
    for (const QString &sig : std::as_const(sentSignatures))
        QVERIFY2(!raw.contains(sig.toLatin1()), qPrintable(sig));

    // One structured line per request, with what an operator needs.
    int requests = 0;
    for (const QJsonObject &event : service->log()) {
        QVERIFY(!event.isEmpty()); // every line is a JSON object
        if (event.value("event") != "request")
            continue;
        ++requests;
        for (const char *field : {"time", "client", "method", "path", "status", "bytes", "ms"})
            QVERIFY2(event.contains(field), field);
        QVERIFY(!event.value("path").toString().contains('?'));
    }
    QVERIFY2(requests >= 10, service->output.right(2000).constData());
}

void ServiceTest::refusesToStartWithoutKey()
{
    QHash<QString, QString> noKey = settings();
    noKey.remove("SONORIFT_REQUEST_SIGNING_KEY");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("SONORIFT_REQUEST_SIGNING_KEY");
    for (auto it = noKey.cbegin(); it != noKey.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SONORIFT_SERVICE_BINARY), {});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().contains("no signing key"));
}

void ServiceTest::speaksTls()
{
    const QString cert = scratch.filePath("tls.crt");
    const QString key = scratch.filePath("tls.key");
    QCOMPARE(QProcess::execute("openssl",
                               {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                "ec_paramgen_curve:P-256", "-nodes", "-keyout", key, "-out", cert,
                                "-days", "2", "-subj", "/CN=127.0.0.1"}),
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
    QVERIFY(data.contains(QStringLiteral("https://127.0.0.1:%1/packages/").arg(secure.port).toUtf8()));
    // Plain HTTP gets no answer.
    QCOMPARE(get(secure.port, "/healthz").status, 0);
}

// The application, started as a user would, gets its token from the service and installs
// the yt-dlp the service offers through its updater.
void ServiceTest::applicationGetsTokenAndUpdate()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "default.debug=true");
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(service->port);
    env.insert("SONORIFT_TOKEN_ENDPOINT_URL", base + "/api/apple_token.php");
    env.insert("SONORIFT_UPDATE_CHECK_URL", base + "/api/ytdlp_check.php");
    env.insert("SONORIFT_REQUEST_SIGNING_KEY", QString::fromLatin1(kKey));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(SONORIFT_BINARY), {});
    QVERIFY(app.waitForStarted());

    QByteArray output;
    QTRY_VERIFY2_WITH_TIMEOUT((output += app.readAll()).contains("yt-dlp 更新完成 -> 2030.01.01") &&
                                  output.contains("[MainWindow] Apple Music token ready"),
                              output.right(3000).constData(), 60000);
    app.kill();
    app.waitForFinished();
    QVERIFY(output.contains("[TokenManager] Token 拉取成功"));

    const QString installed =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        "/Programs/Sonorift/bin/yt-dlp";
    QCOMPARE(readFile(installed), newestPackage);

    // Both requests reached the service signed and were answered.
    int tokenAnswers = 0;
    int updateAnswers = 0;
    int packageAnswers = 0;
    for (const QJsonObject &event : service->log()) {
        const QString path = event.value("path").toString();
        const bool ok = event.value("status").toInt() == 200;
        tokenAnswers += ok && path == "/api/apple_token.php";
        updateAnswers += ok && path == "/api/ytdlp_check.php";
        packageAnswers += ok && path == "/packages/yt-dlp-a";
    }
    QVERIFY(tokenAnswers >= 1);
    QVERIFY(updateAnswers >= 1);
    QVERIFY(packageAnswers >= 1);
}

SONORIFT_TEST_GUILESS_MAIN(ServiceTest)
#include "tst_service.moc"
