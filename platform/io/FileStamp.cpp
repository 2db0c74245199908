/*
 * Takes a file's stamp with one stat call; any failure, not just a missing file, gives the default
 * stamp.
 */
#include "platform/io/FileStamp.h"

#include <sys/stat.h>

FileStamp StampOf(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return {static_cast<unsigned long long>(status.st_ino), static_cast<long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}
