/*
 * Writes new contents into a sibling of the target and swaps it in by rename; once the sibling is
 * made, a failure or a refusal by write removes it again. The order matters: permissions,
 * contents, sync, close, rename, and only then keep.
 */
#include "platform/io/FileReplacement.h"

#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "platform/io/TextFile.h"

#include <cerrno>

// Stays in target's folder, as a rename cannot cross file systems: cards/a.txt gives
// cards/.a.txt.new.
std::string NewFileFor(const std::string& target)
{
    return JoinPath(FolderOf(target), "." + NameOf(target) + ".new");
}

MadeFile::~MadeFile()
{
    if (!kept_)
        posix::RemoveQuietly(path_);
}

std::optional<std::string> ReplaceFile(const std::string& target, mode_t permissions,
                                       const std::function<bool(TextFile& out)>& write)
{
    const std::string newName = NewFileFor(target);
    TextFile out;
    try {
        out.createNew(newName);
    } catch (const InOutError& error) {
        // Left by a run that was killed: removed only when there, which
        // saves a call on every other replacement.
        if (error.code() != InOutError::codeForErrno(EEXIST))
            throw;
        posix::RemoveIfPresent(newName);
        out.createNew(newName);
    }
    MadeFile made(newName);
    out.setPermissions(permissions);
    if (!write(out))
        return std::nullopt;
    out.sync();
    out.close();
    posix::Rename(newName, target);
    // newName is gone once renamed; without this the destructor would still try to unlink it.
    made.keep();
    return FolderOf(target);
}
