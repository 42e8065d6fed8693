#include "service/packagecatalog.h"

#include "updater/versionorder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kMaxVersionLength = 64;
// Far more than any version; a program that keeps printing is cut off here.
constexpr qsizetype kMaxProbeOutput = 4096;
// 64 KiB. Stopping is checked between chunks, so this bounds what is still read after stop().
constexpr qint64 kHashChunk = 1 << 16;
// Probes of one scan that run at once: enough that one hanging build holds up no other.
constexpr int kParallelProbes = 4;
// How soon a running probe notices that the catalogue is stopping.
constexpr qint64 kStopCheckMs = 100;

// Accepts space (0x20) to tilde (0x7e). A line break inside the text fails, so output of several
// lines is no version. Empty text passes, so the caller tests for that first.
bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// 2 s and 5 ns give 2000000005. Present-day times are near 1.8e18, well below the 9.2e18 a qint64
// holds.
qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The change time is included because a program can set the modification time back: a rewrite of
// equal size with its old mtime restored still gets another stamp.
PackageCatalog::FileStamp stampOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

// The file at `path` itself, never what a link there points to.
bool stampAt(const QString &path, PackageCatalog::FileStamp *stamp)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    *stamp = stampOf(status);
    return true;
}

// O_NONBLOCK: a fifo put in the package's place must not hold the open up.
int openNoFollow(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Asks the open file instead of its path, so a match with a listed stamp holds even if the name
// was given to another file in between. A fifo or device that could be opened is refused here.
bool stampOfOpen(int fd, PackageCatalog::FileStamp *stamp)
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    *stamp = stampOf(status);
    return true;
}

// Both checksums in one pass over the open file.
bool hashOpen(int fd, const std::atomic<bool> &stopping, QString *md5, QString *sha256)
{
    QCryptographicHash first(QCryptographicHash::Md5);
    QCryptographicHash second(QCryptographicHash::Sha256);
    QByteArray chunk(kHashChunk, Qt::Uninitialized);
    // pread() with its own offset leaves the descriptor's position alone, and a short read simply
    // moves on by the bytes that came.
    off_t offset = 0;
    for (;;) {
        if (stopping)
            return false;
        const ssize_t got = ::pread(fd, chunk.data(), size_t(chunk.size()), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const QByteArrayView data(chunk.constData(), qsizetype(got));
        first.addData(data);
        second.addData(data);
        offset += got;
    }
    *md5 = QString::fromLatin1(first.result().toHex());
    *sha256 = QString::fromLatin1(second.result().toHex());
    return true;
}

// Kills the probe and everything it started: it leads its own process group, and a
// shell script's children would otherwise live on after the shell is gone.
void killProbe(QProcess &process)
{
    // processId() is 0 when nothing runs, and kill() with 0 would hit the service's own process
    // group.
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    // Also kills the child directly, in case it has not yet made its own group. The wait then
    // collects it, for at most five seconds.
    process.kill();
    process.waitForFinished(5000);
}

// Equal versions are ordered by file name, so the choice does not depend on listing order: of "a"
// and "b", both 1.2, "b" counts as newer.
bool isNewer(const PackageCatalog::Package &a, const PackageCatalog::Package &b)
{
    const int order = PackageCatalog::compareVersions(a.version, b.version);
    return order > 0 || (order == 0 && a.fileName > b.fileName);
}

// Compares position by position, which works because publishReady() sorts by file name. A file
// that merely got a new time is still the same offer.
bool sameOffer(const PackageCatalog::Snapshot &a, const PackageCatalog::Snapshot &b)
{
    return std::equal(a.packages.cbegin(), a.packages.cend(), b.packages.cbegin(),
                      b.packages.cend(), [](const auto &x, const auto &y) {
                          return x.fileName == y.fileName && x.version == y.version &&
                                 x.md5 == y.md5 && x.sha256 == y.sha256;
                      });
}

} // namespace

// One file on its way through a scan. Its probe task writes to it and scan() reads it after the
// pool is done, so it needs no lock. The result starts as Unavailable, so an early return in
// probeCandidate() means "try again next scan".
struct PackageCatalog::Candidate
{
    QString fileName;
    QString path;
    FileStamp stamp; // as listed
    Probe result = Probe::Unavailable;
    Package package;
};

// Null when there are no packages. The pointer leads into this snapshot, so the caller must hold
// the snapshot while using it.
const PackageCatalog::Package *PackageCatalog::Snapshot::newest() const
{
    const Package *best = nullptr;
    for (const Package &package : packages) {
        if (!best || isNewer(package, *best))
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
    : m_folder(folder)
    , m_probeTimeoutMs(std::max(probeTimeoutMs, 1))
    , m_current(std::make_shared<Snapshot>())
{
    m_scanner.setMaxThreadCount(1);
    m_probes.setMaxThreadCount(kParallelProbes);
}

// Running tasks use this object, so they must end before its members go.
PackageCatalog::~PackageCatalog()
{
    stop();
}

int PackageCatalog::compareVersions(const QString &a, const QString &b)
{
    return VersionOrder::compare(a, b);
}

// "1.4.0\n" yields "1.4.0". Invalid UTF-8 decodes to a replacement character and so fails the
// ASCII test. `version` may be null, and is left alone on failure.
bool PackageCatalog::parseVersionOutput(const QByteArray &output, QString *version)
{
    const QString text = QString::fromUtf8(output).trimmed();
    if (text.isEmpty() || text.size() > kMaxVersionLength || !isPrintableAscii(text))
        return false;
    if (version)
        *version = text;
    return true;
}

std::shared_ptr<const PackageCatalog::Snapshot> PackageCatalog::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

// Walks from newest to oldest and checks each file on disk again. If 1.3 was replaced since its
// scan and 1.2 was not, this returns 1.2 and asks for a scan. Empty when no package still matches.
std::optional<PackageCatalog::Package> PackageCatalog::newestReady()
{
    // Keeps the snapshot alive while `order` points into it.
    const auto all = snapshot();
    QList<const Package *> order;
    for (const Package &package : all->packages)
        order.append(&package);
    std::sort(order.begin(), order.end(),
              [](const Package *a, const Package *b) { return isNewer(*a, *b); });

    std::optional<Package> found;
    bool changed = false;
    for (const Package *package : std::as_const(order)) {
        FileStamp now;
        if (stampAt(package->path, &now) && now == package->stamp) {
            found = *package;
            break;
        }
        changed = true;
    }
    if (changed)
        requestScan();
    return found;
}

// Returns a descriptor the caller must close, or -1. The given name is just looked up among the
// offered packages, not joined to a path. `size` is written on success alone.
int PackageCatalog::openPackage(const QString &fileName, qint64 *size)
{
    const auto all = snapshot();
    const Package *package = all->find(fileName);
    if (!package)
        return -1;
    Descriptor fd(openNoFollow(package->path));
    FileStamp opened;
    if (fd.get() < 0 || !stampOfOpen(fd.get(), &opened) || opened != package->stamp) {
        requestScan();
        return -1;
    }
    // Back to blocking reads for whoever sends it; on a regular file it changes nothing.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return -1;
    *size = opened.size;
    return fd.release();
}

// Scans on the calling thread and returns when its probes are done; a scan already running is
// waited for first.
int PackageCatalog::rescan()
{
    return scan();
}

void PackageCatalog::startScanning(int intervalMs, ScanObserver observer)
{
    if (m_stopping)
        return;
    m_scanner.start([this, intervalMs, observer = std::move(observer)] {
        scanLoop(std::max(intervalMs, 1), observer);
    });
}

void PackageCatalog::stop()
{
    {
        QMutexLocker lock(&m_wakeMutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    m_scanner.waitForDone();
    m_probes.waitForDone();
}

void PackageCatalog::requestScan()
{
    QMutexLocker lock(&m_wakeMutex);
    m_scanWanted = true;
    m_wake.wakeAll();
}

void PackageCatalog::scanLoop(int intervalMs, const ScanObserver &observer)
{
    std::shared_ptr<const Snapshot> reported;
    while (!m_stopping) {
        scan();
        const auto now = snapshot();
        if (observer && !m_stopping && (!reported || !sameOffer(*reported, *now))) {
            observer(*now);
            reported = now;
        }
        QMutexLocker lock(&m_wakeMutex);
        const QDeadlineTimer next(intervalMs);
        while (!m_scanWanted && !m_stopping && !next.hasExpired())
            m_wake.wait(&m_wakeMutex, next);
        m_scanWanted = false;
    }
}

int PackageCatalog::scan()
{
    QMutexLocker scanLock(&m_scanMutex);
    if (m_stopping)
        return int(snapshot()->packages.size());

    QList<Candidate> candidates;
    QList<Package> kept;
    QHash<QString, Package> nextKnown;
    QHash<QString, FileStamp> nextFailed;

    // An empty name would make QDir list the working directory.
    if (!m_folder.isEmpty()) {
        const QDir dir(m_folder);
        const QStringList names = dir.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            // Editors' and uploads' temporary files start with a dot.
            if (name.startsWith(QLatin1Char('.')))
                continue;
            const QString path = dir.absoluteFilePath(name);
            // No symbolic links: one could serve a file from outside the folder at the
            // package address.
            struct stat status = {};
            if (::lstat(QFile::encodeName(path).constData(), &status) != 0 ||
                !S_ISREG(status.st_mode) || !(status.st_mode & S_IXUSR))
                continue;
            const FileStamp stamp = stampOf(status);

            const auto old = m_known.constFind(path);
            if (old != m_known.cend() && old->stamp == stamp) {
                nextKnown.insert(path, *old);
                kept.append(*old);
                continue;
            }
            const auto broken = m_failed.constFind(path);
            if (broken != m_failed.cend() && *broken == stamp) {
                nextFailed.insert(path, stamp);
                continue;
            }
            Candidate candidate;
            candidate.fileName = name;
            candidate.path = path;
            candidate.stamp = stamp;
            candidates.append(candidate);
        }
    }

    // What is unchanged is offered at once, what is gone is no longer; new files join as
    // their probes finish.
    {
        QMutexLocker lock(&m_mutex);
        m_ready = kept;
    }
    publishReady();
    for (Candidate &candidate : candidates)
        m_probes.start([this, &candidate] { probeCandidate(&candidate); });
    m_probes.waitForDone();

    for (const Candidate &candidate : std::as_const(candidates)) {
        if (candidate.result == Probe::Accepted)
            nextKnown.insert(candidate.path, candidate.package);
        else if (candidate.result == Probe::Rejected)
            nextFailed.insert(candidate.path, candidate.stamp);
        // Unavailable: not the file's fault, or it changed meanwhile; looked at next time.
    }
    m_known = std::move(nextKnown);
    m_failed = std::move(nextFailed);
    return int(snapshot()->packages.size());
}

void PackageCatalog::probeCandidate(Candidate *candidate)
{
    Descriptor fd(openNoFollow(candidate->path));
    FileStamp opened;
    if (fd.get() < 0 || !stampOfOpen(fd.get(), &opened) || opened != candidate->stamp)
        return;

    QString version;
    const Probe result = probe(candidate->path, &version);
    if (result != Probe::Accepted) {
        candidate->result = result;
        return;
    }
    Package package;
    if (!hashOpen(fd.get(), m_stopping, &package.md5, &package.sha256))
        return;
    // Still being written or replaced: the version and hash may not belong together.
    FileStamp after;
    FileStamp listed;
    if (!stampOfOpen(fd.get(), &after) || after != candidate->stamp ||
        !stampAt(candidate->path, &listed) || listed != candidate->stamp)
        return;

    package.fileName = candidate->fileName;
    package.path = candidate->path;
    package.version = version;
    package.size = candidate->stamp.size;
    package.modified = QDateTime::fromMSecsSinceEpoch(candidate->stamp.modifiedNs / 1000000);
    package.stamp = candidate->stamp;
    candidate->package = package;
    candidate->result = Probe::Accepted;
    offer(package);
}

void PackageCatalog::offer(const Package &package)
{
    {
        QMutexLocker lock(&m_mutex);
        m_ready.append(package);
    }
    publishReady();
}

void PackageCatalog::publishReady()
{
    QMutexLocker lock(&m_mutex);
    auto next = std::make_shared<Snapshot>();
    next->packages = m_ready;
    std::sort(next->packages.begin(), next->packages.end(),
              [](const Package &a, const Package &b) { return a.fileName < b.fileName; });
    m_current = std::move(next);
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
    // Runs in the child between fork and exec. The probe ends with the service even when
    // that is killed outright, so no hanging build is left running.
    const pid_t service = ::getpid();
    process.setChildProcessModifier([service] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != service)
            ::_exit(127);
    });

    const QDeadlineTimer deadline(m_probeTimeoutMs);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(deadline.remainingTime()))) {
        if (process.state() != QProcess::NotRunning)
            killProbe(process);
        return Probe::Rejected;
    }

    QByteArray output;
    while (process.state() != QProcess::NotRunning) {
        if (m_stopping) {
            killProbe(process);
            return Probe::Unavailable;
        }
        if (deadline.hasExpired() || output.size() > kMaxProbeOutput) {
            killProbe(process);
            return Probe::Rejected;
        }
        // Short waits, so that stopping is noticed. False while still running: the time
        // is up or the output is closed, so no more is coming; only the exit is left.
        const int slice = int(std::min(deadline.remainingTime(), kStopCheckMs));
        if (!process.waitForReadyRead(slice) && process.state() != QProcess::NotRunning)
            process.waitForFinished(slice);
        output += process.readAllStandardOutput();
    }
    output += process.readAllStandardOutput();

    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Probe::Rejected;
    return parseVersionOutput(output, version) ? Probe::Accepted : Probe::Rejected;
}
