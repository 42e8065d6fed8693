#include "platform/exclusivemove.h"

#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#endif

namespace {

bool nameTaken(int error)
{
    return error == EEXIST || error == ENOTEMPTY;
}

// Writes all of `size` bytes, however the kernel splits the write.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Into a file this call creates: an existing entry, a symbolic link included, makes the
// open fail instead of being written through.
ExclusiveMove::Result copyThenRemove(const QByteArray &source, const QByteArray &target)
{
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return ExclusiveMove::Result::Failed;
    struct stat info = {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return ExclusiveMove::Result::Failed;
    }
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           info.st_mode & 0777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return nameTaken(error) ? ExclusiveMove::Result::NameTaken : ExclusiveMove::Result::Failed;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!writeAll(out, buffer, got)) {
            ok = false;
            break;
        }
    }
    // A copy that a power loss could leave empty must not cost the only other copy.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        // The file is the one this call created; the source is still whole.
        ::unlink(target.constData());
        return ExclusiveMove::Result::Failed;
    }
    ::unlink(source.constData());
    return ExclusiveMove::Result::Moved;
}

} // namespace

ExclusiveMove::Result ExclusiveMove::move(const QString &source, const QString &target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (from.isEmpty() || to.isEmpty())
        return Result::Failed;

    int error = ENOSYS;
#if defined(Q_OS_LINUX) && defined(SYS_renameat2)
    constexpr unsigned int kNoReplace = 1; // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                  kNoReplace) == 0)
        return Result::Moved;
    error = errno;
#endif
    if (nameTaken(error))
        return Result::NameTaken;
    if (error == EINVAL || error == ENOSYS) {
        // No RENAME_NOREPLACE on this file system: a new link fails on any existing entry,
        // and never follows a symbolic link at the target.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return Result::Moved;
        }
        error = errno;
        if (nameTaken(error))
            return Result::NameTaken;
    }
    // Another file system, or one without hard links (EPERM on FAT, for one).
    if (error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == EMLINK)
        return copyThenRemove(from, to);
    return Result::Failed;
}
