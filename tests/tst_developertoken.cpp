#include "service/developertokenminter.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kNow = 1766275200;

struct PkeyFree
{
    void operator()(EVP_PKEY *pkey) const { EVP_PKEY_free(pkey); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

enum class Pem
{
    PrivateKey,
    EncryptedPrivateKey,
    PublicKey
};

QByteArray toPem(EVP_PKEY *pkey, Pem form)
{
    BIO *bio = BIO_new(BIO_s_mem());
    bool written = false;
    if (form == Pem::PrivateKey) {
        written = PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    } else if (form == Pem::EncryptedPrivateKey) {
        char passphrase[] = "passphrase";
        written = PEM_write_bio_PKCS8PrivateKey(bio, pkey, EVP_aes_256_cbc(), passphrase,
                                                int(sizeof passphrase - 1), nullptr, nullptr);
    } else {
        written = PEM_write_bio_PUBKEY(bio, pkey);
    }
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const QByteArray pem = written ? QByteArray(data, length) : QByteArray();
    BIO_free(bio);
    return pem;
}

PkeyPtr readPublicKey(const QByteArray &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    PkeyPtr pkey(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return pkey;
}

QByteArray fromBase64Url(const QByteArray &text, bool *ok)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    *ok = bool(decoded);
    return decoded.decoded;
}

// Checks a JWS signature the way a relying party does: R||S back to DER, then ES256.
bool verifyEs256(EVP_PKEY *publicKey, const QByteArray &signingInput, const QByteArray &raw)
{
    if (raw.size() != 64)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw.constData());
    ECDSA_SIG *sig = ECDSA_SIG_new();
    BIGNUM *r = BN_bin2bn(bytes, 32, nullptr);
    BIGNUM *s = BN_bin2bn(bytes + 32, 32, nullptr);
    if (!sig || !r || !s || !ECDSA_SIG_set0(sig, r, s)) {
        BN_free(r);
        BN_free(s);
        ECDSA_SIG_free(sig);
        return false;
    }
    unsigned char *der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool verified =
        derLength > 0 && ctx &&
        EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, publicKey) == 1 &&
        EVP_DigestVerify(ctx, der, size_t(derLength),
                         reinterpret_cast<const unsigned char *>(signingInput.constData()),
                         size_t(signingInput.size())) == 1;
    EVP_MD_CTX_free(ctx);
    OPENSSL_free(der);
    return verified;
}

} // namespace

class DeveloperTokenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void configure_data();
    void configure();
    void unconfiguredMintFails();
    void tokenIsAVerifiableJwt_data();
    void tokenIsAVerifiableJwt();
    void tamperedTokenFailsVerification();
    void shortCoordinatesArePadded();
    void tokenIsKeptForHalfItsLifetime_data();
    void tokenIsKeptForHalfItsLifetime();
    void concurrentCallersShareOneToken();

private:
    QString writeFile(const QString &name, const QByteArray &contents);

    QTemporaryDir m_dir;
    QString m_p256File;
    QByteArray m_p256PublicPem;
    QByteArray m_p256Pem;
};

QString DeveloperTokenTest::writeFile(const QString &name, const QByteArray &contents)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return QString();
    return path;
}

void DeveloperTokenTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const PkeyPtr p256(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    const PkeyPtr p384(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-384"));
    const PkeyPtr rsa(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024)));
    QVERIFY(p256 && p384 && rsa);

    m_p256Pem = toPem(p256.get(), Pem::PrivateKey);
    m_p256PublicPem = toPem(p256.get(), Pem::PublicKey);
    QVERIFY(m_p256Pem.startsWith("-----BEGIN PRIVATE KEY-----"));
    m_p256File = writeFile(QStringLiteral("p256.p8"), m_p256Pem);
    QVERIFY(!m_p256File.isEmpty());

    const QByteArray encrypted = toPem(p256.get(), Pem::EncryptedPrivateKey);
    QVERIFY(encrypted.startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
    QVERIFY(!writeFile(QStringLiteral("encrypted.p8"), encrypted).isEmpty());
    QVERIFY(!writeFile(QStringLiteral("public.pem"), m_p256PublicPem).isEmpty());
    QVERIFY(!writeFile(QStringLiteral("p384.p8"), toPem(p384.get(), Pem::PrivateKey)).isEmpty());
    QVERIFY(!writeFile(QStringLiteral("rsa.p8"), toPem(rsa.get(), Pem::PrivateKey)).isEmpty());
    QVERIFY(!writeFile(QStringLiteral("text.p8"), "not a key\n").isEmpty());
    QVERIFY(
        !writeFile(QStringLiteral("truncated.p8"), m_p256Pem.left(m_p256Pem.size() / 2)).isEmpty());
}

void DeveloperTokenTest::configure_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QString>("teamId");
    QTest::addColumn<qint64>("lifetime");
    QTest::addColumn<bool>("accepted");

    const QString kid = QStringLiteral("ABC123DEFG");
    const QString team = QStringLiteral("TEAM456XYZ");
    const auto row = [&](const char *name, const char *file, const QString &keyId,
                         const QString &teamId, qint64 lifetime, bool accepted) {
        QTest::newRow(name) << QString::fromLatin1(file) << keyId << teamId << lifetime << accepted;
    };
    row("P-256", "p256.p8", kid, team, 3600, true);
    row("shortest lifetime", "p256.p8", kid, team, 1, true);
    row("longest lifetime", "p256.p8", kid, team, DeveloperTokenMinter::kMaxLifetimeSeconds, true);
    row("lifetime 0", "p256.p8", kid, team, 0, false);
    row("negative lifetime", "p256.p8", kid, team, -3600, false);
    row("lifetime too long", "p256.p8", kid, team, DeveloperTokenMinter::kMaxLifetimeSeconds + 1,
        false);
    row("empty key id", "p256.p8", QString(), team, 3600, false);
    row("empty team id", "p256.p8", kid, QString(), 3600, false);
    row("missing file", "absent.p8", kid, team, 3600, false);
    row("not PEM", "text.p8", kid, team, 3600, false);
    row("truncated PEM", "truncated.p8", kid, team, 3600, false);
    row("encrypted key", "encrypted.p8", kid, team, 3600, false);
    row("public key only", "public.pem", kid, team, 3600, false);
    row("RSA key", "rsa.p8", kid, team, 3600, false);
    row("P-384 key", "p384.p8", kid, team, 3600, false);
}

void DeveloperTokenTest::configure()
{
    QFETCH(QString, file);
    QFETCH(QString, keyId);
    QFETCH(QString, teamId);
    QFETCH(qint64, lifetime);
    QFETCH(bool, accepted);

    DeveloperTokenMinter minter;
    QString error;
    QCOMPARE(minter.configure(m_dir.filePath(file), keyId, teamId, lifetime, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    const QList<QByteArray> pemLines = m_p256Pem.split('\n');
    QVERIFY(!error.contains(QString::fromLatin1(pemLines.at(1))));
    QString mintError;
    QCOMPARE(minter.mint(kNow, &mintError).isEmpty(), !accepted);
    QCOMPARE(mintError.isEmpty(), accepted);
}

void DeveloperTokenTest::unconfiguredMintFails()
{
    DeveloperTokenMinter minter;
    QString error;
    QVERIFY(minter.token(kNow, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void DeveloperTokenTest::tokenIsAVerifiableJwt_data()
{
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QString>("teamId");
    QTest::addColumn<qint64>("lifetime");

    QTest::newRow("hour") << "ABC123DEFG"
                          << "TEAM456XYZ" << qint64(3600);
    QTest::newRow("one second") << "K"
                                << "T" << qint64(1);
    QTest::newRow("longest") << "ABC123DEFG"
                             << "TEAM456XYZ" << DeveloperTokenMinter::kMaxLifetimeSeconds;
    QTest::newRow("characters JSON escapes")
        << "a\"b\\c" << QString::fromUtf8("T\xc3\xa9/\n") << qint64(60);
}

void DeveloperTokenTest::tokenIsAVerifiableJwt()
{
    QFETCH(QString, keyId);
    QFETCH(QString, teamId);
    QFETCH(qint64, lifetime);

    DeveloperTokenMinter minter;
    QString error;
    QVERIFY2(minter.configure(m_p256File, keyId, teamId, lifetime, &error), qPrintable(error));
    const QByteArray token = minter.token(kNow, &error);
    QVERIFY2(!token.isEmpty(), qPrintable(error));

    const QList<QByteArray> parts = token.split('.');
    QCOMPARE(parts.size(), 3);
    static const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]+$"));
    for (const QByteArray &part : parts)
        QVERIFY2(base64Url.match(QString::fromLatin1(part)).hasMatch(), part.constData());

    bool ok = false;
    const QJsonObject header = QJsonDocument::fromJson(fromBase64Url(parts[0], &ok)).object();
    QVERIFY(ok);
    QCOMPARE(header.size(), 3);
    QCOMPARE(header.value("alg").toString(), QStringLiteral("ES256"));
    QCOMPARE(header.value("kid").toString(), keyId);
    QCOMPARE(header.value("typ").toString(), QStringLiteral("JWT"));

    const QJsonObject claims = QJsonDocument::fromJson(fromBase64Url(parts[1], &ok)).object();
    QVERIFY(ok);
    QCOMPARE(claims.size(), 3);
    QCOMPARE(claims.value("iss").toString(), teamId);
    // Numeric dates must be plain integers, not 1.7e9.
    QCOMPARE(claims.value("iat").toVariant().metaType(), QMetaType::fromType<qlonglong>());
    QCOMPARE(claims.value("exp").toVariant().metaType(), QMetaType::fromType<qlonglong>());
    QCOMPARE(claims.value("iat").toInteger(), kNow);
    QCOMPARE(claims.value("exp").toInteger() - claims.value("iat").toInteger(), lifetime);

    const QByteArray signature = fromBase64Url(parts[2], &ok);
    QVERIFY(ok);
    QCOMPARE(signature.size(), 64);
    const PkeyPtr publicKey = readPublicKey(m_p256PublicPem);
    QVERIFY(publicKey);
    QVERIFY(verifyEs256(publicKey.get(), parts[0] + '.' + parts[1], signature));
}

void DeveloperTokenTest::tamperedTokenFailsVerification()
{
    DeveloperTokenMinter minter;
    QString error;
    QVERIFY2(minter.configure(m_p256File, QStringLiteral("ABC123DEFG"),
                              QStringLiteral("TEAM456XYZ"), 3600, &error),
             qPrintable(error));
    const QList<QByteArray> parts = minter.mint(kNow).split('.');
    QCOMPARE(parts.size(), 3);
    bool ok = false;
    const QByteArray signature = fromBase64Url(parts[2], &ok);
    QVERIFY(ok);
    const PkeyPtr publicKey = readPublicKey(m_p256PublicPem);
    QVERIFY(publicKey);
    QVERIFY(verifyEs256(publicKey.get(), parts[0] + '.' + parts[1], signature));

    QJsonObject claims = QJsonDocument::fromJson(fromBase64Url(parts[1], &ok)).object();
    claims.insert(QStringLiteral("exp"), kNow + 7200);
    const QByteArray forged =
        QJsonDocument(claims)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QVERIFY(!verifyEs256(publicKey.get(), parts[0] + '.' + forged, signature));

    QByteArray flipped = signature;
    flipped[40] = char(flipped[40] ^ 0x01);
    QVERIFY(!verifyEs256(publicKey.get(), parts[0] + '.' + parts[1], flipped));
}

void DeveloperTokenTest::shortCoordinatesArePadded()
{
    DeveloperTokenMinter minter;
    QString error;
    QVERIFY2(minter.configure(m_p256File, QStringLiteral("ABC123DEFG"),
                              QStringLiteral("TEAM456XYZ"), 3600, &error),
             qPrintable(error));
    const PkeyPtr publicKey = readPublicKey(m_p256PublicPem);
    QVERIFY(publicKey);

    // R or S starts with a zero byte in about one signature of 128; mint until a few did.
    int padded = 0;
    for (int i = 0; i < 20000 && padded < 3; ++i) {
        const QList<QByteArray> parts = minter.mint(kNow + i).split('.');
        QCOMPARE(parts.size(), 3);
        bool ok = false;
        const QByteArray signature = fromBase64Url(parts[2], &ok);
        QVERIFY(ok);
        QCOMPARE(signature.size(), 64);
        if (signature[0] != 0 && signature[32] != 0)
            continue;
        ++padded;
        QVERIFY(verifyEs256(publicKey.get(), parts[0] + '.' + parts[1], signature));
    }
    QCOMPARE(padded, 3);
}

void DeveloperTokenTest::tokenIsKeptForHalfItsLifetime_data()
{
    QTest::addColumn<qint64>("lifetime");
    QTest::addColumn<qint64>("later"); // seconds after the first call
    QTest::addColumn<bool>("same");

    QTest::newRow("same second") << qint64(3600) << qint64(0) << true;
    QTest::newRow("just before half") << qint64(3600) << qint64(1799) << true;
    QTest::newRow("at half") << qint64(3600) << qint64(1800) << false;
    QTest::newRow("odd lifetime before half") << qint64(3601) << qint64(1799) << true;
    QTest::newRow("odd lifetime at half") << qint64(3601) << qint64(1800) << false;
    QTest::newRow("clock went back") << qint64(3600) << qint64(-1) << false;
    QTest::newRow("one-second lifetime") << qint64(1) << qint64(0) << false;
}

void DeveloperTokenTest::tokenIsKeptForHalfItsLifetime()
{
    QFETCH(qint64, lifetime);
    QFETCH(qint64, later);
    QFETCH(bool, same);

    DeveloperTokenMinter minter;
    QString error;
    QVERIFY2(minter.configure(m_p256File, QStringLiteral("ABC123DEFG"),
                              QStringLiteral("TEAM456XYZ"), lifetime, &error),
             qPrintable(error));
    const QByteArray first = minter.token(kNow);
    QVERIFY(!first.isEmpty());
    const QByteArray second = minter.token(kNow + later);
    QCOMPARE(second == first, same);

    bool ok = false;
    const QJsonObject claims =
        QJsonDocument::fromJson(fromBase64Url(second.split('.').value(1), &ok)).object();
    QVERIFY(ok);
    QCOMPARE(claims.value("iat").toInteger(), same ? kNow : kNow + later);
    // A fresh token is kept from then on.
    if (!same && lifetime > 1)
        QCOMPARE(minter.token(kNow + later), second);
}

void DeveloperTokenTest::concurrentCallersShareOneToken()
{
    DeveloperTokenMinter minter;
    QString error;
    QVERIFY2(minter.configure(m_p256File, QStringLiteral("ABC123DEFG"),
                              QStringLiteral("TEAM456XYZ"), 3600, &error),
             qPrintable(error));

    constexpr int kThreads = 8;
    std::vector<QByteArray> tokens(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            tokens[i] = minter.token(kNow);
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    QVERIFY(!tokens[0].isEmpty());
    for (const QByteArray &token : tokens)
        QCOMPARE(token, tokens[0]);
    QCOMPARE(minter.token(kNow + 1), tokens[0]);
}

SONORIFT_TEST_GUILESS_MAIN(DeveloperTokenTest)
#include "tst_developertoken.moc"
