#include "updater/ytdlpupdater.h"

#include "catalog/signedurl.h"
#include "config/appconfig.h"
#include "platform/updatedownloader.h"
#include "platform/wininetdownloadresult.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtConcurrent>

namespace {

const QString kNoVersion = QStringLiteral("0000.00.00");
const int kAttempts = 3;

YtDlpUpdater::Timing g_timing;

QString invalidVersionKey()
{
    return QStringLiteral("YtDlpUpdater/InvalidVersion");
}
QString invalidMd5Key()
{
    return QStringLiteral("YtDlpUpdater/InvalidMd5");
}
// A ".new" that passed every check but could not be swapped in yet; the next start applies
// only a file with exactly this checksum.
QString pendingMd5Key()
{
    return QStringLiteral("YtDlpUpdater/PendingMd5");
}
QString pendingVersionKey()
{
    return QStringLiteral("YtDlpUpdater/PendingVersion");
}

QSettings settings()
{
    return QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift"));
}

QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString fileMd5Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QNetworkRequest makeRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Sonorift/1.0"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

void clearPending()
{
    QSettings store = settings();
    store.remove(pendingMd5Key());
    store.remove(pendingVersionKey());
}

} // namespace

// Lets the pool thread emit progress only while the updater is alive.
struct YtDlpUpdater::ProgressRelay
{
    QMutex mutex;
    YtDlpUpdater *updater = nullptr;
};

YtDlpUpdater::YtDlpUpdater(QObject *parent)
    : QObject(parent)
    , network(new QNetworkAccessManager(this))
    , cancelFlag(std::make_shared<std::atomic_bool>(false))
    , progressRelay(std::make_shared<ProgressRelay>())
{
    progressRelay->updater = this;
}

YtDlpUpdater::~YtDlpUpdater()
{
    cancelFlag->store(true);
    QMutexLocker lock(&progressRelay->mutex);
    progressRelay->updater = nullptr;
}

YtDlpUpdater::Timing YtDlpUpdater::timing()
{
    return g_timing;
}

void YtDlpUpdater::setTimingForTesting(const Timing &timing)
{
    g_timing = timing;
}

void YtDlpUpdater::checkForUpdates(const QString &target, const QString &hint)
{
    targetPath = target;
    probePathHint = hint;
    localVersion.clear();
    serverVersion.clear();
    versionProbePath.clear();
    cancelPending = false;
    cancelFlag->store(false);

    applyPendingUpdate();

    const bool useTarget = QFileInfo::exists(targetPath) || probePathHint.isEmpty() ||
                           !QFileInfo::exists(probePathHint);
    versionProbePath = useTarget ? targetPath : probePathHint;

    qInfo().noquote() << "[YtDlpUpdater] Update target:" << targetPath;
    qInfo().noquote() << "[YtDlpUpdater] Version probe:" << versionProbePath;
    qInfo().noquote() << "[YtDlpUpdater] 开始检查更新，本地路径:" << versionProbePath;
    probeLocalVersion();
}

void YtDlpUpdater::applyPendingUpdate()
{
    const QString newPath = targetPath + QStringLiteral(".new");
    const QString bakPath = targetPath + QStringLiteral(".bak");
    if (!QFileInfo::exists(newPath))
        return;
    qInfo().noquote() << "[YtDlpUpdater] 发现上次未完成的更新，尝试替换...";

    // The next start must never run a file that did not pass: only the exact file that was
    // accepted (same checksum) is swapped in, and it must still answer with its version.
    const QSettings store = settings();
    const QString expectedMd5 = store.value(pendingMd5Key()).toString();
    const QString expectedVersion = store.value(pendingVersionKey()).toString();
    const bool sameFile = !expectedMd5.isEmpty() &&
                          fileMd5Hex(newPath).compare(expectedMd5, Qt::CaseInsensitive) == 0;
    const QString version = sameFile ? readToolVersion(newPath, g_timing.probeKillMs) : QString();
    if (!sameFile || version.isEmpty() || compareVersions(version, expectedVersion) < 0) {
        qWarning().noquote() << "[YtDlpUpdater] Discarding unverified pending update:" << newPath;
        QFile::remove(newPath);
        clearPending();
        return;
    }

    if (QFileInfo::exists(bakPath))
        QFile::remove(bakPath);
    if (QFileInfo::exists(targetPath) && !QFile::rename(targetPath, bakPath))
        return;
    if (QFile::rename(newPath, targetPath)) {
        QFile::remove(bakPath);
        clearPending();
        qInfo().noquote() << "[YtDlpUpdater] 上次未完成的更新已应用";
    } else if (QFileInfo::exists(bakPath)) {
        QFile::rename(bakPath, targetPath);
    }
}

void YtDlpUpdater::probeLocalVersion()
{
    if (!QFileInfo::exists(versionProbePath)) {
        qInfo().noquote() << "[YtDlpUpdater] 本地 yt-dlp 不存在，直接拉取";
        localVersion = kNoVersion;
        requestServerVersion(1);
        return;
    }

    auto *process = new QProcess(this);
    auto *killTimer = new QTimer(process);
    killTimer->setSingleShot(true);
    connect(killTimer, &QTimer::timeout, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
    connect(process, &QProcess::finished, this,
            [this, process, killTimer](int exitCode, QProcess::ExitStatus status) {
                killTimer->stop();
                process->deleteLater();
                localVersion = (status == QProcess::NormalExit && exitCode == 0)
                                   ? QString::fromUtf8(process->readAllStandardOutput()).trimmed()
                                   : kNoVersion;
                qInfo().noquote() << "[YtDlpUpdater] 本地版本:" << localVersion;
                requestServerVersion(1);
            });
    process->start(versionProbePath, {QStringLiteral("--version")}, QIODevice::ReadWrite);
    killTimer->start(g_timing.probeKillMs);
}

void YtDlpUpdater::requestServerVersion(int attempt)
{
    qInfo().noquote() << QStringLiteral("[YtDlpUpdater] 请求服务器版本（第 %1/%2 次）...")
                             .arg(attempt)
                             .arg(kAttempts);
    const QUrl url(buildSignedUrl(AppConfig::updateCheckUrl()));
    QNetworkReply *reply = network->get(makeRequest(url));

    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        if (!reply->isFinished()) {
            reply->setProperty("timedOut", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, timer, attempt] {
        timer->stop();
        reply->deleteLater();
        onServerReply(reply, attempt);
    });
    timer->start(g_timing.attemptTimeoutMs);
}

void YtDlpUpdater::onServerReply(QNetworkReply *reply, int attempt)
{
    if (reply->error() != QNetworkReply::NoError) {
        const QString errorText = reply->errorString();
        qWarning().noquote() << "[YtDlpUpdater] 网络错误:" << errorText;
        if (attempt >= kAttempts) {
            emit updateFailed(tr("Network error: ") + errorText);
            return;
        }
        QTimer::singleShot(g_timing.retryPauseMs, this,
                           [this, attempt] { requestServerVersion(attempt + 1); });
        return;
    }

    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    if (object.contains(QStringLiteral("error"))) {
        emit updateFailed(object.value(QStringLiteral("error")).toString());
        return;
    }

    serverVersion = object.value(QStringLiteral("version")).toString().trimmed();
    const QString downloadUrl = object.value(QStringLiteral("download_url")).toString();
    const QString md5 = object.value(QStringLiteral("md5")).toString();
    const bool newer = compareVersions(serverVersion, localVersion) > 0;

    if (newer && isKnownInvalidPackage(serverVersion, md5)) {
        qWarning().noquote() << "[YtDlpUpdater] Skipping known invalid package:" << serverVersion
                             << md5;
        emit upToDate(localVersion);
        return;
    }
    if (newer && !md5.isEmpty() &&
        fileMd5Hex(versionProbePath).compare(md5, Qt::CaseInsensitive) == 0) {
        qWarning().noquote()
            << "[YtDlpUpdater] Server version is newer but package MD5 matches local file:"
            << "server" << serverVersion << "local" << localVersion << "md5" << md5;
        rememberInvalidPackage(serverVersion, md5);
        emit upToDate(localVersion);
        return;
    }

    qInfo().noquote() << "[YtDlpUpdater] 服务器版本:" << serverVersion;
    qInfo().noquote() << "[YtDlpUpdater] 本地版本:  " << localVersion;
    if (newer) {
        qInfo().noquote() << "[YtDlpUpdater] 发现新版本，开始下载...";
        emit updateStarted(serverVersion);
        downloadUpdateWithWinInet(downloadUrl, md5);
    } else {
        qInfo().noquote() << "[YtDlpUpdater] 已是最新版本";
        emit upToDate(localVersion);
    }
}

void YtDlpUpdater::downloadUpdateWithWinInet(const QString &downloadUrl, const QString &md5)
{
    const QString newPath = targetPath + QStringLiteral(".new");
    cancelPending = false;
    cancelFlag->store(false);

    auto *watcher = new QFutureWatcher<WinInetDownloadResult>(this);
    connect(watcher, &QFutureWatcher<WinInetDownloadResult>::finished, this,
            [this, watcher, downloadUrl, md5, newPath] {
                const WinInetDownloadResult result = watcher->result();
                watcher->deleteLater();
                cancelPending = false;
                if (result.canceled) {
                    emit updateFailed(tr("Update canceled"));
                    return;
                }
                if (!result.success) {
                    downloadWithNetworkManager(downloadUrl, md5, result.errorMessage);
                    return;
                }
                QString error;
                if (installDownloadedData(result.data, newPath, md5, &error))
                    return;
                qWarning().noquote()
                    << "[YtDlpUpdater] WinINet downloaded data could not be installed:" << error;
                if (error == tr("Downloaded update package does not match server version"))
                    emit updateFailed(error);
                else
                    downloadWithNetworkManager(downloadUrl, md5, error);
            });

    const std::shared_ptr<std::atomic_bool> flag = cancelFlag;
    const std::shared_ptr<ProgressRelay> relay = progressRelay;
    const auto progress = [relay](int percent) {
        QMutexLocker lock(&relay->mutex);
        if (relay->updater)
            emit relay->updater->updateProgress(percent);
    };
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [downloadUrl, flag, progress] {
            return UpdateDownloader::download(downloadUrl, flag, progress);
        }));
}

void YtDlpUpdater::downloadWithNetworkManager(const QString &downloadUrl, const QString &md5,
                                              const QString &reason)
{
    const QString newPath = targetPath + QStringLiteral(".new");
    if (!reason.isEmpty())
        qWarning().noquote()
            << "[YtDlpUpdater] WinINet failed, falling back to QNetworkAccessManager:" << reason;

    QNetworkReply *reply = network->get(makeRequest(QUrl(downloadUrl)));
    currentReply = reply;
    cancelPending = false;

    const auto armTimer = [reply](const char *which) {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, reply, [reply, which] {
            if (!reply->isFinished()) {
                reply->setProperty("timedOut", true);
                reply->setProperty("timeoutReason", QString::fromLatin1(which));
                reply->abort();
            }
        });
        return timer;
    };
    QTimer *stallTimer = armTimer("stalled");
    QTimer *totalTimer = armTimer("total");

    auto largest = std::make_shared<qint64>(0);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, stallTimer, largest](qint64 received, qint64 total) {
                if (received > *largest) {
                    *largest = received;
                    stallTimer->start(g_timing.fallbackStallMs);
                }
                if (total > 0)
                    emit updateProgress(int(received * 100 / total));
            });
    connect(
        reply, &QNetworkReply::finished, this, [this, reply, stallTimer, totalTimer, md5, newPath] {
            stallTimer->stop();
            totalTimer->stop();
            if (currentReply == reply)
                currentReply = nullptr;
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError) {
                const bool canceled = cancelPending;
                cancelPending = false;
                if (canceled) {
                    emit updateFailed(tr("Update canceled"));
                } else if (reply->property("timedOut").toBool()) {
                    const QString which = reply->property("timeoutReason").toString();
                    emit updateFailed(which == QLatin1String("stalled") ? tr("Download stalled")
                                                                        : tr("Download timed out"));
                } else {
                    emit updateFailed(tr("Download error: ") + reply->errorString());
                }
                return;
            }
            cancelPending = false;
            QString error;
            if (!installDownloadedData(reply->readAll(), newPath, md5, &error))
                emit updateFailed(error);
        });
    stallTimer->start(g_timing.fallbackStallMs);
    totalTimer->start(g_timing.fallbackTotalMs);
}

bool YtDlpUpdater::installDownloadedData(const QByteArray &data, const QString &newPath,
                                         const QString &md5, QString *error)
{
    if (data.isEmpty()) {
        *error = tr("Downloaded update is empty");
        return false;
    }
    // Nothing is written, let alone run, unless it matches the signed check reply.
    const QString actual = md5Hex(data);
    if (md5.isEmpty() || actual.compare(md5, Qt::CaseInsensitive) != 0) {
        qWarning().noquote() << "[YtDlpUpdater] MD5 mismatch, expected:" << md5
                             << "actual:" << actual;
        *error = tr("MD5 checksum mismatch");
        return false;
    }

    const QString folder = QFileInfo(newPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = tr("Cannot create update directory: ") + folder;
        return false;
    }
    // A stale pending mark must not vouch for the file about to be written.
    clearPending();
    QFile file(newPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = tr("Cannot write: ") + newPath;
        return false;
    }
    if (file.write(data) != data.size() || !file.flush()) {
        file.close();
        file.remove();
        *error = tr("Cannot write complete update: ") + newPath;
        return false;
    }
    file.close();
#ifndef Q_OS_WIN
    if (!file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner | QFileDevice::ReadUser |
                             QFileDevice::WriteUser | QFileDevice::ExeUser)) {
        file.remove();
        *error = tr("Cannot write: ") + newPath;
        return false;
    }
#endif
    qInfo().noquote() << "[YtDlpUpdater] Download complete, size:" << data.size() << "bytes";

    const QString version = readToolVersion(newPath, g_timing.probeKillMs);
    if (serverVersion.isEmpty() ||
        (!version.isEmpty() && compareVersions(version, serverVersion) >= 0)) {
        forgetInvalidPackage(serverVersion, md5);
        QSettings store = settings();
        store.setValue(pendingMd5Key(), actual);
        store.setValue(pendingVersionKey(), version);
        store.sync();
        replaceExecutable(newPath);
        return true;
    }

    qWarning().noquote() << "[YtDlpUpdater] Downloaded package version mismatch:"
                         << "server" << serverVersion << "downloaded" << version;
    rememberInvalidPackage(serverVersion, md5);
    QFile::remove(newPath);
    *error = tr("Downloaded update package does not match server version");
    return false;
}

void YtDlpUpdater::replaceExecutable(const QString &newPath)
{
    const QString bakPath = targetPath + QStringLiteral(".bak");
    if (QFileInfo::exists(bakPath))
        QFile::remove(bakPath);
    if (QFileInfo::exists(targetPath) && !QFile::rename(targetPath, bakPath)) {
        qWarning().noquote() << "[YtDlpUpdater] 旧文件被占用，将在下次启动时替换";
        emit updateFailed(tr("File in use, will apply on next launch"));
        return;
    }
    if (QFile::rename(newPath, targetPath)) {
        QFile::remove(bakPath);
        clearPending();
        qInfo().noquote() << "[YtDlpUpdater] ✅ yt-dlp 更新完成 ->" << serverVersion;
        emit updateFinished(serverVersion);
        return;
    }
    if (QFileInfo::exists(bakPath))
        QFile::rename(bakPath, targetPath);
    emit updateFailed(tr("Cannot replace exe"));
}

void YtDlpUpdater::cancelUpdate()
{
    cancelPending = true;
    cancelFlag->store(true);
    if (currentReply && !currentReply->isFinished())
        currentReply->abort();
}

bool YtDlpUpdater::isKnownInvalidPackage(const QString &version, const QString &md5)
{
    if (version.isEmpty() || md5.isEmpty())
        return false;
    const QSettings store = settings();
    return store.value(invalidVersionKey()).toString() == version &&
           store.value(invalidMd5Key()).toString().compare(md5, Qt::CaseInsensitive) == 0;
}

void YtDlpUpdater::rememberInvalidPackage(const QString &version, const QString &md5)
{
    if (version.isEmpty() || md5.isEmpty())
        return;
    QSettings store = settings();
    store.setValue(invalidVersionKey(), version);
    store.setValue(invalidMd5Key(), md5);
}

void YtDlpUpdater::forgetInvalidPackage(const QString &version, const QString &md5)
{
    if (!isKnownInvalidPackage(version, md5))
        return;
    QSettings store = settings();
    store.remove(invalidVersionKey());
    store.remove(invalidMd5Key());
}

int YtDlpUpdater::compareVersions(const QString &a, const QString &b)
{
    const int order = QString::compare(a, b, Qt::CaseSensitive);
    return (order > 0) - (order < 0);
}

QString YtDlpUpdater::readToolVersion(const QString &path, int timeoutMs)
{
    if (!QFileInfo::exists(path))
        return {};
    QProcess process;
    process.start(path, {QStringLiteral("--version")});
    if (!process.waitForStarted(3000))
        return {};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
