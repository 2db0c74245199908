#include "platform/io/FileReplacement.h"

#include "platform/io/Folders.h"
#include "platform/io/PosixCalls.h"
#include "platform/io/TextFile.h"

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
    posix::RemoveIfPresent(newName);
    TextFile out;
    out.createNew(newName);
    MadeFile made(newName);
    out.setPermissions(permissions);
    if (!write(out))
        return std::nullopt;
    out.sync();
    out.close();
    posix::Rename(newName, target);
    made.keep();
    return FolderOf(target);
}
