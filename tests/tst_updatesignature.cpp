/*
 * Checks the project's Ed25519 signing, verification, public key derivation and key decoding
 * against recorded vectors, a recorded update reply and the openssl command line. Qt Test runs
 * initTestCase first; it parses two fixture files into the members that the data slots, the reply
 * test and the benchmark then read, so a failure there stops the run. The rejection rows start
 * from the signed reply and damage its key, message or signature. The OpenSSL comparison uses no
 * fixtures: it draws random keys and exchanges files with the tool in both directions.
 */
#include "tests/support/testenvironment.h"
#include "updater/updatesignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Raw bytes, already decoded from the fixtures' hex or base64. Both fixture loads fill this by
// position, so the field order matters.
struct Vector
{
    QByteArray seed;
    QByteArray publicKey;
    QByteArray message;
    QByteArray signature;
};

// The group order L, little-endian.
const QByteArray kOrder =
    QByteArray::fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
// y = 2 has no x on the curve.
const QByteArray kNotAPoint =
    QByteArray::fromHex("0200000000000000000000000000000000000000000000000000000000000000");
// A point is stored as its y, little-endian, with the sign of x in the top bit. The identity is x
// = 0, y = 1, hence a single leading 01.
const QByteArray kIdentity =
    QByteArray::fromHex("0100000000000000000000000000000000000000000000000000000000000000");
// The identity again, as y = p + 1.
const QByteArray kIdentityAbovePrime =
    QByteArray::fromHex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
// B, the generator that S is multiplied by in the verification equation; its y is 4/5 mod p.
const QByteArray kBasePoint =
    QByteArray::fromHex("5866666666666666666666666666666666666666666666666666666666666666");
// OpenSSL reads a raw seed or key behind these DER headers (PKCS #8, SubjectPublicKeyInfo).
const QByteArray kPrivateKeyHeader = QByteArray::fromHex("302e020100300506032b657004220420");
// The header is 12 bytes, so a 32-byte raw key appended to it gives a 44-byte file whose last 32
// bytes are the key.
const QByteArray kPublicKeyHeader = QByteArray::fromHex("302a300506032b6570032100");

// A file that cannot be opened reads as empty. No error is raised here; the checks in initTestCase
// stop the run because the names or sizes they expect are absent.
QByteArray readFixture(const QString &name)
{
    QFile file(QStringLiteral(SONORIFT_SOURCE_DIR "/tests/fixtures/ed25519/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QList<QByteArray> fixtureLines(const QString &name)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : readFixture(name).split('\n')) {
        // Trimming also drops the '\r' of a CRLF checkout. The '#' test looks at the untrimmed
        // line, so a comment must start in the first column.
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            lines.append(line.trimmed());
    }
    return lines;
}

// Counts bits from the lowest bit of byte 0, as Ed25519's little-endian numbers do: bit 137 is bit
// 1 of byte 17, and bit 255 is the top bit of byte 31. The bit must lie inside the data. The
// argument is a copy, so the caller's bytes stay as they were.
QByteArray flipBit(QByteArray data, int bit)
{
    data[bit / 8] = char(data[bit / 8] ^ (1 << (bit % 8)));
    return data;
}

// The same S mod L, written as S + L: a second signature for the same message.
QByteArray plusOrder(const QByteArray &signature)
{
    QByteArray result = signature;
    int carry = 0;
    // S is the second half of the signature, bytes 32 to 63, least significant first, so the carry
    // runs upwards through the loop. R is left alone.
    for (int i = 0; i < 32; ++i) {
        // Without the casts a signed char would turn 0xed into -19 and spoil the sum. With them,
        // 0xf0 + 0xed is 0x1dd: 0xdd is stored and 1 carried.
        const int sum = uint8_t(signature[32 + i]) + uint8_t(kOrder[i]) + carry;
        result[32 + i] = char(sum & 0xff);
        carry = sum >> 8;
    }
    // No carry is left over for a proper signature: S is below L and L is below 2^253, so S + L
    // stays below 2^254 and fits the 32 bytes.
    return result;
}

// The caller passes the generator by reference, so successive calls continue one sequence that its
// seed can reproduce.
QByteArray randomBytes(QRandomGenerator &random, int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace

class UpdateSignatureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void vectors_data();
    void vectors();
    void updateReply();
    void rejections_data();
    void rejections();
    void decodePublicKey_data();
    void decodePublicKey();
    void agreesWithOpenssl();
    void benchmarkVerify();

private:
    // Keyed by the name in the first field of vectors.txt. A repeated name would keep the last
    // line, and the hash gives the test rows no particular order.
    QHash<QByteArray, Vector> m_vectors;
    // Name to value from update-reply.txt, with the values still as text: hex, base64 or plain.
    QHash<QByteArray, QByteArray> m_reply;
    // The recorded reply in decoded form, the valid starting point for the rejection rows and the
    // benchmark.
    Vector m_signedReply;
};

void UpdateSignatureTest::initTestCase()
{
    for (const QByteArray &line : fixtureLines(QStringLiteral("vectors.txt"))) {
        // The fields are name, seed, public key, message and signature. split keeps empty parts,
        // so a doubled space raises the count and fails the next check.
        const QList<QByteArray> fields = line.split(' ');
        QCOMPARE(fields.size(), 5);
        // An empty message is written as "-".
        const QByteArray message = fields[3] == "-" ? QByteArray() : QByteArray::fromHex(fields[3]);
        m_vectors.insert(fields[0], {QByteArray::fromHex(fields[1]), QByteArray::fromHex(fields[2]),
                                     message, QByteArray::fromHex(fields[4])});
    }
    // rejections_data takes its other signer's key from one of these by value(), which returns an
    // empty vector for an unknown name. That row would then be refused for its key length and pass
    // without testing a foreign key.
    for (const char *name :
         {"rfc8032-test-1", "rfc8032-test-2", "rfc8032-test-3", "rfc8032-test-1024"})
        QVERIFY2(m_vectors.contains(name), name);
    // Despite its name this vector signs 1023 bytes; the check catches a line that was cut short.
    // It is long enough to take SHA-512 through several of its 128-byte blocks.
    QCOMPARE(m_vectors.value("rfc8032-test-1024").message.size(), 1023);

    for (const QByteArray &line : fixtureLines(QStringLiteral("update-reply.txt"))) {
        const qsizetype space = line.indexOf(' ');
        // Refuses both a line without a space (-1) and one with an empty name (0). Only the first
        // space separates, so a value may contain more of them.
        QVERIFY(space > 0);
        m_reply.insert(line.left(space), line.mid(space + 1));
    }
    m_signedReply = {
        QByteArray::fromHex(m_reply.value("seed")),
        UpdateSignature::decodePublicKey(QString::fromLatin1(m_reply.value("public_key_base64"))),
        QByteArray::fromHex(m_reply.value("message")),
        QByteArray::fromHex(m_reply.value("signature"))};
    // A missing name yields an empty value, and fromHex skips characters that are not hex, so
    // damaged fixture data shows up here as a wrong size.
    QCOMPARE(m_signedReply.publicKey.size(), 32);
    QCOMPARE(m_signedReply.signature.size(), 64);
}

void UpdateSignatureTest::vectors_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signature");
    for (auto it = m_vectors.cbegin(); it != m_vectors.cend(); ++it) {
        QTest::newRow(it.key().constData())
            << it->seed << it->publicKey << it->message << it->signature;
    }
}

void UpdateSignatureTest::vectors()
{
    QFETCH(QByteArray, seed);
    QFETCH(QByteArray, publicKey);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signature);
    // The seed alone must give the recorded key. sign gets no public key either, so it has to
    // derive the one that goes into its hash.
    QCOMPARE(UpdateSignature::publicKeyFromSeed(seed).toHex(), publicKey.toHex());
    // Ed25519 signatures are deterministic, so ours must equal OpenSSL's byte for byte.
    QCOMPARE(UpdateSignature::sign(seed, message).toHex(), signature.toHex());
    QVERIFY(UpdateSignature::verify(publicKey, message, signature));
}

void UpdateSignatureTest::updateReply()
{
    // Rebuilds the signed bytes from the reply's separate fields, as text. They are compared
    // before any signature is checked, so a changed field order or separator is reported as a
    // message difference and not as a failed verification.
    const QByteArray message = UpdateSignature::message(
        QString::fromUtf8(m_reply.value("version")),
        QString::fromUtf8(m_reply.value("download_url")), QString::fromUtf8(m_reply.value("md5")),
        QString::fromUtf8(m_reply.value("sha256")));
    QCOMPARE(message, m_signedReply.message);
    QCOMPARE(UpdateSignature::publicKeyFromSeed(m_signedReply.seed), m_signedReply.publicKey);
    QVERIFY(UpdateSignature::verify(m_signedReply.publicKey, message, m_signedReply.signature));
    QCOMPARE(UpdateSignature::sign(m_signedReply.seed, message).toHex(),
             m_signedReply.signature.toHex());
}

void UpdateSignatureTest::rejections_data()
{
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("valid");

    const QByteArray key = m_signedReply.publicKey;
    const QByteArray message = m_signedReply.message;
    const QByteArray signature = m_signedReply.signature;
    const QByteArray otherKey = m_vectors.value("rfc8032-test-2").publicKey;
    const QByteArray zeros32(32, '\0');
    // The number 1 as a little-endian scalar.
    QByteArray oneAsScalar(32, '\0');
    oneAsScalar[0] = 1;
    // R = [1]B and S = 1 satisfy [S]B = R + [k]A for every message once A is the identity.
    const QByteArray forgedForIdentity = kBasePoint + oneAsScalar;

    // The one row that must verify. Without it, a verify that refused everything would pass the
    // whole table.
    QTest::newRow("as signed") << key << message << signature << true;
    QTest::newRow("R: lowest bit flipped") << key << message << flipBit(signature, 0) << false;
    QTest::newRow("R: bit 137 flipped") << key << message << flipBit(signature, 137) << false;
    // Bits 0 to 255 are R and 256 to 511 are S. Bit 255 keeps y and selects the opposite x, so R
    // is still a point, but the wrong one.
    QTest::newRow("R: sign of x flipped") << key << message << flipBit(signature, 255) << false;
    QTest::newRow("R: not a point") << key << message << kNotAPoint + signature.mid(32) << false;
    QTest::newRow("S: lowest bit flipped") << key << message << flipBit(signature, 256) << false;
    QTest::newRow("S: bit 401 flipped") << key << message << flipBit(signature, 401) << false;
    // S + L has the same residue, so the verification equation still holds; only a check that S is
    // below L turns it away.
    QTest::newRow("S + L") << key << message << plusOrder(signature) << false;
    QTest::newRow("S: all ones") << key << message << signature.left(32) + QByteArray(32, '\xff')
                                 << false;
    // Bit 77 is bit 5 of byte 9, so the message must have at least 10 bytes.
    QTest::newRow("message: bit flipped") << key << flipBit(message, 77) << signature << false;
    // Adding a char appends a real zero byte, so the message grows by one.
    QTest::newRow("message: byte appended") << key << message + '\0' << signature << false;
    QTest::newRow("message: last byte cut") << key << message.chopped(1) << signature << false;
    QTest::newRow("message: empty") << key << QByteArray() << signature << false;
    QTest::newRow("key: lowest bit flipped") << flipBit(key, 0) << message << signature << false;
    QTest::newRow("key: bit 100 flipped") << flipBit(key, 100) << message << signature << false;
    QTest::newRow("key: another signer's") << otherKey << message << signature << false;
    QTest::newRow("key: not a point") << kNotAPoint << message << signature << false;
    // With the identity as key, [k]A vanishes whatever k is, so this pair satisfies the equation
    // for any message. The key itself has to be refused.
    QTest::newRow("key: identity") << kIdentity << message << forgedForIdentity << false;
    // The same point in a non-canonical form: p + 1 reduces to 1, so comparing the key bytes with
    // the usual encoding of the identity would miss it.
    QTest::newRow("key: identity written as y = p + 1")
        << kIdentityAbovePrime << message << forgedForIdentity << false;
    // k = 3 (mod 4) for this message, which makes the equation hold for the all-zero key and
    // signature (both y = 0, a point of order 4).
    QTest::newRow("key and signature all zero")
        << zeros32 << QByteArray("sonorift-update-v1\n2") << QByteArray(64, '\0') << false;
    QTest::newRow("key all zero") << zeros32 << message << signature << false;
    QTest::newRow("signature all zero") << key << message << QByteArray(64, '\0') << false;
    QTest::newRow("signature: empty") << key << message << QByteArray() << false;
    QTest::newRow("signature: 63 bytes") << key << message << signature.chopped(1) << false;
    QTest::newRow("signature: 65 bytes") << key << message << signature + '\0' << false;
    // Here and in the 65-byte row the first 64 bytes are a valid signature, so a test for "at
    // least 64 bytes" would accept them.
    QTest::newRow("signature: twice") << key << message << signature + signature << false;
    QTest::newRow("key: empty") << QByteArray() << message << signature << false;
    QTest::newRow("key: 31 bytes") << key.chopped(1) << message << signature << false;
    // The first 32 bytes are the right key, so the length must match exactly.
    QTest::newRow("key: 33 bytes") << key + '\0' << message << signature << false;
}

void UpdateSignatureTest::rejections()
{
    QFETCH(QByteArray, publicKey);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signature);
    QFETCH(bool, valid);
    QCOMPARE(UpdateSignature::verify(publicKey, message, signature), valid);
}

void UpdateSignatureTest::decodePublicKey_data()
{
    QTest::addColumn<QString>("base64");
    QTest::addColumn<QByteArray>("key");

    // Three bytes fb fb fb split into the six-bit values 62, 63, 47 and 59, which base64 writes as
    // "+/v7".
    const QByteArray fixed(32, '\xfb'); // its base64 holds '+' and '/'
    const QString fixedBase64 = QString::fromLatin1(fixed.toBase64());
    // Without both characters the URL alphabet row would hold ordinary base64 and expect the wrong
    // result.
    QVERIFY(fixedBase64.contains(QLatin1Char('+')) && fixedBase64.contains(QLatin1Char('/')));
    const QString replyKey = QString::fromLatin1(m_reply.value("public_key_base64"));

    QTest::newRow("the reply's key") << replyKey << m_signedReply.publicKey;
    QTest::newRow("'+' and '/'") << fixedBase64 << fixed;
    QTest::newRow("spaces around")
        << QStringLiteral("  ") + fixedBase64 + QStringLiteral("\n") << fixed;
    QTest::newRow("URL alphabet") << QString(fixedBase64)
                                         .replace(QLatin1Char('+'), QLatin1Char('-'))
                                         .replace(QLatin1Char('/'), QLatin1Char('_'))
                                  << QByteArray();
    QTest::newRow("31 bytes") << QString::fromLatin1(fixed.chopped(1).toBase64()) << QByteArray();
    QTest::newRow("33 bytes") << QString::fromLatin1((fixed + 'x').toBase64()) << QByteArray();
    // Hex digits are all in the base64 alphabet, so these 64 characters decode cleanly, but to 48
    // bytes.
    QTest::newRow("hex instead") << QString::fromLatin1(fixed.toHex()) << QByteArray();
    QTest::newRow("not base64") << QStringLiteral("not a key!") << QByteArray();
    // A decoder that skips characters it does not know would be left with a valid key here.
    QTest::newRow("non-Latin text") << QStringLiteral("ключ") + fixedBase64 << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
}

void UpdateSignatureTest::decodePublicKey()
{
    QFETCH(QString, base64);
    QFETCH(QByteArray, key);
    // An empty array is how decodePublicKey reports text it does not accept.
    QCOMPARE(UpdateSignature::decodePublicKey(base64), key);
}

// Random keys and messages: OpenSSL's signatures pass our check, ours pass OpenSSL's.
void UpdateSignatureTest::agreesWithOpenssl()
{
#ifdef Q_OS_WIN
    QSKIP("OpenSSL's command line is used on Linux; the fixtures hold its vectors for Windows");
#endif
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        QSKIP("openssl is not on PATH");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString keyPath = dir.filePath(QStringLiteral("key.der"));
    const QString publicPath = dir.filePath(QStringLiteral("public.der"));
    const QString messagePath = dir.filePath(QStringLiteral("message"));
    const QString signaturePath = dir.filePath(QStringLiteral("signature"));
    // The file is closed when the lambda returns, so the data is flushed before openssl opens it.
    const auto write = [](const QString &path, const QByteArray &data) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(data) == data.size();
    };
    // True only for a normal exit with code 0 within 30 seconds. A refused signature, a crash and
    // a time-out all come back as false.
    const auto run = [&](const QStringList &arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(openssl, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    // Holds paths, not contents, so one list serves all rounds while the files are rewritten.
    // -rawin hands over the message itself, since Ed25519 does its own hashing.
    const QStringList verifyArguments = {QStringLiteral("pkeyutl"),  QStringLiteral("-verify"),
                                         QStringLiteral("-rawin"),   QStringLiteral("-pubin"),
                                         QStringLiteral("-inkey"),   publicPath,
                                         QStringLiteral("-keyform"), QStringLiteral("DER"),
                                         QStringLiteral("-in"),      messagePath,
                                         QStringLiteral("-sigfile"), signaturePath};

    const quint32 randomSeed = QRandomGenerator::system()->generate();
    // The rounds share one sequence, so repeating a reported round means using its seed and
    // replaying the rounds before it.
    QRandomGenerator random(randomSeed);
    for (int round = 0; round < 50; ++round) {
        const QByteArray context = "random seed " + QByteArray::number(randomSeed) + ", round " +
                                   QByteArray::number(round);
        const QByteArray seed = randomBytes(random, 32);
        // OpenSSL's command line refuses to sign an empty input.
        const QByteArray message = randomBytes(random, 1 + random.bounded(300));
        QVERIFY(write(keyPath, kPrivateKeyHeader + seed));
        QVERIFY(write(messagePath, message));

        QVERIFY2(run({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                      QStringLiteral("-inkey"), keyPath, QStringLiteral("-keyform"),
                      QStringLiteral("DER"), QStringLiteral("-in"), messagePath,
                      QStringLiteral("-out"), signaturePath}),
                 context);
        QFile signatureFile(signaturePath);
        QVERIFY(signatureFile.open(QIODevice::ReadOnly));
        const QByteArray opensslSignature = signatureFile.readAll();
        signatureFile.close();
        QVERIFY2(run({QStringLiteral("pkey"), QStringLiteral("-inform"), QStringLiteral("DER"),
                      QStringLiteral("-in"), keyPath, QStringLiteral("-pubout"),
                      QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"),
                      publicPath}),
                 context);
        QFile publicFile(publicPath);
        QVERIFY(publicFile.open(QIODevice::ReadOnly));
        // Drops the DER header in front of the raw key.
        const QByteArray opensslPublicKey = publicFile.readAll().right(32);
        publicFile.close();

        const QByteArray publicKey = UpdateSignature::publicKeyFromSeed(seed);
        QVERIFY2(publicKey == opensslPublicKey, context);
        QVERIFY2(UpdateSignature::verify(publicKey, message, opensslSignature), context);
        // Bit 3 lies in the first byte, so it exists even in a one-byte message.
        QVERIFY2(!UpdateSignature::verify(publicKey, flipBit(message, 3), opensslSignature),
                 context);

        // Ours, over a message OpenSSL has not signed, checked by OpenSSL.
        const QByteArray ourMessage = randomBytes(random, 1 + random.bounded(300));
        QVERIFY(write(messagePath, ourMessage));
        QVERIFY(write(signaturePath, UpdateSignature::sign(seed, ourMessage)));
        // Replaces the public key OpenSSL wrote, so its check below rests on our key, message and
        // signature alone.
        QVERIFY(write(publicPath, kPublicKeyHeader + publicKey));
        QVERIFY2(run(verifyArguments), context);
        QVERIFY(write(messagePath, flipBit(ourMessage, 0)));
        // The same command succeeded just before, so a failure now comes from the changed message
        // and not from a tool that cannot run.
        QVERIFY2(!run(verifyArguments), context);
    }
}

// Times one verification (`tst_updatesignature benchmarkVerify`); asserts nothing about speed.
void UpdateSignatureTest::benchmarkVerify()
{
    // Collects the result over the iterations. verify stands to the left of && in the loop, so it
    // still runs, and is still timed, after a failure.
    bool allValid = true;
    QBENCHMARK
    {
        allValid = UpdateSignature::verify(m_signedReply.publicKey, m_signedReply.message,
                                           m_signedReply.signature) &&
                   allValid;
    }
    QVERIFY(allValid);
}

SONORIFT_TEST_GUILESS_MAIN(UpdateSignatureTest)
#include "tst_updatesignature.moc"
