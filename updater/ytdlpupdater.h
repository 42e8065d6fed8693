#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class QByteArray;
class QNetworkAccessManager;
class QNetworkReply;
class QProcess;

// Checks the maker's endpoint for a newer yt-dlp at start, downloads it, verifies it
// against the checksum of the signed check reply and swaps it in through a ".bak" file.
class YtDlpUpdater : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int retryPauseMs = 3000;
        int attemptTimeoutMs = 20000;
        int fallbackStallMs = 20000;
        int fallbackTotalMs = 120000;
        int probeKillMs = 8000;
    };

    explicit YtDlpUpdater(QObject *parent = nullptr);
    ~YtDlpUpdater() override;

    static Timing timing();
    static void setTimingForTesting(const Timing &timing);

    void checkForUpdates(const QString &targetPath, const QString &probePathHint);

    static bool isKnownInvalidPackage(const QString &version, const QString &md5);
    static void rememberInvalidPackage(const QString &version, const QString &md5);
    static void forgetInvalidPackage(const QString &version, const QString &md5);
    static int compareVersions(const QString &a, const QString &b);

    // Blocking "--version" probe; empty on any failure.
    static QString readToolVersion(const QString &path, int timeoutMs);

signals:
    void upToDate(const QString &version);
    void updateStarted(const QString &newVersion);
    void updateProgress(int percent);
    void updateFinished(const QString &newVersion);
    void updateFailed(const QString &errorMsg);

public slots:
    void cancelUpdate();

private:
    struct ProgressRelay;

    void applyPendingUpdate();
    void probeLocalVersion();
    void requestServerVersion(int attempt);
    void onServerReply(QNetworkReply *reply, int attempt);
    void downloadUpdateWithWinInet(const QString &downloadUrl, const QString &md5);
    void downloadWithNetworkManager(const QString &downloadUrl, const QString &md5,
                                    const QString &reason);
    bool installDownloadedData(const QByteArray &data, const QString &newPath, const QString &md5,
                               QString *error);
    void replaceExecutable(const QString &newPath);

    QNetworkAccessManager *network;
    QString targetPath;
    QString probePathHint;
    QString versionProbePath;
    QString localVersion;
    QString serverVersion;
    QPointer<QNetworkReply> currentReply;
    std::shared_ptr<std::atomic_bool> cancelFlag;
    bool cancelPending = false;
    std::shared_ptr<ProgressRelay> progressRelay;
};
