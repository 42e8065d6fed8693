/*
 * Signs byte strings with an Ed25519 key read from a PEM file, through OpenSSL. load() must
 * succeed before sign() and publicKey() give anything but an empty array; it checks size, format
 * and key type in turn and sends each failure through fail(). sign() and publicKey() only read the
 * loaded key, while load() replaces it, so load() must not run beside them.
 */
#include "service/replysigner.h"

#include "service/opensslptr.h"
#include "updater/updatesignature.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

constexpr qsizetype kMaxKeyFileBytes = 64 * 1024;
constexpr size_t kSignatureBytes = 64;
constexpr size_t kPublicKeyBytes = 32;

// Without a callback OpenSSL would ask for a passphrase on the terminal.
int refusePassphrase(char *, int, int, void *)
{
    // A negative length makes the PEM read fail, so an encrypted key ends in load()'s message
    // about an unencrypted one.
    return -1;
}

bool fail(QString *error, const QString &message)
{
    // What OpenSSL queued is of no use to the caller and must not linger on this thread.
    ERR_clear_error();
    if (error)
        *error = message;
    return false;
}

} // namespace

struct ReplySigner::Key
{
    PkeyPtr pkey;
};

ReplySigner::ReplySigner() = default;

// Defined here because destroying the unique_ptr needs the complete Key.
ReplySigner::~ReplySigner() = default;

bool ReplySigner::load(const QString &privateKeyFile, QString *error)
{
    QFile file(privateKeyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, QStringLiteral("cannot read the update signing key file %1: %2")
                               .arg(privateKeyFile, file.errorString()));
    }
    // Asking for one byte over the limit tells a file of exactly 65536 bytes, which passes, from a
    // longer one, without reading the rest.
    const QByteArray pem = file.read(kMaxKeyFileBytes + 1);
    file.close();
    if (pem.size() > kMaxKeyFileBytes) {
        return fail(
            error,
            QStringLiteral("the update signing key file %1 is too large").arg(privateKeyFile));
    }

    const BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    PkeyPtr pkey;
    if (bio)
        pkey.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassphrase, nullptr));
    if (!pkey) {
        return fail(error,
                    QStringLiteral("%1 holds no unencrypted PEM private key").arg(privateKeyFile));
    }
    if (!EVP_PKEY_is_a(pkey.get(), "ED25519")) {
        return fail(error,
                    QStringLiteral("the key in %1 is not an Ed25519 key").arg(privateKeyFile));
    }
    auto loaded = std::make_unique<Key>();
    loaded->pkey = std::move(pkey);
    // The old key is replaced only after the last check, so a failed load() leaves it in use.
    m_key = std::move(loaded);
    ERR_clear_error();
    return true;
}

QByteArray ReplySigner::sign(const QByteArray &message) const
{
    if (!m_key)
        return QByteArray();
    // Each call makes its own context, so signing threads share nothing but the key.
    const MdCtxPtr ctx(EVP_MD_CTX_new());
    QByteArray signature(qsizetype(kSignatureBytes), '\0');
    // Goes in as the room in the buffer and comes back as the bytes written; a length other than
    // 64 counts as failure.
    size_t length = kSignatureBytes;
    // Ed25519 hashes the message itself: no digest of its own.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key->pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size())) != 1 ||
        length != kSignatureBytes) {
        ERR_clear_error();
        return QByteArray();
    }
    return signature;
}

QByteArray ReplySigner::publicKey() const
{
    if (!m_key)
        return QByteArray();
    QByteArray raw(qsizetype(kPublicKeyBytes), '\0');
    size_t length = kPublicKeyBytes;
    if (EVP_PKEY_get_raw_public_key(m_key->pkey.get(),
                                    reinterpret_cast<unsigned char *>(raw.data()), &length) != 1 ||
        length != kPublicKeyBytes) {
        ERR_clear_error();
        return QByteArray();
    }
    return raw;
}

QByteArray ReplySigner::updateMessage(const QString &version, const QString &downloadUrl,
                                      const QString &md5, const QString &sha256)
{
    return UpdateSignature::message(version, downloadUrl, md5, sha256);
}
