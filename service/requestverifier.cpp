/*
 * Checks that a request carries a fresh timestamp and the matching HMAC-SHA256 of that timestamp's
 * text. verify() tests presence, decimal form, age and then the MAC, and the first failing step
 * sets the status. The MAC covers the text as received, not the parsed number. verify() and
 * hmacHex() both get it from computeMac(), so they agree on the bytes.
 */
#include "service/requestverifier.h"

#include <QtNumeric>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

constexpr int kMacBytes = 32;
constexpr int kMaxTimestampDigits = 18; // always fits a qint64

bool isStrictDecimal(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > kMaxTimestampDigits)
        return false;
    // Leading zeros are refused, so a time has one spelling: "0" and "170" pass, "0170" does not.
    if (text.size() > 1 && text.front() == '0')
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// QByteArray::fromHex skips characters it does not know, so decode by hand.
bool decodeMac(const QByteArray &hex, unsigned char *out)
{
    if (hex.size() != 2 * kMacBytes)
        return false;
    for (int i = 0; i < kMacBytes; ++i) {
        const int high = OPENSSL_hexchar2int(static_cast<unsigned char>(hex[2 * i]));
        const int low = OPENSSL_hexchar2int(static_cast<unsigned char>(hex[2 * i + 1]));
        if (high < 0 || low < 0)
            return false;
        // Two digits make a byte: "a" and "f" give 10 and 15, and 10 << 4 | 15 is 175.
        out[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return true;
}

bool computeMac(const QByteArray &key, const QByteArray &message, unsigned char *out)
{
    unsigned int length = 0;
    const unsigned char *mac = HMAC(EVP_sha256(), key.constData(), int(key.size()),
                                    reinterpret_cast<const unsigned char *>(message.constData()),
                                    size_t(message.size()), out, &length);
    return mac && length == kMacBytes;
}

RequestVerifier::Result reject(int status, const char *error)
{
    return {false, status, QString::fromLatin1(error)};
}

} // namespace

RequestVerifier::RequestVerifier(const QByteArray &key, qint64 windowSeconds)
    : m_key(key)
    , m_windowSeconds(windowSeconds)
{
}

RequestVerifier::Result RequestVerifier::verify(const QByteArray &ts, const QByteArray &sig,
                                                qint64 nowSeconds) const
{
    // Null differs from empty here: an absent ts gives 401, while a present but empty one goes on
    // to the decimal check and gives 400.
    if (ts.isNull() || sig.isNull())
        return reject(401, "missing signature");
    if (!isStrictDecimal(ts))
        return reject(400, "malformed timestamp");

    const qint64 stamp = ts.toLongLong();
    qint64 skew = 0;
    // The limits are inclusive both ways: with a window of 300, a stamp 300 seconds off passes and
    // one 301 seconds off gives 403.
    if (qSubOverflow(nowSeconds, stamp, &skew) || skew > m_windowSeconds || skew < -m_windowSeconds)
        return reject(403, "request expired");

    unsigned char given[kMacBytes];
    unsigned char expected[kMacBytes];
    if (!decodeMac(sig, given) || !computeMac(m_key, ts, expected) ||
        CRYPTO_memcmp(given, expected, kMacBytes) != 0) {
        return reject(403, "bad signature");
    }
    return {true, 200, QString()};
}

QByteArray RequestVerifier::hmacHex(const QByteArray &key, const QByteArray &message)
{
    unsigned char mac[kMacBytes];
    if (!computeMac(key, message, mac))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(mac), kMacBytes).toHex();
}
