#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A job's private folder "<output folder>/.sonorift-XXXXXX", locked for as long as the
// object lives, so that a later start can tell the folders a dead instance left behind
// (a crash leaves half-downloaded files there) from those a running instance still uses.
class WorkFolder
{
public:
    // Makes the folder and takes its lock; check isValid(). Destruction removes both.
    static std::unique_ptr<WorkFolder> create(const QString &outputDir);
    // Removes the work folders directly in `outputDir` whose lock no living process holds,
    // and unlocked ones untouched for an hour (older versions made no lock). Symbolic
    // links are left alone. Returns how many were removed.
    static int removeAbandoned(const QString &outputDir);

    bool isValid() const;
    QString path() const;

private:
    explicit WorkFolder(const QString &outputDir);

    QTemporaryDir m_folder;
    std::unique_ptr<QLockFile> m_lock; // ends before the folder: Windows removes no open file
};
