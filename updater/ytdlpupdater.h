#pragma once

#include "platform/updatedownloader.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QByteArray;
class QNetworkAccessManager;
class QNetworkReply;

// Checks the maker's endpoint for a newer yt-dlp at start, downloads it, verifies it
// against the checksums of the check reply (signed by the maker's key when the build has one)
// and swaps it in through a ".bak" file.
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
        // The worker download's limits; the fallback keeps to its maxBytes too.
        UpdateDownloader::Limits download;
        // A PEM file the worker download trusts instead of the system's bundle; empty ships.
        QString downloadCaFile;
    };

    // What an update-check reply asks for.
    struct CheckReply
    {
        enum class Action
        {
            Install,      // a newer package: download, check and swap it in
            UpToDate,     // nothing newer, or no usable version in the reply
            ServerError,  // the reply carries "error"
            KnownInvalid, // this package already proved invalid
            SameAsLocal,  // newer, but the checksum of the installed file: remember it as invalid
            Refused,      // not signed by the configured key, or that key is unusable
        };
        Action action = Action::UpToDate;
        QString why;     // Refused: the reason, for the log (never the signature itself)
        QString error;   // ServerError: the reply's text
        QString version; // trimmed
        QString downloadUrl;
        QString md5;
        QString sha256; // when not empty, the package must have this SHA-256 as well
    };
    struct CheckInputs
    {
        QString localVersion;
        QString publicKey;      // base64, as configured; empty: replies are not authenticated
        QString invalidVersion; // the stored pair of a package that proved invalid
        QString invalidMd5;
        std::function<QString()> localMd5; // of the probed file; asked only when needed
    };

    explicit YtDlpUpdater(QObject *parent = nullptr);
    YtDlpUpdater(const Timing &givenTiming, QObject *parent);
    ~YtDlpUpdater() override;

    const Timing &timing() const { return m_timing; }

    void checkForUpdates(const QString &targetPath, const QString &probePathHint);

    static bool isKnownInvalidPackage(const QString &version, const QString &md5);
    static void rememberInvalidPackage(const QString &version, const QString &md5);
    static void forgetInvalidPackage(const QString &version, const QString &md5);
    // Dotted parts compared in turn: leading digits as numbers, the rest as text.
    static int compareVersions(const QString &a, const QString &b);
    // The decision on a check reply's body; touches no file, setting or network.
    static CheckReply evaluateCheckReply(const QByteArray &body, const CheckInputs &inputs);

Q_SIGNALS:
    void upToDate(const QString &version);
    void updateStarted(const QString &newVersion);
    void updateProgress(int percent);
    void updateFinished(const QString &newVersion);
    void updateFailed(const QString &errorMsg);

public Q_SLOTS:
    void cancelUpdate();

private:
    struct ProgressRelay;

    // The "--version" probe, never waited for: `done` gets the first line of the output when
    // it starts with a digit (empty on any failure or after the kill time) and the process's
    // error text.
    using ProbeDone = std::function<void(const QString &version, const QString &error)>;
    void probeVersion(const QString &path, const ProbeDone &done);
    void resumePendingUpdate();
    void applyPendingUpdate(const QString &version, const QString &expectedVersion);
    void startCheck();
    void probeLocalVersion();
    void requestServerVersion(int attempt);
    void onServerReply(QNetworkReply *reply, int attempt);
    void downloadUpdateWithWinInet(const QString &downloadUrl, const QString &md5);
    void downloadWithNetworkManager(const QString &downloadUrl, const QString &md5,
                                    const QString &reason);
    // `failed` gets the error text of whichever step fails, at once or after the probe.
    void installDownloadedData(const QByteArray &data, const QString &newPath, const QString &md5,
                               const std::function<void(const QString &error)> &failed);
    void installProbedData(const QString &version, const QString &newPath, const QString &md5,
                           const QString &actualMd5,
                           const std::function<void(const QString &error)> &failed);
    void replaceExecutable(const QString &newPath);

    const Timing m_timing;
    QNetworkAccessManager *m_network;
    QString m_targetPath;
    QString m_probePathHint;
    QString m_versionProbePath;
    QString m_localVersion;
    QString m_serverVersion;
    QString m_serverSha256;
    bool m_unauthenticatedLogged = false;
    QPointer<QNetworkReply> m_currentReply;
    std::shared_ptr<std::atomic_bool> m_cancelFlag;
    bool m_cancelPending = false;
    std::shared_ptr<ProgressRelay> m_progressRelay;
};
