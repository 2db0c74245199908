/*
 * Reads the process's own /proc link; failure gives an empty string.
 */
#include "platform/shell/DefaultTitle.h"

#include <climits>
#include <unistd.h>

std::string ExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}
