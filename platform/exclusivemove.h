#pragma once

class QString;

// Moves a finished file to its name in the output folder without ever replacing or
// following what is already there: another job's file of the same name, a folder, or a
// symbolic link (dangling or not) planted under that name. The name is claimed atomically
// (Linux: renameat2 with RENAME_NOREPLACE, else link and unlink; Windows: MoveFileEx
// without MOVEFILE_REPLACE_EXISTING). Across file systems the file is copied into a file
// the call creates itself (O_CREAT | O_EXCL | O_NOFOLLOW, CREATE_NEW), then the source goes.
class ExclusiveMove
{
public:
    enum class Result
    {
        Moved,
        NameTaken, // something bears the target's name; both are left as they were
        Failed,    // the source stays where it was
    };

    static Result move(const QString &source, const QString &target);

    // Moves source to firstTarget, or else to "<name> (n).<suffix>" beside it for the first
    // n from 1 to 999 whose name can be claimed. The path used, or empty when none was.
    static QString toFreeName(const QString &source, const QString &firstTarget);
};
