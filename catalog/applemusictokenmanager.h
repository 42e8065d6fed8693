#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the catalogue access token from the maker's endpoint with a signed request:
// three attempts, 3 s apart, each bounded by its own time-out, driven by replies and
// timers (never blocking). A fetch can be asked for again after one has failed.
class AppleMusicTokenManager : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        int attemptTimeoutMs = 15000;
        int retryDelayMs = 3000;
    };
    static constexpr int kMaxAttempts = 3;

    explicit AppleMusicTokenManager(QObject *parent = nullptr);
    AppleMusicTokenManager(const Timing &timing, QObject *parent);

    // Starts a fetch at attempt 1; while one is running, that one goes on and this call
    // does nothing. Without a configured endpoint nothing is sent and tokenFailed follows.
    void fetchToken();
    bool isFetching() const { return m_attempt > 0; }
    // The attempt being made or waited for, 0 when no fetch runs.
    int currentAttempt() const { return m_attempt; }
    QString currentToken() const { return m_token; }

    static bool endpointConfigured();
    // The token in an endpoint's answer body, or nothing with *error giving the reason the
    // attempt failed.
    static std::optional<QString> tokenFromReply(const QByteArray &body, QString *error);

    Timing timing() const { return m_timing; }

Q_SIGNALS:
    void tokenReady(const QString &token);
    void tokenFailed(const QString &errorMsg);
    void attemptStarted(int attempt, int maxAttempts);

private:
    void requestToken(int attempt);
    void onTokenReply(QNetworkReply *reply, int attempt);
    void retry(int attempt, const QString &reason);
    void fail(const QString &reason);

    QNetworkAccessManager *m_networkManager = nullptr;
    QString m_token;
    const Timing m_timing;
    int m_attempt = 0;
};
