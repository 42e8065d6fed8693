#pragma once

#include <QByteArray>
#include <QString>

// Checks the "ts" and "sig" query of a signed request: "ts" is Unix seconds in decimal,
// within `windowSeconds` of the server's clock either way; "sig" is the HMAC-SHA256 of
// the "ts" text under the shared key, 64 hexadecimal digits, compared in constant time.
class RequestVerifier
{
public:
    struct Result
    {
        bool accepted = false;
        int httpStatus = 200; // 400 malformed, 401 missing, 403 stale or wrong signature
        QString error;        // for the {"error": ...} answer; never names the key
    };

    RequestVerifier(const QByteArray &key, qint64 windowSeconds);

    // `ts` and `sig` as they came in the query (percent-decoding done); a null
    // QByteArray means the parameter was absent.
    Result verify(const QByteArray &ts, const QByteArray &sig, qint64 nowSeconds) const;

    // Lower-case hex HMAC-SHA256 of `message` under `key` (OpenSSL).
    static QByteArray hmacHex(const QByteArray &key, const QByteArray &message);

private:
    QByteArray m_key;
    qint64 m_windowSeconds;
};
