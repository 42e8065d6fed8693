#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the catalogue access token from the maker's endpoint with a signed request:
// three attempts, 3 s apart, driven by replies and timers (never blocking).
class AppleMusicTokenManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxAttempts = 3;
    static constexpr int kDefaultRetryDelayMs = 3000;

    explicit AppleMusicTokenManager(QObject *parent = nullptr);

    void fetchToken();
    QString currentToken() const { return token; }

    // Tests shorten the pause between attempts.
    void setRetryDelayForTesting(int ms) { retryDelayMs = ms; }
    int retryDelay() const { return retryDelayMs; }

Q_SIGNALS:
    void tokenReady(const QString &token);
    void tokenFailed(const QString &errorMsg);

private:
    void requestToken(int attempt);
    void onTokenReply(QNetworkReply *reply, int attempt);
    void retry(int attempt, const QString &reason);

    QNetworkAccessManager *networkManager = nullptr;
    QString token;
    int retryDelayMs = kDefaultRetryDelayMs;
};
