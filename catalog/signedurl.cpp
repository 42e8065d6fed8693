/*
 * Signs the decimal text of a Unix time and appends both to a base address.
 */
#include "catalog/signedurl.h"

#include "config/appconfig.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>

QByteArray requestSignature(const QByteArray &key, const QByteArray &message)
{
    // hash() takes the message before the key, the reverse of this function.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
}

QString buildSignedUrl(const QString &baseUrl, const QByteArray &key, qint64 unixSeconds)
{
    const QByteArray message = QByteArray::number(unixSeconds);
    const QByteArray signature = requestSignature(key, message);
    // One arg() call substitutes in a single pass, leaving a "%20" inside baseUrl alone.
    return QStringLiteral("%1?ts=%2&sig=%3")
        .arg(baseUrl, QString::fromLatin1(message), QString::fromLatin1(signature));
}

QString buildSignedUrl(const QString &baseUrl)
{
    return buildSignedUrl(baseUrl, AppConfig::requestSigningKey(),
                          QDateTime::currentSecsSinceEpoch());
}
