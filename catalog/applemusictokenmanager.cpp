#include "catalog/applemusictokenmanager.h"

#include "catalog/signedurl.h"
#include "config/appconfig.h"
#include "config/networkrequests.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace {

// The token goes into a request header as it is: a line break there would add headers
// of the sender's choosing.
bool hasControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

AppleMusicTokenManager::AppleMusicTokenManager(QObject *parent)
    : AppleMusicTokenManager(Timing(), parent)
{
}

AppleMusicTokenManager::AppleMusicTokenManager(const Timing &timing, QObject *parent)
    : QObject(parent)
    , networkManager(new QNetworkAccessManager(this))
    , timing_(timing)
{
}

bool AppleMusicTokenManager::endpointConfigured()
{
    return !AppConfig::tokenEndpointUrl().trimmed().isEmpty();
}

void AppleMusicTokenManager::fetchToken()
{
    if (isFetching())
        return;
    if (!endpointConfigured()) {
        qWarning().noquote() << "[TokenManager] 未配置 token 端点 (SONORIFT_TOKEN_ENDPOINT_URL)";
        // Callers connect after calling; the failure reaches them from the event loop.
        attempt_ = kMaxAttempts;
        QTimer::singleShot(0, this,
                           [this] { fail(QStringLiteral("No token endpoint configured")); });
        return;
    }
    requestToken(1);
}

void AppleMusicTokenManager::requestToken(int attempt)
{
    attempt_ = attempt;
    qDebug().noquote() << QStringLiteral(
                              "[TokenManager] 拉取 Apple Music token（第 %1 / %2 次）...")
                              .arg(attempt)
                              .arg(kMaxAttempts);
    Q_EMIT attemptStarted(attempt, kMaxAttempts);
    // The signed address carries no secret, only a time stamp and its signature.
    const QNetworkRequest request = NetworkRequests::make(
        QUrl(buildSignedUrl(AppConfig::tokenEndpointUrl())), NetworkRequests::Agent::Maker);
    // An endpoint that accepts and never answers would otherwise hold the fetch forever.
    QNetworkReply *reply = NetworkRequests::get(networkManager, request, timing_.attemptTimeoutMs);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, attempt] { onTokenReply(reply, attempt); });
}

void AppleMusicTokenManager::fail(const QString &reason)
{
    attempt_ = 0;
    Q_EMIT tokenFailed(reason);
}

void AppleMusicTokenManager::retry(int attempt, const QString &reason)
{
    if (attempt < kMaxAttempts) {
        QTimer::singleShot(timing_.retryDelayMs, this,
                           [this, attempt] { requestToken(attempt + 1); });
        return;
    }
    fail(reason);
}

void AppleMusicTokenManager::onTokenReply(QNetworkReply *reply, int attempt)
{
    reply->deleteLater();
    const bool timedOut = NetworkRequests::timedOut(reply);

    if (timedOut || reply->error() != QNetworkReply::NoError) {
        const QString error =
            timedOut ? tr("No answer within %1 s").arg(timing_.attemptTimeoutMs / 1000.0)
                     : reply->errorString();
        qWarning().noquote() << "[TokenManager] 网络错误:" << error;
        if (attempt >= kMaxAttempts) {
            qWarning().noquote() << "[TokenManager] 已达最大重试次数，放弃";
            fail(error);
            return;
        }
        qDebug().noquote()
            << QStringLiteral("[TokenManager] %1 秒后重试...").arg(timing_.retryDelayMs / 1000);
        retry(attempt, error);
        return;
    }

    QString error;
    const std::optional<QString> received = tokenFromReply(reply->readAll(), &error);
    if (!received) {
        retry(attempt, error);
        return;
    }
    token = *received;
    attempt_ = 0;
    qDebug().noquote() << "[TokenManager] Token 拉取成功";
    Q_EMIT tokenReady(token);
}

std::optional<QString> AppleMusicTokenManager::tokenFromReply(const QByteArray &body,
                                                              QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning().noquote() << "[TokenManager] JSON 解析失败:" << parseError.errorString();
        *error = QStringLiteral("Invalid JSON response");
        return std::nullopt;
    }

    const QJsonObject root = document.object();
    if (root.contains(QLatin1String("error"))) {
        const QString message = root.value(QLatin1String("error")).toString();
        qWarning().noquote() << "[TokenManager] 服务器错误:" << message;
        *error = message;
        return std::nullopt;
    }
    if (root.contains(QLatin1String("token"))) {
        const QString received = root.value(QLatin1String("token")).toString();
        // An empty token would be "ready" and then fail every link as if the links were bad.
        if (received.isEmpty()) {
            qWarning().noquote() << "[TokenManager] Token 为空，已拒绝";
            *error = QStringLiteral("Invalid token in server response");
            return std::nullopt;
        }
        if (hasControlCharacters(received)) {
            qWarning().noquote() << "[TokenManager] Token 含有控制字符，已拒绝";
            *error = QStringLiteral("Invalid token in server response");
            return std::nullopt;
        }
        return received;
    }
    *error = QStringLiteral("Unexpected server response");
    return std::nullopt;
}
