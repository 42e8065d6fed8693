#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

// The yt-dlp packages in the configured folder: every regular, executable, non-hidden
// file directly in it. Each is probed once (its own "--version", run without a shell,
// with a time-out) and hashed once (MD5); a file whose size or modification time changes
// is probed and hashed again. `rescan` runs on one thread (the service's main thread);
// `snapshot` may be read from any thread.
class PackageCatalog
{
public:
    struct Package
    {
        QString fileName; // the name inside the folder; never contains a separator
        QString path;     // absolute
        QString version;  // trimmed "--version" output
        QString md5;      // lower-case hex
        qint64 size = 0;
        QDateTime modified;
    };
    struct Snapshot
    {
        QList<Package> packages; // only those whose probe succeeded
        // The newest by the client's own rule: version texts compared in UTF-16
        // code-unit order, the larger is newer. Null when there are no packages.
        const Package *newest() const;
        const Package *find(const QString &fileName) const;
    };

    explicit PackageCatalog(const QString &folder, int probeTimeoutMs = 10000);

    // Re-reads the folder; returns the number of packages found.
    int rescan();
    std::shared_ptr<const Snapshot> snapshot() const;

private:
    // What tells a file apart from its earlier self. The change time is in it too: a copy
    // that keeps size and modification time (rsync -t, cp -p) still counts as new.
    struct Stamp
    {
        qint64 size = 0;
        QDateTime modified;
        QDateTime changed;
        bool operator==(const Stamp &) const = default;
    };
    struct Known
    {
        Stamp stamp;
        Package package;
    };
    enum class Probe
    {
        Accepted,
        Rejected,
        Unavailable
    };
    Probe probe(const QString &path, QString *version) const;

    QString folder;
    int probeTimeoutMs;
    QHash<QString, Known> known;  // by path, to skip unchanged files
    QHash<QString, Stamp> failed; // by path: an unchanged broken file is not probed again

    mutable QMutex mutex;
    std::shared_ptr<const Snapshot> current;
};
