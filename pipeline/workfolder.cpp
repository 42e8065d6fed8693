#include "pipeline/workfolder.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcWorkFolder, "sonorift.workfolder")

// Older versions made their folders without a lock; one untouched this long is no
// running download's.
constexpr qint64 kUnlockedAbandonedSecs = 3600;

QString lockPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".sonorift.lock"));
}

// The newest change of the folder or anything directly in it: a download writing into its
// file does not touch the folder's own time.
QDateTime lastChange(const QString &folder)
{
    QDateTime newest = QFileInfo(folder).lastModified();
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        newest = qMax(newest, entry.lastModified());
    return newest;
}

bool abandoned(const QString &folder)
{
    const QString lockFile = lockPath(folder);
    QLockFile probe(lockFile);
    // Only a dead holder makes a lock stale, never its age: a long batch holds it for
    // hours, and a holder on another computer (a shared folder) cannot be asked.
    probe.setStaleLockTime(0);
    qint64 pid = 0;
    QString host;
    QString application;
    if (QFileInfo::exists(lockFile) && probe.getLockInfo(&pid, &host, &application)) {
        if (!probe.tryLock(0))
            return false;
        probe.unlock();
        return true;
    }
    // No lock, or one whose writer died before it was complete.
    return lastChange(folder).secsTo(QDateTime::currentDateTime()) > kUnlockedAbandonedSecs;
}

} // namespace

WorkFolder::WorkFolder(const QString &outputDir)
    : m_folder(QDir(outputDir).filePath(QStringLiteral(".sonorift-XXXXXX")))
{
    if (!m_folder.isValid())
        return;
    m_lock = std::make_unique<QLockFile>(lockPath(m_folder.path()));
    if (!m_lock->tryLock(0))
        m_lock.reset();
}

std::unique_ptr<WorkFolder> WorkFolder::create(const QString &outputDir)
{
    return std::unique_ptr<WorkFolder>(new WorkFolder(outputDir));
}

int WorkFolder::removeAbandoned(const QString &outputDir)
{
    int removed = 0;
    const QFileInfoList candidates = QDir(outputDir).entryInfoList(
        {QStringLiteral(".sonorift-*")},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &candidate : candidates) {
        // A link may lead anywhere: what it points to is not ours to empty.
        if (candidate.isSymLink() || candidate.isJunction() || !abandoned(candidate.filePath()))
            continue;
        if (QDir(candidate.filePath()).removeRecursively()) {
            ++removed;
            qCDebug(lcWorkFolder).noquote()
                << "[WorkFolder] 🧹 已清理遗留的工作文件夹:" << candidate.filePath();
        }
    }
    return removed;
}

bool WorkFolder::isValid() const
{
    return m_folder.isValid() && m_lock && m_lock->isLocked();
}

QString WorkFolder::path() const
{
    return m_folder.path();
}
