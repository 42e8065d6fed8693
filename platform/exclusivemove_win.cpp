#include "platform/exclusivemove.h"

#include <QDir>
#include <QString>

#include <windows.h>

namespace {

bool nameTaken(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Into a file this call creates: CREATE_NEW fails on any entry of that name, and
// FILE_FLAG_OPEN_REPARSE_POINT keeps it from acting on where a link points.
ExclusiveMove::Result copyThenRemove(const std::wstring &source, const std::wstring &target)
{
    const HANDLE in = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return ExclusiveMove::Result::Failed;
    const HANDLE out = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        CloseHandle(in);
        return nameTaken(error) ? ExclusiveMove::Result::NameTaken : ExclusiveMove::Result::Failed;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        DWORD written = 0;
        if (!WriteFile(out, buffer, got, &written, nullptr) || written != got) {
            ok = false;
            break;
        }
    }
    // A copy that a power loss could leave empty must not cost the only other copy.
    ok = FlushFileBuffers(out) && ok;
    ok = CloseHandle(out) && ok;
    CloseHandle(in);
    if (!ok) {
        // The file is the one this call created; the source is still whole.
        DeleteFileW(target.c_str());
        return ExclusiveMove::Result::Failed;
    }
    DeleteFileW(source.c_str());
    return ExclusiveMove::Result::Moved;
}

} // namespace

ExclusiveMove::Result ExclusiveMove::move(const QString &source, const QString &target)
{
    if (source.isEmpty() || target.isEmpty())
        return Result::Failed;
    const std::wstring from = nativePath(source);
    const std::wstring to = nativePath(target);
    // Without MOVEFILE_REPLACE_EXISTING any entry of that name, a link included, makes it
    // fail; without MOVEFILE_COPY_ALLOWED a move to another volume fails rather than
    // copying onto a name the copy does not own.
    if (MoveFileExW(from.c_str(), to.c_str(), 0))
        return Result::Moved;
    const DWORD error = GetLastError();
    if (nameTaken(error))
        return Result::NameTaken;
    if (error == ERROR_NOT_SAME_DEVICE)
        return copyThenRemove(from, to);
    return Result::Failed;
}
