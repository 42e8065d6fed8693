// Update-check replies signed with the maker's Ed25519 key: the signer on its own, and the
// real service's replies checked with OpenSSL against the public key.
#include "service/replysigner.h"
#include "tests/support/testenvironment.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <memory>

namespace {

// Lets unique_ptr release an OpenSSL key through EVP_PKEY_free, so a QVERIFY that returns early
// from a test does not leak it.
struct PkeyFree
{
    void operator()(EVP_PKEY *pkey) const { EVP_PKEY_free(pkey); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Shared by both ends: serviceEnvironment() hands it to the service and signedUpdateCheck()
// computes the HMAC with it. If the two differed, the service would be given another key than the
// one its requests are signed with.
const QByteArray kRequestKey = "signer-test-key-23-char";

// True only if the file opened and took every byte; empty content counts as success and leaves an
// empty file. Truncate matters because several data rows write to the same path. The file is
// closed, and so flushed, when this returns.
bool writeBytes(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// PEM of a private key, optionally encrypted with a passphrase.
QByteArray privatePem(EVP_PKEY *key, const char *passphrase = nullptr)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (!bio)
        return QByteArray();
    // With no callback given, OpenSSL takes the last argument as a null-terminated passphrase.
    // That parameter is a plain void pointer, hence the const_cast.
    const bool ok =
        passphrase ? PEM_write_bio_PKCS8PrivateKey(bio, key, EVP_aes_256_cbc(), nullptr, 0, nullptr,
                                                   const_cast<char *>(passphrase)) == 1
                   : PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied before BIO_free() below; data dangles after
    // that.
    const QByteArray pem = ok ? QByteArray(data, int(length)) : QByteArray();
    BIO_free(bio);
    return pem;
}

// Same steps as privatePem(), for the public half alone. An empty result means that OpenSSL
// failed.
QByteArray publicPem(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (!bio)
        return QByteArray();
    const bool ok = PEM_write_bio_PUBKEY(bio, key) == 1;
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const QByteArray pem = ok ? QByteArray(data, int(length)) : QByteArray();
    BIO_free(bio);
    return pem;
}

// EC needs a curve name as an extra argument, while the Ed25519 and X25519 types take none. A
// failed generation gives a null pointer, which callers check before use.
PkeyPtr newKey(const char *type)
{
    return PkeyPtr(std::strcmp(type, "EC") == 0 ? EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")
                                                : EVP_PKEY_Q_keygen(nullptr, nullptr, type));
}

// Gives the 32 raw bytes that verifies() expects, without any PEM or DER wrapping, or an empty
// array if the key has no such form.
QByteArray rawPublicKey(EVP_PKEY *key)
{
    QByteArray raw(32, '\0');
    // Goes in as the size of the buffer and comes back as the number of bytes written, so it has
    // to be set before the call.
    size_t length = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &length) !=
            1 ||
        length != 32)
        return QByteArray();
    return raw;
}

// What the application does with the build setting: the raw 32-byte key, checked by
// OpenSSL here.
bool verifies(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    // OpenSSL returns null for a key that is not 32 bytes long, so an empty result of
    // rawPublicKey() ends as "does not verify" and not as a crash.
    const PkeyPtr key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        size_t(publicKey.size())));
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // The digest stays null because Ed25519 does its own hashing, and the message goes in with one
    // call because the scheme has no piecewise update. Both 0 (wrong signature) and negative
    // results (errors) count as not verified.
    const bool ok =
        key && ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                         size_t(signature.size()),
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         size_t(message.size())) == 1;
    // Accepts null, so no separate path is needed when the context could not be made.
    EVP_MD_CTX_free(ctx);
    return ok;
}

// Status 0 means that no usable HTTP answer came. A body that is not a JSON object gives an empty
// object, so lookups fall back to defaults such as 0, which is what lets the /healthz polls simply
// try again.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// One blocking request per connection. "Connection: close" makes the end of the connection mark
// the end of the body, so no Content-Length is read and no chunked body would be decoded.
HttpAnswer get(int port, const QString &target)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(10000))
        return {};
    socket.write("GET " + target.toUtf8() +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    // Waits in short slices until the service closes the connection, for 20 seconds at most; after
    // that, whatever has arrived is parsed.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
        socket.waitForReadyRead(100);
        data += socket.readAll();
    }
    // Picks up bytes that were still buffered when the connection closed and the loop ended.
    data += socket.readAll();
    HttpAnswer answer;
    const int split = data.indexOf("\r\n\r\n");
    if (!data.startsWith("HTTP/1.1 ") || split < 0)
        return answer;
    // "HTTP/1.1 " is nine characters long, so for "HTTP/1.1 200 OK" the three from index 9 are
    // "200". The body starts four bytes after the split, behind the blank line.
    answer.status = data.mid(9, 3).toInt();
    answer.body = data.mid(split + 4);
    return answer;
}

// The signature is the hex HMAC-SHA256 of the timestamp's decimal digits, the same text that goes
// into ts. It is built anew for each request, so the time is current.
QString signedUpdateCheck()
{
    const QByteArray ts = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    const QByteArray sig =
        QMessageAuthenticationCode::hash(ts, kRequestKey, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("/api/ytdlp_check.php?ts=%1&sig=%2")
        .arg(QString::fromLatin1(ts), QString::fromLatin1(sig));
}

// Later inserts replace earlier ones: the inherited environment comes first, then the test
// defaults, then the caller's settings, which therefore win over both.
QProcessEnvironment serviceEnvironment(const QHash<QString, QString> &settings)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SONORIFT_REQUEST_SIGNING_KEY", QString::fromLatin1(kRequestKey));
    // Port 0 lets the system choose a free port; start() learns the real one from the service's
    // "started" event.
    env.insert("SONORIFT_SERVICE_PORT", "0");
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// The real service program on a free port.
class ServiceProcess
{
public:
    ~ServiceProcess()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished();
    }
    bool start(const QHash<QString, QString> &settings)
    {
        process.setProcessEnvironment(serviceEnvironment(settings));
        process.setProgram(QStringLiteral(SONORIFT_SERVICE_BINARY));
        process.start();
        if (!process.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
            for (const QJsonObject &event : events(false)) {
                if (event.value("event") == "started") {
                    port = event.value("port").toInt();
                    return port > 0;
                }
            }
        }
        return false;
    }
    QList<QJsonObject> events(bool read = true)
    {
        if (read)
            output += process.readAllStandardOutput();
        QList<QJsonObject> parsed;
        for (const QByteArray &line : output.split('\n'))
            if (!line.isEmpty())
                parsed << QJsonDocument::fromJson(line).object();
        return parsed;
    }
    // Reads until an event is `wanted`: a line written after the one start() waited for may
    // not have been read yet.
    bool waitForEvent(const std::function<bool(const QJsonObject &)> &wanted)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            for (const QJsonObject &event : events())
                if (wanted(event))
                    return true;
            if (clock.elapsed() > 30000 || process.state() != QProcess::Running)
                return false;
            process.waitForReadyRead(100);
        }
    }
    // Every line the service has written so far, both streams.
    QByteArray everything()
    {
        process.waitForReadyRead(200);
        output += process.readAllStandardOutput();
        errors += process.readAllStandardError();
        return output + errors;
    }

    QProcess process;
    // Reading from QProcess drains its buffer, so what was read is gathered here. Read stdout
    // through events() or everything(); bytes taken directly from process would be lost to both.
    QByteArray output;
    QByteArray errors;
    int port = 0;
};

} // namespace

class ReplySignerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void message();
    void knownAnswers_data();
    void knownAnswers();
    void loadRefuses_data();
    void loadRefuses();
    void serviceSignsItsReply();
    void serviceWithoutKeySaysSo();
    void checkConfigReportsKeyErrors_data();
    void checkConfigReportsKeyErrors();

private:
    QTemporaryDir m_scratch;
    QString m_packages;
    QByteArray m_package;
};

void ReplySignerTest::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_packages = m_scratch.filePath("packages");
    QVERIFY(QDir().mkpath(m_packages));
    m_package = "#!/bin/sh\necho 2025.10.01\n# " + QByteArray(5000, 'x') + "\n";
    QVERIFY(writeBytes(m_packages + "/yt-dlp", m_package));
    QVERIFY(QFile::setPermissions(m_packages + "/yt-dlp",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The bytes agreed with the application, to the last newline: nothing may change here.
void ReplySignerTest::message()
{
    QCOMPARE(
        ReplySigner::updateMessage(
            QStringLiteral("2025.10.01"),
            QStringLiteral("https://updates.example.org/packages/yt-dlp?name=Gr\u00fc\u00dfe"),
            QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"),
            QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855")),
        QByteArray("sonorift-update-v1\n"
                   "2025.10.01\n"
                   "https://updates.example.org/packages/yt-dlp?name=Gr\xc3\xbc\xc3\x9f"
                   "e\n"
                   "d41d8cd98f00b204e9800998ecf8427e\n"
                   "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // Fields are placed as they are: one that looks like a placeholder stays itself.
    QCOMPARE(ReplySigner::updateMessage("%2", "%1", "a", "b"),
             QByteArray("sonorift-update-v1\n%2\n%1\na\nb"));
}

// The seed is the raw 32-byte private key. The signer loads from a file, so the test first turns
// each seed into PEM.
void ReplySignerTest::knownAnswers_data()
{
    // RFC 8032, 7.1, tests 1 and 2: pure Ed25519, no pre-hash, no context.
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signature");
    QTest::newRow("empty message")
        << QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")
        << QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")
        << QByteArray()
        << QByteArray::fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
                               "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    QTest::newRow("one byte")
        << QByteArray::fromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb")
        << QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c")
        << QByteArray::fromHex("72")
        << QByteArray::fromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                               "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
}

void ReplySignerTest::knownAnswers()
{
    QFETCH(QByteArray, seed);
    QFETCH(QByteArray, publicKey);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signature);
    const PkeyPtr key(EVP_PKEY_new_raw_private_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(seed.constData()),
        size_t(seed.size())));
    QVERIFY(key);
    const QString path = m_scratch.filePath("known.pem");
    QVERIFY(writeBytes(path, privatePem(key.get())));

    ReplySigner signer;
    QVERIFY(!signer.isConfigured());
    QVERIFY(signer.sign(message).isEmpty());
    QString error;
    QVERIFY2(signer.load(path, &error), qPrintable(error));
    QVERIFY(signer.isConfigured());
    QCOMPARE(signer.publicKey(), publicKey);
    QCOMPARE(signer.sign(message), signature);
    QVERIFY(verifies(publicKey, message, signature));
    QVERIFY(!verifies(publicKey, message + 'x', signature));
}

void ReplySignerTest::loadRefuses_data()
{
    QTest::addColumn<QByteArray>("content"); // written to the file unless "folder"/"missing"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const PkeyPtr ed25519 = newKey("ED25519");
    const PkeyPtr p256 = newKey("EC");
    const PkeyPtr x25519 = newKey("X25519");
    // Runs before the rows are added, because they take their PEM text from these keys and need
    // them non-null.
    QVERIFY(ed25519 && p256 && x25519);
    QTest::newRow("missing") << QByteArray() << "missing"
                             << "cannot read";
    QTest::newRow("a folder") << QByteArray() << "folder"
                              << "cannot read";
    QTest::newRow("empty") << QByteArray() << "file"
                           << "no unencrypted PEM private key";
    QTest::newRow("not PEM") << QByteArray("ed25519 please\n") << "file"
                             << "no unencrypted PEM private key";
    QTest::newRow("public key only") << publicPem(ed25519.get()) << "file"
                                     << "no unencrypted PEM private key";
    QTest::newRow("encrypted") << privatePem(ed25519.get(), "passphrase") << "file"
                               << "no unencrypted PEM private key";
    // A readable, unencrypted private key, so it passes the PEM step and must be refused for its
    // type.
    QTest::newRow("P-256, like the MusicKit key") << privatePem(p256.get()) << "file"
                                                  << "not an Ed25519 key";
    // Raw X25519 keys are 32 bytes too, so a check of the length alone would let this one through.
    QTest::newRow("X25519") << privatePem(x25519.get()) << "file"
                            << "not an Ed25519 key";
    // The key at the front is a good one; the 70000 newlines after it leave the size as the only
    // reason to refuse.
    QTest::newRow("too large") << privatePem(ed25519.get()) + QByteArray(70000, '\n') << "file"
                               << "too large";
}

void ReplySignerTest::loadRefuses()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = m_scratch.filePath("refused-" + QString::number(qHash(kind + reason)));
    if (kind == "file")
        QVERIFY(writeBytes(path, content));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));

    ReplySigner signer;
    QString error;
    QVERIFY(!signer.load(path, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(!signer.isConfigured());
    QVERIFY(signer.sign("anything").isEmpty());
}

void ReplySignerTest::serviceSignsItsReply()
{
    const PkeyPtr key = newKey("ED25519");
    const PkeyPtr other = newKey("ED25519");
    QVERIFY(key && other);
    const QByteArray pem = privatePem(key.get());
    const QString keyFile = m_scratch.filePath("update-signing.pem");
    QVERIFY(writeBytes(keyFile, pem));
    // The way the maker gives it: in the settings file.
    const QString settings = m_scratch.filePath("service.conf");
    QVERIFY(writeBytes(settings, "update_signing_key_file = " + QFile::encodeName(keyFile) + '\n'));

    ServiceProcess service;
    service.process.setArguments({"--config", settings});
    QVERIFY(service.start({{"SONORIFT_SERVICE_PACKAGE_DIR", m_packages}}));
    QTRY_COMPARE_WITH_TIMEOUT(get(service.port, "/healthz").json().value("packages").toInt(), 1,
                              30000);
    const HttpAnswer answer = get(service.port, signedUpdateCheck());
    QCOMPARE(answer.status, 200);
    const QJsonObject reply = answer.json();
    QCOMPARE(reply.value("version").toString(), QStringLiteral("2025.10.01"));
    QCOMPARE(reply.value("md5").toString().toLatin1(),
             QCryptographicHash::hash(m_package, QCryptographicHash::Md5).toHex());
    QCOMPARE(reply.value("sha256").toString().toLatin1(),
             QCryptographicHash::hash(m_package, QCryptographicHash::Sha256).toHex());
    const QByteArray signature = QByteArray::fromBase64(
        reply.value("signature").toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QCOMPARE(signature.size(), 64);
    QCOMPARE(reply.value("signature").toString().toLatin1(), signature.toBase64());

    const QString url = reply.value("download_url").toString();
    QCOMPARE(url, QStringLiteral("http://127.0.0.1:%1/packages/yt-dlp").arg(service.port));
    const QByteArray message = "sonorift-update-v1\n2025.10.01\n" + url.toUtf8() + '\n' +
                               reply.value("md5").toString().toUtf8() + '\n' +
                               reply.value("sha256").toString().toUtf8();
    const QByteArray publicKey = rawPublicKey(key.get());
    QVERIFY(verifies(publicKey, message, signature));
    QVERIFY(!verifies(rawPublicKey(other.get()), message, signature));
    QVERIFY(
        !verifies(publicKey, QByteArray(message).replace("2025.10.01", "2099.10.01"), signature));

    // The public key is told at start, in the form the build setting takes; never the key.
    const bool told = service.waitForEvent([&](const QJsonObject &event) {
        return event.value("event") == "update_signing" &&
               event.value("public_key").toString().toLatin1() == publicKey.toBase64();
    });
    QVERIFY2(told, service.output.constData());
    const QByteArray log = service.everything();
    QVERIFY(!log.contains("unsigned"));
    for (const QByteArray &line : pem.split('\n'))
        if (!line.startsWith("-----") && !line.isEmpty())
            QVERIFY2(!log.contains(line), line.constData());
}

void ReplySignerTest::serviceWithoutKeySaysSo()
{
    ServiceProcess service;
    QVERIFY(service.start({{"SONORIFT_SERVICE_PACKAGE_DIR", m_packages}}));
    QTRY_COMPARE_WITH_TIMEOUT(get(service.port, "/healthz").json().value("packages").toInt(), 1,
                              30000);
    for (int i = 0; i < 2; ++i) {
        const HttpAnswer answer = get(service.port, signedUpdateCheck());
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json().keys(), (QStringList{"download_url", "md5", "sha256", "version"}));
        QCOMPARE(answer.json().value("sha256").toString().toLatin1(),
                 QCryptographicHash::hash(m_package, QCryptographicHash::Sha256).toHex());
    }
    QVERIFY2(service.waitForEvent([](const QJsonObject &event) {
        return event.value("message").toString().contains("update replies are unsigned");
    }),
             service.output.constData());
    int warnings = 0;
    for (const QJsonObject &event : service.events())
        warnings += event.value("message").toString().contains("update replies are unsigned");
    QCOMPARE(warnings, 1);
}

// The same kinds of key trouble as in loadRefuses(), but seen from the command line: exit code 0
// for valid settings and 2 for a key that cannot be used.
void ReplySignerTest::checkConfigReportsKeyErrors_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no such file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    const PkeyPtr ed25519 = newKey("ED25519");
    const PkeyPtr p256 = newKey("EC");
    QVERIFY(ed25519 && p256);
    QTest::newRow("good") << privatePem(ed25519.get()) << 0 << "settings are valid";
    QTest::newRow("missing") << QByteArray() << 2 << "cannot read the update signing key file";
    QTest::newRow("not a key") << QByteArray("-----BEGIN NOTHING-----\n") << 2
                               << "no unencrypted PEM private key";
    QTest::newRow("wrong type") << privatePem(p256.get()) << 2 << "not an Ed25519 key";
}

void ReplySignerTest::checkConfigReportsKeyErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    const QString keyFile = m_scratch.filePath(
        "check-" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    if (!content.isNull())
        QVERIFY(writeBytes(keyFile, content));

    QProcess check;
    check.setProcessEnvironment(
        serviceEnvironment({{"SONORIFT_SERVICE_UPDATE_SIGNING_KEY_FILE", keyFile},
                            {"SONORIFT_SERVICE_PACKAGE_DIR", m_packages}}));
    check.start(QStringLiteral(SONORIFT_SERVICE_BINARY), {"--check-config"});
    QVERIFY(check.waitForFinished(60000));
    QCOMPARE(check.exitStatus(), QProcess::NormalExit);
    QCOMPARE(check.exitCode(), exitCode);
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(said.contains(reason.toUtf8()), said.constData());
    if (exitCode != 0)
        QVERIFY2(said.contains(QFile::encodeName(keyFile)), said.constData());
    for (const QByteArray &line : content.split('\n'))
        if (!line.startsWith("-----") && !line.isEmpty())
            QVERIFY(!said.contains(line));
}

SONORIFT_TEST_GUILESS_MAIN(ReplySignerTest)
#include "tst_replysigner.moc"
