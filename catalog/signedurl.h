#pragma once

#include <QByteArray>
#include <QString>

// Signs a request to the maker's endpoints: "<base>?ts=<unix seconds>&sig=<hex HMAC-SHA256
// of ts under the signing key>". Computed anew on every call.
QString buildSignedUrl(const QString &baseUrl);
// The same with the key and the time given, for callers that must not read the clock.
QString buildSignedUrl(const QString &baseUrl, const QByteArray &key, qint64 unixSeconds);
// Lower-case hex HMAC-SHA256 of message under key: the "sig" of a signed address.
QByteArray requestSignature(const QByteArray &key, const QByteArray &message);
