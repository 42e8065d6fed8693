/*
 * Checks for a newer yt-dlp, downloads it beside the target as ".new", verifies it and swaps it
 * in. checkForUpdates first settles a ".new" left from before, then the local tool is run for its
 * version, the server is asked, and evaluateCheckReply picks the outcome. An install downloads on
 * a pool thread, with QNetworkAccessManager as the fallback; both routes meet in
 * installDownloadedData, which leads through a probe of the new file to replaceExecutable. The
 * steps are chained by callbacks and share the target path, versions and SHA-256 as members, so
 * they count on one check at a time.
 */
#include "updater/ytdlpupdater.h"

#include "catalog/signedurl.h"
#include "config/appconfig.h"
#include "config/networkrequests.h"
#include "config/settingsstore.h"
#include "platform/updatedownloader.h"
#include "platform/wininetdownloadresult.h"
#include "updater/updatesignature.h"
#include "updater/versionorder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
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

Q_LOGGING_CATEGORY(lcYtDlpUpdater, "sonorift.ytdlpupdater")

const QString kNoVersion = QStringLiteral("0000.00.00");
// Tries of the version request in all, the first included, so at most two pauses fall between
// them.
const int kAttempts = 3;

// Together with the MD5 key below this names one package that is not to be downloaded again. There
// is room for a single pair, so a newly remembered package replaces the former one.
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
// The version the pending file gave when it was accepted; on resume it must answer with at least
// this one.
QString pendingVersionKey()
{
    return QStringLiteral("YtDlpUpdater/PendingVersion");
}

QSettings settings()
{
    return SettingsStore::open();
}

// Gives 32 lowercase digits. The server's text may use capitals, so checksums are compared without
// regard to case.
QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Accepts ASCII digits and the letters a to f in either case. The length must match exactly, so 63
// good digits fail when 64 are asked for.
bool isHex(const QString &text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text) {
        if (!(c >= u'0' && c <= u'9') && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    }
    return true;
}

// Both halves must match, so the same version packed anew with another MD5 is offered again. Empty
// values are ruled out first, or a reply without them would match a store that holds no pair.
bool isInvalidPair(const QString &version, const QString &md5, const QString &storedVersion,
                   const QString &storedMd5)
{
    return !version.isEmpty() && !md5.isEmpty() && storedVersion == version &&
           storedMd5.compare(md5, Qt::CaseInsensitive) == 0;
}

// What "--version" printed: its first line, when that looks like a version at all.
QString versionLine(const QByteArray &output)
{
    // The outer trim drops leading blank lines, the inner one the carriage return of a Windows
    // line end: "2025.01.15\r\nmore" gives "2025.01.15".
    const QString line = QString::fromUtf8(output).trimmed().section(u'\n', 0, 0).trimmed();
    // A first line that starts with anything but a digit, such as an error message, counts as no
    // version.
    return !line.isEmpty() && line.front() >= u'0' && line.front() <= u'9' ? line : QString();
}

// An empty result means the file could not be opened or read. Callers compare it with a checksum
// they know is not empty, so an unreadable file matches nothing.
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
    return NetworkRequests::make(url, NetworkRequests::Agent::Maker);
}

// Without the stored checksum resumePendingUpdate accepts no ".new", so a file still lying there
// after this call is discarded rather than swapped in.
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
    // Held during the whole emit and while the destructor clears the pointer, so the updater
    // cannot go away in the middle of a progress signal. The signal comes from the pool thread, so
    // receivers in other threads need an automatic or queued connection.
    QMutex mutex;
    YtDlpUpdater *updater = nullptr;
};

YtDlpUpdater::YtDlpUpdater(QObject *parent)
    : YtDlpUpdater(Timing(), parent)
{
}

// The cancel flag and the relay are shared pointers because a download on the pool thread may
// outlive this object.
YtDlpUpdater::YtDlpUpdater(const Timing &givenTiming, QObject *parent)
    : QObject(parent)
    , m_timing(givenTiming)
    , m_network(new QNetworkAccessManager(this))
    , m_cancelFlag(std::make_shared<std::atomic_bool>(false))
    , m_progressRelay(std::make_shared<ProgressRelay>())
{
    m_progressRelay->updater = this;
}

// The pool thread is not waited for. The flag asks the download to stop, and taking the lock lets
// an emit in progress end; later progress calls find a null pointer and do nothing.
YtDlpUpdater::~YtDlpUpdater()
{
    m_cancelFlag->store(true);
    QMutexLocker lock(&m_progressRelay->mutex);
    m_progressRelay->updater = nullptr;
}

// The hint is a second place to find a tool whose version can be read while the target does not
// exist yet. It is run but not written to: downloads and swaps go to the target.
void YtDlpUpdater::checkForUpdates(const QString &target, const QString &hint)
{
    m_targetPath = target;
    m_probePathHint = hint;
    m_localVersion.clear();
    m_serverVersion.clear();
    m_serverSha256.clear();
    m_versionProbePath.clear();
    m_cancelPending = false;
    // The same flag object serves every download of this updater, so a cancel from an earlier run
    // is cleared before the next one.
    m_cancelFlag->store(false);

    resumePendingUpdate();
}

void YtDlpUpdater::startCheck()
{
    // The hint wins only when the target is missing and the hint names an existing file. If
    // neither exists the target stays the probe path, and probeLocalVersion then treats the tool
    // as absent.
    const bool useTarget = QFileInfo::exists(m_targetPath) || m_probePathHint.isEmpty() ||
                           !QFileInfo::exists(m_probePathHint);
    m_versionProbePath = useTarget ? m_targetPath : m_probePathHint;

    qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] Update target:" << m_targetPath;
    qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] Version probe:" << m_versionProbePath;
    qCInfo(lcYtDlpUpdater).noquote()
        << "[YtDlpUpdater] 开始检查更新，本地路径:" << m_versionProbePath;
    // startCheck runs once per check, so the member keeps this warning to one line for the life of
    // the updater.
    if (AppConfig::updatePublicKey().isEmpty() && !m_unauthenticatedLogged) {
        m_unauthenticatedLogged = true;
        qCWarning(lcYtDlpUpdater).noquote()
            << "[YtDlpUpdater] Update replies are not authenticated: this build "
               "has no update public key";
    }
    probeLocalVersion();
}

// Comes before the version check, so that the version read next is that of the file just swapped
// in. Whether the pending file is applied, discarded or left in place, the path goes on to
// startCheck, so a bad leftover does not block the check.
void YtDlpUpdater::resumePendingUpdate()
{
    const QString newPath = m_targetPath + QStringLiteral(".new");
    if (!QFileInfo::exists(newPath)) {
        startCheck();
        return;
    }
    qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 发现上次未完成的更新，尝试替换...";

    // The next start must never run a file that did not pass: only the exact file that was
    // accepted (same checksum) is swapped in, and it must still answer with its version.
    const QSettings store = settings();
    const QString expectedMd5 = store.value(pendingMd5Key()).toString();
    const QString expectedVersion = store.value(pendingVersionKey()).toString();
    // The test for an empty mark matters: an unreadable file hashes to an empty text, which would
    // equal a mark that was never stored.
    const bool sameFile = !expectedMd5.isEmpty() &&
                          fileMd5Hex(newPath).compare(expectedMd5, Qt::CaseInsensitive) == 0;
    if (!sameFile) {
        applyPendingUpdate(QString(), expectedVersion);
        startCheck();
        return;
    }
    probeVersion(newPath, [this, expectedVersion](const QString &version, const QString &) {
        applyPendingUpdate(version, expectedVersion);
        startCheck();
    });
}

// An empty version discards the pending file.
void YtDlpUpdater::applyPendingUpdate(const QString &version, const QString &expectedVersion)
{
    const QString newPath = m_targetPath + QStringLiteral(".new");
    const QString bakPath = m_targetPath + QStringLiteral(".bak");
    // With 2025.01.15 expected, a file that answers 2025.01.15 compares as 0 and is applied, while
    // one that answers 2024.12.31 compares as -1 and is deleted along with its mark.
    if (version.isEmpty() || compareVersions(version, expectedVersion) < 0) {
        qCWarning(lcYtDlpUpdater).noquote()
            << "[YtDlpUpdater] Discarding unverified pending update:" << newPath;
        QFile::remove(newPath);
        clearPending();
        return;
    }

    // QFile::rename does not overwrite, so an old backup would make the next rename fail.
    if (QFileInfo::exists(bakPath))
        QFile::remove(bakPath);
    // The old tool could not be moved aside. The ".new" and its mark are kept, so the next check
    // tries again.
    if (QFileInfo::exists(m_targetPath) && !QFile::rename(m_targetPath, bakPath))
        return;
    if (QFile::rename(newPath, m_targetPath)) {
        // The backup is deleted only now that the new file is in place; until then it is the one
        // working copy.
        QFile::remove(bakPath);
        clearPending();
        qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 上次未完成的更新已应用";
    } else if (QFileInfo::exists(bakPath)) {
        // Puts the old tool back, so a failed swap does not leave the target missing. The pending
        // file and its mark stay for the next check.
        QFile::rename(bakPath, m_targetPath);
    }
}

void YtDlpUpdater::probeLocalVersion()
{
    if (!QFileInfo::exists(m_versionProbePath)) {
        qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 本地 yt-dlp 不存在，直接拉取";
        // No tool at all is treated as version 0000.00.00, which is older than any real one:
        // against 2025.01.15 the first parts already decide, 0 against 2025.
        m_localVersion = kNoVersion;
        requestServerVersion(1);
        return;
    }

    probeVersion(m_versionProbePath, [this](const QString &version, const QString &error) {
        if (version.isEmpty())
            qCWarning(lcYtDlpUpdater).noquote()
                << "[YtDlpUpdater] Local yt-dlp gave no version:" << error;
        // A tool that is there but cannot tell its version gets the same lowest version, so the
        // server's package replaces it.
        m_localVersion = version.isEmpty() ? kNoVersion : version;
        qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 本地版本:" << m_localVersion;
        requestServerVersion(1);
    });
}

// Runs the file with "--version" without blocking and passes the version to done, or an empty text
// if the file does not start, crashes, hangs past the time limit, exits with an error or prints no
// version. The callback is copied into the handlers, so what it captures must stay valid after
// this method returns.
void YtDlpUpdater::probeVersion(const QString &path, const ProbeDone &done)
{
    auto *process = new QProcess(this);
    auto *killTimer = new QTimer(process);
    killTimer->setSingleShot(true);
    // Killing makes the process finish as crashed, so a file that hangs ends up as one without a
    // version.
    connect(killTimer, &QTimer::timeout, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
    // A killed probe reports both an error and its end; only the first counts.
    const auto ended = std::make_shared<bool>(false);
    const auto end = [process, killTimer, ended, done](const QString &version) {
        if (*ended)
            return;
        *ended = true;
        killTimer->stop();
        // Deletion is put off because this runs inside a signal of the process, and its error text
        // is still read on the next line.
        process->deleteLater();
        done(version, process->errorString());
    };
    connect(process, &QProcess::finished, this,
            [process, end](int exitCode, QProcess::ExitStatus status) {
                // A crash or a non-zero exit code outweighs the output: even a well-formed version
                // line is then ignored.
                end(status == QProcess::NormalExit && exitCode == 0
                        ? versionLine(process->readAllStandardOutput())
                        : QString());
            });
    // An empty, corrupt or non-executable file never starts, so it never finishes either:
    // it counts as no version, and the update repairs it.
    connect(process, &QProcess::errorOccurred, this, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(QString());
    });
    // Started ahead of the process, so the limit covers its start as well.
    killTimer->start(m_timing.probeKillMs);
    process->start(path, {QStringLiteral("--version")}, QIODevice::ReadWrite);
}

// Attempts count from 1, and the signed address is built anew for each of them.
void YtDlpUpdater::requestServerVersion(int attempt)
{
    qCInfo(lcYtDlpUpdater).noquote()
        << QStringLiteral("[YtDlpUpdater] 请求服务器版本（第 %1/%2 次）...")
               .arg(attempt)
               .arg(kAttempts);
    const QUrl url(buildSignedUrl(AppConfig::updateCheckUrl()));
    QNetworkReply *reply =
        NetworkRequests::get(m_network, makeRequest(url), m_timing.attemptTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, attempt] {
        reply->deleteLater();
        onServerReply(reply, attempt);
    });
}

void YtDlpUpdater::onServerReply(QNetworkReply *reply, int attempt)
{
    if (reply->error() != QNetworkReply::NoError) {
        const QString errorText = reply->errorString();
        qCWarning(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 网络错误:" << errorText;
        // With three attempts, failures of the first and second each lead to a pause and another
        // request, and the third is reported. Only network errors are retried; an error named in
        // the reply's body ends the check at once.
        if (attempt >= kAttempts) {
            Q_EMIT updateFailed(tr("Network error: ") + errorText);
            return;
        }
        QTimer::singleShot(m_timing.retryPauseMs, this,
                           [this, attempt] { requestServerVersion(attempt + 1); });
        return;
    }

    // The decision gets its data through this struct, so evaluateCheckReply needs neither the
    // settings nor the updater's members.
    CheckInputs inputs;
    inputs.localVersion = m_localVersion;
    inputs.publicKey = AppConfig::updatePublicKey();
    {
        const QSettings store = settings();
        inputs.invalidVersion = store.value(invalidVersionKey()).toString();
        inputs.invalidMd5 = store.value(invalidMd5Key()).toString();
    }
    const QString probed = m_versionProbePath;
    // Passed as a function because hashing reads the whole file; it is called only when the
    // version is newer and the package is not known as invalid.
    inputs.localMd5 = [probed] { return fileMd5Hex(probed); };
    const CheckReply decision = evaluateCheckReply(reply->readAll(), inputs);

    switch (decision.action) {
    case CheckReply::Action::ServerError:
        Q_EMIT updateFailed(decision.error);
        return;
    // Told to the user as up to date, since the installed tool stays in use; the reason goes to
    // the log alone.
    case CheckReply::Action::Refused:
        qCWarning(lcYtDlpUpdater).noquote()
            << "[YtDlpUpdater] Update reply refused:" << decision.why;
        Q_EMIT upToDate(m_localVersion);
        return;
    case CheckReply::Action::KnownInvalid:
        qCWarning(lcYtDlpUpdater).noquote()
            << "[YtDlpUpdater] Skipping known invalid package:" << decision.version << decision.md5;
        Q_EMIT upToDate(m_localVersion);
        return;
    case CheckReply::Action::SameAsLocal:
        qCWarning(lcYtDlpUpdater).noquote()
            << "[YtDlpUpdater] Server version is newer but package MD5 matches local file:"
            << "server" << decision.version << "local" << m_localVersion << "md5" << decision.md5;
        // The package is the very file already here, so installing it would change nothing and
        // each check would offer it again. Once the pair is remembered, the next check ends as
        // KnownInvalid without hashing the file.
        rememberInvalidPackage(decision.version, decision.md5);
        Q_EMIT upToDate(m_localVersion);
        return;
    case CheckReply::Action::Install:
    case CheckReply::Action::UpToDate:
        break;
    }

    // Kept in members because the download ends much later, and installDownloadedData and
    // installProbedData then check the package against them.
    m_serverVersion = decision.version;
    m_serverSha256 = decision.sha256;
    qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 服务器版本:" << m_serverVersion;
    qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 本地版本:  " << m_localVersion;
    if (decision.action == CheckReply::Action::Install) {
        qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 发现新版本，开始下载...";
        // Emitted before the download begins, so receivers hear of the start before its first
        // progress.
        Q_EMIT updateStarted(m_serverVersion);
        downloadUpdateWithWinInet(decision.downloadUrl, decision.md5);
    } else {
        qCInfo(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 已是最新版本";
        Q_EMIT upToDate(m_localVersion);
    }
}

// Turns the reply into one decision, in a fixed order: server error, signature, version,
// remembered invalid package, checksum of the local file. The fields count as the server's word
// only once the signature step is passed. A body that is no JSON object yields empty fields: with
// a key set it is refused for its missing signature, otherwise its empty version sorts below the
// local one.
YtDlpUpdater::CheckReply YtDlpUpdater::evaluateCheckReply(const QByteArray &body,
                                                          const CheckInputs &inputs)
{
    CheckReply decision;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (object.contains(QStringLiteral("error"))) {
        decision.action = CheckReply::Action::ServerError;
        decision.error = object.value(QStringLiteral("error")).toString();
        return decision;
    }

    // The service signs the texts exactly as it sends them.
    const QString version = object.value(QStringLiteral("version")).toString();
    // The trimmed text serves for comparing and showing; the signature check below takes the
    // untrimmed one, since a removed blank would change the signed message.
    decision.version = version.trimmed();
    decision.downloadUrl = object.value(QStringLiteral("download_url")).toString();
    decision.md5 = object.value(QStringLiteral("md5")).toString();

    if (!inputs.publicKey.isEmpty()) {
        const auto refuse = [&decision](const char *why) {
            decision.action = CheckReply::Action::Refused;
            decision.why = QString::fromLatin1(why);
            return decision;
        };
        // A configured key that does not decode to 32 bytes refuses every reply. It is not treated
        // like an absent key, which would skip the signature step.
        const QByteArray key = UpdateSignature::decodePublicKey(inputs.publicKey);
        if (key.size() != 32)
            return refuse("the configured update public key is unusable, no update is accepted");
        const QString signature = object.value(QStringLiteral("signature")).toString();
        if (signature.isEmpty())
            return refuse("the update reply's signature is missing");
        // With a key set the SHA-256 is mandatory: 32 bytes written as 64 hex digits, and part of
        // the signed message.
        const QString sha256 = object.value(QStringLiteral("sha256")).toString();
        if (!isHex(sha256, 64))
            return refuse("the update reply has no valid sha256");
        // Strict decoding: by default Qt skips characters that are not Base64, so a damaged text
        // could still decode.
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != 64 ||
            !UpdateSignature::verify(
                key, UpdateSignature::message(version, decision.downloadUrl, decision.md5, sha256),
                decoded.decoded))
            return refuse("the update reply's signature is invalid");
        // Lowercased only after the check, because the signature covers the digits in the case
        // they were sent.
        decision.sha256 = sha256.toLower();
    } else {
        // Without a key the SHA-256 is optional. If it is missing or malformed the field stays
        // empty, and installDownloadedData then compares the MD5 alone.
        const QString sha256 = object.value(QStringLiteral("sha256")).toString();
        if (isHex(sha256, 64))
            decision.sha256 = sha256.toLower();
    }

    // Equal or older means nothing to do, so a server that falls back to an older version causes
    // no downgrade. Against a local 2025.01.15, the same version gives 0 and stops here, while
    // 2025.01.15.1 gives 1 because it has more parts.
    if (compareVersions(decision.version, inputs.localVersion) <= 0)
        return decision; // UpToDate
    if (isInvalidPair(decision.version, decision.md5, inputs.invalidVersion, inputs.invalidMd5)) {
        decision.action = CheckReply::Action::KnownInvalid;
        return decision;
    }
    // A reply without an MD5 skips this comparison and goes on to Install, but
    // installDownloadedData then turns the package down.
    if (!decision.md5.isEmpty() && inputs.localMd5 &&
        inputs.localMd5().compare(decision.md5, Qt::CaseInsensitive) == 0) {
        decision.action = CheckReply::Action::SameAsLocal;
        return decision;
    }
    decision.action = CheckReply::Action::Install;
    return decision;
}

// The transfer runs on a pool thread, and the watcher brings its result back to this object's
// thread, where the file is checked and installed. A cancel or an oversized package ends the
// update; other transfer failures lead to a second try with QNetworkAccessManager.
void YtDlpUpdater::downloadUpdateWithWinInet(const QString &downloadUrl, const QString &md5)
{
    const QString newPath = m_targetPath + QStringLiteral(".new");
    m_cancelPending = false;
    m_cancelFlag->store(false);

    auto *watcher = new QFutureWatcher<WinInetDownloadResult>(this);
    connect(watcher, &QFutureWatcher<WinInetDownloadResult>::finished, this,
            [this, watcher, downloadUrl, md5, newPath] {
                const WinInetDownloadResult result = watcher->result();
                watcher->deleteLater();
                m_cancelPending = false;
                // Tested before the general failure, or a canceled download would start again
                // through the fallback.
                if (result.canceled) {
                    Q_EMIT updateFailed(tr("Update canceled"));
                    return;
                }
                // Fetching it again would only take as much once more.
                if (UpdateDownloader::endedTooLarge(result)) {
                    qCWarning(lcYtDlpUpdater).noquote()
                        << "[YtDlpUpdater] Update package refused:" << result.errorMessage;
                    Q_EMIT updateFailed(tr("Update package is too large"));
                    return;
                }
                if (!result.success) {
                    downloadWithNetworkManager(downloadUrl, md5, result.errorMessage);
                    return;
                }
                installDownloadedData(
                    result.data, newPath, md5, [this, downloadUrl, md5](const QString &error) {
                        qCWarning(lcYtDlpUpdater).noquote()
                            << "[YtDlpUpdater] WinINet downloaded data could not be installed:"
                            << error;
                        // Here the checksums were right and the program itself gave the wrong
                        // version, so a second download would bring the same bytes. Other install
                        // errors go to the fallback. The text is the one installProbedData passes,
                        // so both literals must change together.
                        if (error == tr("Downloaded update package does not match server version"))
                            Q_EMIT updateFailed(error);
                        else
                            downloadWithNetworkManager(downloadUrl, md5, error);
                    });
            });

    // The pool job works on copies of what it needs and does not capture this, because the updater
    // may be destroyed while it runs.
    const std::shared_ptr<std::atomic_bool> flag = m_cancelFlag;
    const std::shared_ptr<ProgressRelay> relay = m_progressRelay;
    const UpdateDownloader::Limits limits = m_timing.download;
    const QString caFile = m_timing.downloadCaFile;
    const auto progress = [relay](int percent) {
        QMutexLocker lock(&relay->mutex);
        if (relay->updater)
            Q_EMIT relay->updater->updateProgress(percent);
    };
    // Set after finished is connected, so a download that ends at once is still noticed.
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), [downloadUrl, limits, caFile, flag, progress] {
            return UpdateDownloader::download(downloadUrl, limits, caFile, flag, progress);
        }));
}

// The second way to fetch the package, on this object's thread. Three limits end it: the total
// time given to the request, a stall timer, and the largest allowed size. The reason is used for
// the log only.
void YtDlpUpdater::downloadWithNetworkManager(const QString &downloadUrl, const QString &md5,
                                              const QString &reason)
{
    const QString newPath = m_targetPath + QStringLiteral(".new");
    if (!reason.isEmpty())
        qCWarning(lcYtDlpUpdater).noquote()
            << "[YtDlpUpdater] WinINet failed, falling back to QNetworkAccessManager:" << reason;

    QNetworkReply *reply =
        NetworkRequests::get(m_network, makeRequest(QUrl(downloadUrl)), m_timing.fallbackTotalMs);
    // Lets cancelUpdate abort this transfer, which does not look at the shared cancel flag.
    m_currentReply = reply;
    m_cancelPending = false;

    auto *stallTimer = new QTimer(reply);
    stallTimer->setSingleShot(true);
    connect(stallTimer, &QTimer::timeout, reply, [reply] {
        if (!reply->isFinished()) {
            // Marked before abort(), because aborting runs the finished handler, which reads the
            // mark to tell a stall from other errors.
            reply->setProperty("stalled", true);
            reply->abort();
        }
    });

    // The highest byte count so far. Only growth restarts the stall timer, so repeated signals
    // with the same count cannot hide a stall.
    auto largest = std::make_shared<qint64>(0);
    const qint64 maxBytes = m_timing.download.maxBytes;
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply, stallTimer, largest, maxBytes](qint64 received, qint64 total) {
                // The announced total stops an oversized package early; when the size is unknown
                // the total is -1, and the received count does the work. With a limit of 100
                // bytes, a total of 250 aborts at the first signal.
                if (received > maxBytes || total > maxBytes) {
                    // Also when the whole body came at once and the reply has finished.
                    reply->setProperty("tooLarge", true);
                    if (!reply->isFinished())
                        reply->abort();
                    return;
                }
                if (received > *largest) {
                    *largest = received;
                    stallTimer->start(m_timing.fallbackStallMs);
                }
                // Skips an unknown (-1) or zero total, which gives no percentage and would divide
                // by zero. 512 of 2048 bytes gives 51200 / 2048 = 25; the product is 64-bit, so
                // large files do not overflow.
                if (total > 0)
                    Q_EMIT updateProgress(int(received * 100 / total));
            });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, stallTimer, maxBytes, md5, newPath] {
                stallTimer->stop();
                // Cleared only if it still points to this reply, so the pointer to another
                // transfer is not lost.
                if (m_currentReply == reply)
                    m_currentReply = nullptr;
                reply->deleteLater();
                // The waiting bytes are counted too, in case no progress signal reported the
                // excess.
                const bool tooLarge =
                    reply->property("tooLarge").toBool() || reply->bytesAvailable() > maxBytes;
                if (reply->error() != QNetworkReply::NoError || tooLarge) {
                    const bool canceled = m_cancelPending;
                    m_cancelPending = false;
                    // An aborted reply carries only a general error, so the cause comes from the
                    // marks. The user's cancel is asked first and wins over the others, and the
                    // reply's own error text is the last resort.
                    if (canceled) {
                        Q_EMIT updateFailed(tr("Update canceled"));
                    } else if (tooLarge) {
                        qCWarning(lcYtDlpUpdater).noquote()
                            << "[YtDlpUpdater] Update package refused:"
                            << UpdateDownloader::tooLargeMessage(maxBytes);
                        Q_EMIT updateFailed(tr("Update package is too large"));
                    } else if (reply->property("stalled").toBool()) {
                        Q_EMIT updateFailed(tr("Download stalled"));
                    } else if (NetworkRequests::timedOut(reply)) {
                        Q_EMIT updateFailed(tr("Download timed out"));
                    } else {
                        Q_EMIT updateFailed(tr("Download error: ") + reply->errorString());
                    }
                    return;
                }
                m_cancelPending = false;
                // This was the last source, so an install error is reported to the user instead of
                // starting another download.
                installDownloadedData(reply->readAll(), newPath, md5,
                                      [this](const QString &error) { Q_EMIT updateFailed(error); });
            });
    // Runs from the start, so a server that sends nothing at all counts as stalled too.
    stallTimer->start(m_timing.fallbackStallMs);
}

// Checks the data in memory, writes it to ".new", then runs that file for its version. Errors up
// to and including the version check go to failed, which lets the caller choose between a fallback
// and a report; errors of the swap itself are emitted by replaceExecutable.
void YtDlpUpdater::installDownloadedData(const QByteArray &data, const QString &newPath,
                                         const QString &md5,
                                         const std::function<void(const QString &error)> &failed)
{
    if (data.isEmpty()) {
        failed(tr("Downloaded update is empty"));
        return;
    }
    // Nothing is written, let alone run, unless it matches the signed check reply.
    const QString actual = md5Hex(data);
    // An empty expected MD5 is a mismatch, so a reply without a checksum cannot get a file
    // installed.
    if (md5.isEmpty() || actual.compare(md5, Qt::CaseInsensitive) != 0) {
        qCWarning(lcYtDlpUpdater).noquote()
            << "[YtDlpUpdater] MD5 mismatch, expected:" << md5 << "actual:" << actual;
        failed(tr("MD5 checksum mismatch"));
        return;
    }
    if (!m_serverSha256.isEmpty()) {
        const QString actualSha256 = sha256Hex(data);
        if (actualSha256.compare(m_serverSha256, Qt::CaseInsensitive) != 0) {
            qCWarning(lcYtDlpUpdater).noquote()
                << "[YtDlpUpdater] SHA-256 mismatch, expected:" << m_serverSha256
                << "actual:" << actualSha256;
            failed(tr("SHA-256 checksum mismatch"));
            return;
        }
    }

    const QString folder = QFileInfo(newPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        failed(tr("Cannot create update directory: ") + folder);
        return;
    }
    // A stale pending mark must not vouch for the file about to be written.
    clearPending();
    QFile file(newPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failed(tr("Cannot write: ") + newPath);
        return;
    }
    // On the disk before the swap, so a power loss cannot leave an empty tool behind.
    if (file.write(data) != data.size() || !UpdateDownloader::syncToDisk(file)) {
        // A short write, as on a full disk, must not leave a partial ".new" behind.
        file.close();
        file.remove();
        failed(tr("Cannot write complete update: ") + newPath);
        return;
    }
    file.close();
#ifndef Q_OS_WIN
    // A newly created file is not executable on Unix, so without this neither the probe below nor
    // later use could start it. The owner's rights are added to those the file already has.
    if (!file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner | QFileDevice::ReadUser |
                             QFileDevice::WriteUser | QFileDevice::ExeUser)) {
        file.remove();
        failed(tr("Cannot write: ") + newPath);
        return;
    }
#endif
    qCInfo(lcYtDlpUpdater).noquote()
        << "[YtDlpUpdater] Download complete, size:" << data.size() << "bytes";

    probeVersion(newPath,
                 [this, newPath, md5, actual, failed](const QString &version, const QString &) {
                     installProbedData(version, newPath, md5, actual, failed);
                 });
}

void YtDlpUpdater::installProbedData(const QString &version, const QString &newPath,
                                     const QString &md5, const QString &actualMd5,
                                     const std::function<void(const QString &error)> &failed)
{
    // The file must report at least the promised version: with 2025.01.15 on the server,
    // 2025.01.15 or later passes, while 2024.12.31 or no answer is refused.
    if (m_serverVersion.isEmpty() ||
        (!version.isEmpty() && compareVersions(version, m_serverVersion) >= 0)) {
        // A package that passes now loses an earlier mark as invalid.
        forgetInvalidPackage(m_serverVersion, md5);
        // Stored and synced before the swap: if the target is in use or the program ends here, the
        // next check finds a ".new" it can recognise and apply. replaceExecutable removes the mark
        // once the swap succeeds.
        QSettings store = settings();
        store.setValue(pendingMd5Key(), actualMd5);
        store.setValue(pendingVersionKey(), version);
        store.sync();
        replaceExecutable(newPath);
        return;
    }

    qCWarning(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] Downloaded package version mismatch:"
                                        << "server" << m_serverVersion << "downloaded" << version;
    // Remembered so that the next check skips this package instead of downloading it again; a new
    // MD5 or version lifts the block.
    rememberInvalidPackage(m_serverVersion, md5);
    QFile::remove(newPath);
    failed(tr("Downloaded update package does not match server version"));
}

// Moves the old tool to ".bak", then the new file into its place, so that a working copy exists at
// each moment. Ends with either updateFinished or updateFailed.
void YtDlpUpdater::replaceExecutable(const QString &newPath)
{
    const QString bakPath = m_targetPath + QStringLiteral(".bak");
    // Must go first, since QFile::rename fails if the destination exists.
    if (QFileInfo::exists(bakPath))
        QFile::remove(bakPath);
    // Nothing has been changed yet at this point. The ".new" and its stored mark stay, and
    // resumePendingUpdate takes them up at the next check.
    if (QFileInfo::exists(m_targetPath) && !QFile::rename(m_targetPath, bakPath)) {
        qCWarning(lcYtDlpUpdater).noquote() << "[YtDlpUpdater] 旧文件被占用，将在下次启动时替换";
        Q_EMIT updateFailed(tr("File in use, will apply on next launch"));
        return;
    }
    if (QFile::rename(newPath, m_targetPath)) {
        QFile::remove(bakPath);
        clearPending();
        qCInfo(lcYtDlpUpdater).noquote()
            << "[YtDlpUpdater] ✅ yt-dlp 更新完成 ->" << m_serverVersion;
        Q_EMIT updateFinished(m_serverVersion);
        return;
    }
    // Brings the old tool back under its own name; the pending file and mark are kept here as
    // well.
    if (QFileInfo::exists(bakPath))
        QFile::rename(bakPath, m_targetPath);
    Q_EMIT updateFailed(tr("Cannot replace exe"));
}

// Reaches both kinds of download: the flag is shared with the pool thread's transfer, and abort()
// ends the fallback's reply. m_cancelPending makes that reply's finished handler report a cancel
// instead of a network error.
void YtDlpUpdater::cancelUpdate()
{
    m_cancelPending = true;
    m_cancelFlag->store(true);
    if (m_currentReply && !m_currentReply->isFinished())
        m_currentReply->abort();
}

bool YtDlpUpdater::isKnownInvalidPackage(const QString &version, const QString &md5)
{
    if (version.isEmpty() || md5.isEmpty())
        return false;
    const QSettings store = settings();
    return isInvalidPair(version, md5, store.value(invalidVersionKey()).toString(),
                         store.value(invalidMd5Key()).toString());
}

void YtDlpUpdater::rememberInvalidPackage(const QString &version, const QString &md5)
{
    // A pair with an empty half could never match, and storing it would only push out a useful
    // one.
    if (version.isEmpty() || md5.isEmpty())
        return;
    QSettings store = settings();
    store.setValue(invalidVersionKey(), version);
    store.setValue(invalidMd5Key(), md5);
}

void YtDlpUpdater::forgetInvalidPackage(const QString &version, const QString &md5)
{
    // Removes the mark only if it belongs to this package, so accepting one package does not clear
    // the mark of another.
    if (!isKnownInvalidPackage(version, md5))
        return;
    QSettings store = settings();
    store.remove(invalidVersionKey());
    store.remove(invalidMd5Key());
}

// Dotted parts compare as numbers, not text: 2025.01.9 against 2025.01.10 gives -1, because 9 is
// less than 10.
int YtDlpUpdater::compareVersions(const QString &a, const QString &b)
{
    return VersionOrder::compare(a, b);
}
