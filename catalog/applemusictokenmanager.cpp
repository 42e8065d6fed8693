#include "catalog/applemusictokenmanager.h"

#include "catalog/signedurl.h"
#include "config/appconfig.h"
#include "config/networkrequests.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcTokenManager, "sonorift.tokenmanager")

// The token goes into a request header as it is: a line break there would add headers
// of the sender's choosing.
bool hasControlCharacters(const QString &text)
{
    // The control category takes in carriage return, line feed and tab. Empty text passes, which
    // is why the caller tests for that separately.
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
    , m_networkManager(new QNetworkAccessManager(this))
    , m_timing(timing)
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
        qCWarning(lcTokenManager).noquote()
            << "[TokenManager] 未配置 token 端点 (SONORIFT_TOKEN_ENDPOINT_URL)";
        // Callers connect after calling; the failure reaches them from the event loop.
        m_attempt = kMaxAttempts;
        QTimer::singleShot(0, this,
                           [this] { fail(QStringLiteral("No token endpoint configured")); });
        return;
    }
    requestToken(1);
}

void AppleMusicTokenManager::requestToken(int attempt)
{
    m_attempt = attempt;
    qCDebug(lcTokenManager).noquote()
        << QStringLiteral("[TokenManager] 拉取 Apple Music token（第 %1 / %2 次）...")
               .arg(attempt)
               .arg(kMaxAttempts);
    Q_EMIT attemptStarted(attempt, kMaxAttempts);
    // The signed address carries no secret, only a time stamp and its signature.
    const QNetworkRequest request = NetworkRequests::make(
        QUrl(buildSignedUrl(AppConfig::tokenEndpointUrl())), NetworkRequests::Agent::Maker);
    // An endpoint that accepts and never answers would otherwise hold the fetch forever.
    QNetworkReply *reply =
        NetworkRequests::get(m_networkManager, request, m_timing.attemptTimeoutMs);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, attempt] { onTokenReply(reply, attempt); });
}

void AppleMusicTokenManager::fail(const QString &reason)
{
    m_attempt = 0;
    Q_EMIT tokenFailed(reason);
}

void AppleMusicTokenManager::retry(int attempt, const QString &reason)
{
    if (attempt < kMaxAttempts) {
        QTimer::singleShot(m_timing.retryDelayMs, this,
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
            timedOut ? tr("No answer within %1 s").arg(m_timing.attemptTimeoutMs / 1000.0)
                     : reply->errorString();
        qCWarning(lcTokenManager).noquote() << "[TokenManager] 网络错误:" << error;
        if (attempt >= kMaxAttempts) {
            qCWarning(lcTokenManager).noquote() << "[TokenManager] 已达最大重试次数，放弃";
            fail(error);
            return;
        }
        qCDebug(lcTokenManager).noquote()
            << QStringLiteral("[TokenManager] %1 秒后重试...").arg(m_timing.retryDelayMs / 1000);
        retry(attempt, error);
        return;
    }

    QString error;
    const std::optional<QString> received = tokenFromReply(reply->readAll(), &error);
    if (!received) {
        retry(attempt, error);
        return;
    }
    m_token = *received;
    m_attempt = 0;
    qCDebug(lcTokenManager).noquote() << "[TokenManager] Token 拉取成功";
    Q_EMIT tokenReady(m_token);
}

std::optional<QString> AppleMusicTokenManager::tokenFromReply(const QByteArray &body,
                                                              QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(lcTokenManager).noquote()
            << "[TokenManager] JSON 解析失败:" << parseError.errorString();
        *error = QStringLiteral("Invalid JSON response");
        return std::nullopt;
    }

    const QJsonObject root = document.object();
    if (root.contains(QLatin1String("error"))) {
        const QString message = root.value(QLatin1String("error")).toString();
        qCWarning(lcTokenManager).noquote() << "[TokenManager] 服务器错误:" << message;
        *error = message;
        return std::nullopt;
    }
    if (root.contains(QLatin1String("token"))) {
        const QString received = root.value(QLatin1String("token")).toString();
        // An empty token would be "ready" and then fail every link as if the links were bad.
        if (received.isEmpty()) {
            qCWarning(lcTokenManager).noquote() << "[TokenManager] Token 为空，已拒绝";
            *error = QStringLiteral("Invalid token in server response");
            return std::nullopt;
        }
        if (hasControlCharacters(received)) {
            qCWarning(lcTokenManager).noquote() << "[TokenManager] Token 含有控制字符，已拒绝";
            *error = QStringLiteral("Invalid token in server response");
            return std::nullopt;
        }
        return received;
    }
    *error = QStringLiteral("Unexpected server response");
    return std::nullopt;
}
