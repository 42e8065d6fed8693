#include "catalog/applemusictokenmanager.h"

#include "catalog/signedurl.h"
#include "config/appconfig.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

AppleMusicTokenManager::AppleMusicTokenManager(QObject *parent)
    : QObject(parent)
    , networkManager(new QNetworkAccessManager(this))
{
}

void AppleMusicTokenManager::fetchToken()
{
    requestToken(1);
}

void AppleMusicTokenManager::requestToken(int attempt)
{
    qDebug().noquote() << QStringLiteral(
                              "[TokenManager] 拉取 Apple Music token（第 %1 / %2 次）...")
                              .arg(attempt)
                              .arg(kMaxAttempts);
    // The signed address carries no secret, only a time stamp and its signature.
    QNetworkRequest request(QUrl(buildSignedUrl(AppConfig::tokenEndpointUrl())));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Sonorift/1.0"));
    QNetworkReply *reply = networkManager->get(request);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, attempt] { onTokenReply(reply, attempt); });
}

void AppleMusicTokenManager::retry(int attempt, const QString &reason)
{
    if (attempt < kMaxAttempts) {
        QTimer::singleShot(retryDelayMs, this, [this, attempt] { requestToken(attempt + 1); });
        return;
    }
    Q_EMIT tokenFailed(reason);
}

void AppleMusicTokenManager::onTokenReply(QNetworkReply *reply, int attempt)
{
    reply->deleteLater();

    if (reply->error() != QNetworkReply::NoError) {
        const QString error = reply->errorString();
        qWarning().noquote() << "[TokenManager] 网络错误:" << error;
        if (attempt >= kMaxAttempts) {
            qWarning().noquote() << "[TokenManager] 已达最大重试次数，放弃";
            Q_EMIT tokenFailed(error);
            return;
        }
        qDebug().noquote()
            << QStringLiteral("[TokenManager] %1 秒后重试...").arg(retryDelayMs / 1000);
        retry(attempt, error);
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning().noquote() << "[TokenManager] JSON 解析失败:" << parseError.errorString();
        retry(attempt, QStringLiteral("Invalid JSON response"));
        return;
    }

    const QJsonObject root = document.object();
    if (root.contains(QLatin1String("error"))) {
        const QString message = root.value(QLatin1String("error")).toString();
        qWarning().noquote() << "[TokenManager] 服务器错误:" << message;
        retry(attempt, message);
        return;
    }
    if (root.contains(QLatin1String("token"))) {
        token = root.value(QLatin1String("token")).toString();
        qDebug().noquote() << "[TokenManager] Token 拉取成功";
        Q_EMIT tokenReady(token);
        return;
    }
    retry(attempt, QStringLiteral("Unexpected server response"));
}
