#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The yt-dlp packages in the configured folder: every regular, executable, non-hidden
// file directly in it; symbolic links are never taken. Each is probed once (its own
// "--version", run without a shell, with a time-out) and hashed once (MD5 and SHA-256); a
// file that changes is probed and hashed again. Scans run one at a time, either in the
// caller (`rescan`) or on a thread of the catalogue's own (`startScanning`), with the
// probes of one scan in parallel; each package is offered as soon as its probe is done, so
// a build that hangs holds up no other. `snapshot`, `newestReady` and `openPackage` may be
// called from any thread.
class PackageCatalog
{
public:
    // What tells a file apart from its earlier self. The change time is in it too: a copy
    // that keeps size and modification time (rsync -t, cp -p) still counts as new.
    struct FileStamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const FileStamp &) const = default;
    };
    struct Package
    {
        QString fileName; // the name inside the folder; never contains a separator
        QString path;     // absolute
        QString version;  // trimmed "--version" output
        QString md5;      // lower-case hex
        QString sha256;   // lower-case hex
        qint64 size = 0;
        QDateTime modified;
        FileStamp stamp; // of the file that was probed and hashed
    };
    struct Snapshot
    {
        QList<Package> packages; // only those whose probe succeeded, by file name
        // The newest by `compareVersions`; on a tie the larger file name. Null when there
        // are no packages.
        const Package *newest() const;
        const Package *find(const QString &fileName) const;
    };

    explicit PackageCatalog(const QString &folder, int probeTimeoutMs = 10000);
    ~PackageCatalog();
    PackageCatalog(const PackageCatalog &) = delete;
    PackageCatalog &operator=(const PackageCatalog &) = delete;

    // Re-reads the folder in the calling thread and waits for its probes; returns the
    // number of packages found.
    int rescan();
    // Called on the scanning thread after the first scan, and after every later one that
    // changed what is offered.
    using ScanObserver = std::function<void(const Snapshot &)>;
    // Scans at once and then every `intervalMs` on the catalogue's own thread, and sooner
    // when a package turns out to have changed. Returns at once.
    void startScanning(int intervalMs, ScanObserver observer = {});
    // Ends the scanning: running probes are killed, and no scan starts after this.
    void stop();

    std::shared_ptr<const Snapshot> snapshot() const;
    // The newest package whose file is still the one probed and hashed. One that has
    // changed since is passed over until a scan has looked at it again (one is asked for),
    // so its version and checksums are never offered for other bytes.
    std::optional<Package> newestReady();
    // Opens a listed package for sending: never through a symbolic link, and only when the
    // opened file is the regular file that was probed. A descriptor the caller closes, or
    // -1.
    int openPackage(const QString &fileName, qint64 *size);

    // Dotted versions part by part, so that 2025.10.01 is newer than 2025.9.30: a part that
    // starts with digits by that number, then by the rest as text (UTF-16 code units); an
    // empty part before those, a part without leading digits after them, as text. When all
    // shared parts are equal, the one with more parts is the newer. -1, 0 or 1.
    static int compareVersions(const QString &a, const QString &b);
    // Takes a package's "--version" output: trimmed, 1 to 64 printable ASCII characters.
    static bool parseVersionOutput(const QByteArray &output, QString *version);

private:
    enum class Probe
    {
        Accepted,
        Rejected,
        Unavailable
    };
    struct Candidate;

    int scan();
    void probeCandidate(Candidate *candidate);
    void offer(const Package &package);
    void publishReady();
    void requestScan();
    void scanLoop(int intervalMs, const ScanObserver &observer);
    Probe probe(const QString &path, QString *version) const;

    QString m_folder;
    int m_probeTimeoutMs;
    std::atomic<bool> m_stopping{false};

    QMutex m_scanMutex;                 // one scan at a time; guards `known` and `failed`
    QHash<QString, Package> m_known;    // by path, to skip unchanged files
    QHash<QString, FileStamp> m_failed; // by path: an unchanged broken file is not probed again

    QMutex m_wakeMutex; // guards `scanWanted`
    QWaitCondition m_wake;
    bool m_scanWanted = false;

    mutable QMutex m_mutex; // guards `current` and `ready`
    std::shared_ptr<const Snapshot> m_current;
    QList<Package> m_ready; // of the scan under way: what is already known to be good

    QThreadPool m_scanner; // the one scanning thread
    QThreadPool m_probes;  // one scan's probes
};
