#include "service/packagecatalog.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kMaxVersionLength = 64;
// Far more than any version; a program that keeps printing is cut off here.
constexpr qsizetype kMaxProbeOutput = 4096;
constexpr qint64 kHashChunk = 1 << 16;

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk(kHashChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return QString();
        if (got == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), got));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Kills the probe and everything it started: it leads its own process group, and a
// shell script's children would otherwise live on after the shell is gone.
void killProbe(QProcess &process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process.kill();
    process.waitForFinished(5000);
}

} // namespace

const PackageCatalog::Package *PackageCatalog::Snapshot::newest() const
{
    const Package *best = nullptr;
    for (const Package &package : packages) {
        if (!best) {
            best = &package;
            continue;
        }
        const int order = QString::compare(package.version, best->version, Qt::CaseSensitive);
        if (order > 0 || (order == 0 && package.fileName > best->fileName))
            best = &package;
    }
    return best;
}

const PackageCatalog::Package *PackageCatalog::Snapshot::find(const QString &fileName) const
{
    for (const Package &package : packages) {
        if (package.fileName == fileName)
            return &package;
    }
    return nullptr;
}

PackageCatalog::PackageCatalog(const QString &folder, int probeTimeoutMs)
    : folder(folder)
    , probeTimeoutMs(std::max(probeTimeoutMs, 1))
    , current(std::make_shared<Snapshot>())
{
}

std::shared_ptr<const PackageCatalog::Snapshot> PackageCatalog::snapshot() const
{
    QMutexLocker lock(&mutex);
    return current;
}

int PackageCatalog::rescan()
{
    auto next = std::make_shared<Snapshot>();
    QHash<QString, Known> nextKnown;
    QHash<QString, Stamp> nextFailed;

    // An empty name would make QDir list the working directory.
    QFileInfoList entries;
    if (!folder.isEmpty()) {
        // No symbolic links: one could serve a file from outside the folder at the package
        // address. No hidden files: editors' and uploads' temporary files start with a dot.
        entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    }
    for (const QFileInfo &entry : std::as_const(entries)) {
        if (!entry.isFile() || entry.isSymLink() || entry.isHidden() ||
            !(entry.permissions() & QFileDevice::ExeOwner))
            continue;
        const QString path = entry.absoluteFilePath();
        const Stamp stamp{entry.size(), entry.lastModified(), entry.metadataChangeTime()};

        const auto old = known.constFind(path);
        if (old != known.cend() && old->stamp == stamp) {
            nextKnown.insert(path, *old);
            next->packages.append(old->package);
            continue;
        }
        const auto broken = failed.constFind(path);
        if (broken != failed.cend() && *broken == stamp) {
            nextFailed.insert(path, stamp);
            continue;
        }

        QString version;
        const Probe result = probe(path, &version);
        if (result == Probe::Unavailable)
            continue; // not the file's fault: try again next time
        if (result == Probe::Rejected) {
            nextFailed.insert(path, stamp);
            continue;
        }
        const QString md5 = md5Of(path);
        if (md5.isEmpty())
            continue;
        // Still being written or replaced: the version and hash may not belong together.
        const QFileInfo after(path);
        if (!after.isFile() || after.isSymLink() ||
            Stamp{after.size(), after.lastModified(), after.metadataChangeTime()} != stamp)
            continue;

        Package package;
        package.fileName = entry.fileName();
        package.path = path;
        package.version = version;
        package.md5 = md5;
        package.size = stamp.size;
        package.modified = stamp.modified;
        nextKnown.insert(path, {stamp, package});
        next->packages.append(package);
    }

    known = std::move(nextKnown);
    failed = std::move(nextFailed);
    const int count = int(next->packages.size());
    QMutexLocker lock(&mutex);
    current = std::move(next);
    return count;
}

PackageCatalog::Probe PackageCatalog::probe(const QString &path, QString *version) const
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return Probe::Unavailable;

    // Nothing of the service's own environment (keys, settings) reaches the package.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), scratch.path());
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());

    QProcess process;
    process.setProgram(path);
    process.setArguments({QStringLiteral("--version")});
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(scratch.path());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    const QDeadlineTimer deadline(probeTimeoutMs);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(deadline.remainingTime()))) {
        if (process.state() != QProcess::NotRunning)
            killProbe(process);
        return Probe::Rejected;
    }

    QByteArray output;
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired() || output.size() > kMaxProbeOutput) {
            killProbe(process);
            return Probe::Rejected;
        }
        // False while still running: the time is up or the output is closed, so no more
        // is coming; only the exit is left to wait for.
        if (!process.waitForReadyRead(int(deadline.remainingTime())) &&
            process.state() != QProcess::NotRunning)
            process.waitForFinished(int(deadline.remainingTime()));
        output += process.readAllStandardOutput();
    }
    output += process.readAllStandardOutput();

    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Probe::Rejected;
    const QString text = QString::fromUtf8(output).trimmed();
    if (text.isEmpty() || text.size() > kMaxVersionLength || !isPrintableAscii(text))
        return Probe::Rejected;
    *version = text;
    return Probe::Accepted;
}
