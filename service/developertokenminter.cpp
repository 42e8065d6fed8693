/*
 * Loads an EC private key and turns it into ES256-signed JWTs, reusing a token while it is fresh
 * enough. A successful configure() must come first, since it installs the key, ids and lifetime
 * that mint() reads. token() answers from the kept token or calls mint(), which builds the JSON,
 * signs it and has derToRaw() reshape the signature. configure() and token() change the shared
 * members under m_mutex. Failures go through fail(), which fills the optional error text.
 */
#include "service/developertokenminter.h"

#include "service/opensslptr.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QtNumeric>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>

namespace {

constexpr int kCoordinateBytes = 32; // P-256
constexpr qsizetype kMaxKeyFileBytes = 64 * 1024;

// Without a callback OpenSSL would ask for a passphrase on the terminal.
int refusePassphrase(char *, int, int, void *)
{
    // A negative length makes the PEM read fail, so an encrypted key ends in configure()'s "no
    // unencrypted PEM private key" error.
    return -1;
}

QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool fail(QString *error, const QString &message)
{
    // What OpenSSL queued is of no use to the caller and must not linger on this thread.
    ERR_clear_error();
    // Callers may pass no error string; token() and mint() default it to null.
    if (error)
        *error = message;
    return false;
}

// Checks the type first, because only an EC key has a curve name to compare. ES256 is defined for
// this one curve, so a key on another is refused here and not at signing time.
bool isP256(EVP_PKEY *pkey)
{
    if (!EVP_PKEY_is_a(pkey, "EC"))
        return false;
    char group[80] = {};
    size_t length = 0;
    if (!EVP_PKEY_get_utf8_string_param(pkey, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group,
                                        &length)) {
        return false;
    }
    return std::strcmp(group, SN_X9_62_prime256v1) == 0;
}

// JWS wants R||S, each a fixed 32 bytes; OpenSSL gives a DER sequence of two integers.
bool derToRaw(const QByteArray &der, QByteArray *raw)
{
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    const EcdsaSigPtr sig(d2i_ECDSA_SIG(nullptr, &p, long(der.size())));
    if (!sig)
        return false;
    const BIGNUM *r = nullptr;
    const BIGNUM *s = nullptr;
    ECDSA_SIG_get0(sig.get(), &r, &s);
    // R fills bytes 0 to 31 and S bytes 32 to 63. DER drops leading zeros, so a 31-byte R is
    // padded on the left with one zero byte; a number over 32 bytes makes the call fail.
    QByteArray out(2 * kCoordinateBytes, '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    if (BN_bn2binpad(r, bytes, kCoordinateBytes) != kCoordinateBytes ||
        BN_bn2binpad(s, bytes + kCoordinateBytes, kCoordinateBytes) != kCoordinateBytes) {
        return false;
    }
    *raw = out;
    return true;
}

} // namespace

// Sole owner of the OpenSSL key, which it frees on destruction; a copy would free it twice.
struct DeveloperTokenMinter::Key
{
    explicit Key(EVP_PKEY *owned)
        : pkey(owned)
    {
    }
    ~Key() { EVP_PKEY_free(pkey); }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;

    EVP_PKEY *pkey;
};

DeveloperTokenMinter::DeveloperTokenMinter() = default;

DeveloperTokenMinter::~DeveloperTokenMinter() = default;

bool DeveloperTokenMinter::configure(const QString &privateKeyFile, const QString &keyId,
                                     const QString &teamId, qint64 lifetimeSeconds, QString *error)
{
    if (keyId.isEmpty())
        return fail(error, QStringLiteral("the key id is empty"));
    if (teamId.isEmpty())
        return fail(error, QStringLiteral("the team id is empty"));
    if (lifetimeSeconds < 1 || lifetimeSeconds > kMaxLifetimeSeconds) {
        return fail(
            error,
            QStringLiteral("the token lifetime must be 1 to %1 seconds").arg(kMaxLifetimeSeconds));
    }

    QFile file(privateKeyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, QStringLiteral("cannot read the private key file %1: %2")
                               .arg(privateKeyFile, file.errorString()));
    }
    // Asking for one byte over the limit tells a file of exactly 65536 bytes, which is accepted,
    // from a longer one, without reading all of the latter.
    const QByteArray pem = file.read(kMaxKeyFileBytes + 1);
    file.close();
    if (pem.size() > kMaxKeyFileBytes) {
        return fail(error,
                    QStringLiteral("the private key file %1 is too large").arg(privateKeyFile));
    }

    // The BIO reads straight from pem's buffer without copying it, so pem has to outlive it.
    const BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    PkeyPtr pkey;
    if (bio)
        pkey.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassphrase, nullptr));
    if (!pkey) {
        return fail(error,
                    QStringLiteral("%1 holds no unencrypted PEM private key").arg(privateKeyFile));
    }
    if (!isP256(pkey.get())) {
        return fail(error,
                    QStringLiteral("the key in %1 is not an EC key on P-256").arg(privateKeyFile));
    }

    // Everything is checked before this point, so a failed call leaves the previous key and
    // settings working. Dropping the kept token under the same lock stops token() from handing out
    // one signed with the replaced key.
    QMutexLocker lock(&m_mutex);
    m_key = std::make_unique<Key>(pkey.release());
    this->m_keyId = keyId;
    this->m_teamId = teamId;
    m_lifetime = lifetimeSeconds;
    m_kept.clear();
    m_keptIssuedAt = 0;
    return true;
}

QByteArray DeveloperTokenMinter::token(qint64 nowSeconds, QString *error)
{
    QMutexLocker lock(&m_mutex);
    // With a lifetime of 3600, a token issued at 1000 is reused up to 2799 and replaced at 2800. A
    // clock set back before the issue time also forces a new one, as its iat would lie in the
    // future.
    if (!m_kept.isEmpty() && nowSeconds >= m_keptIssuedAt &&
        nowSeconds - m_keptIssuedAt < m_lifetime / 2)
        return m_kept;
    // mint() takes no lock itself, so calling it with m_mutex held is fine. A failure is returned
    // empty and leaves the kept token untouched.
    const QByteArray fresh = mint(nowSeconds, error);
    if (fresh.isEmpty())
        return fresh;
    m_kept = fresh;
    m_keptIssuedAt = nowSeconds;
    return m_kept;
}

QByteArray DeveloperTokenMinter::mint(qint64 nowSeconds, QString *error) const
{
    if (!m_key) {
        fail(error, QStringLiteral("no signing key is configured"));
        return QByteArray();
    }
    qint64 expiry = 0;
    if (qAddOverflow(nowSeconds, m_lifetime, &expiry)) {
        fail(error, QStringLiteral("the expiry time is out of range"));
        return QByteArray();
    }

    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("ES256")},
                             {QStringLiteral("kid"), m_keyId},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject claims{{QStringLiteral("iss"), m_teamId},
                             {QStringLiteral("iat"), nowSeconds},
                             {QStringLiteral("exp"), expiry}};
    // The signature covers these exact encoded bytes, so the same string is signed and returned.
    const QByteArray signingInput =
        base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
        base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));

    const MdCtxPtr ctx(EVP_MD_CTX_new());
    const auto *input = reinterpret_cast<const unsigned char *>(signingInput.constData());
    size_t derLength = 0;
    // The call without a buffer only yields the largest possible signature size.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, m_key->pkey) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &derLength, input, size_t(signingInput.size())) != 1) {
        fail(error, QStringLiteral("signing the token failed"));
        return QByteArray();
    }
    QByteArray der(qsizetype(derLength), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(der.data()), &derLength, input,
                       size_t(signingInput.size())) != 1) {
        fail(error, QStringLiteral("signing the token failed"));
        return QByteArray();
    }
    // The DER length varies with R and S, so the second call may use less than was reserved.
    der.truncate(qsizetype(derLength));

    QByteArray raw;
    if (!derToRaw(der, &raw)) {
        fail(error, QStringLiteral("the token signature has an unexpected form"));
        return QByteArray();
    }
    // The 64 signature bytes become 86 characters without padding.
    return signingInput + '.' + base64Url(raw);
}
