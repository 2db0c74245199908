#include "platform/io/UserDataFolder.h"

#include "platform/io/Folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    // No HOME at all, as under some service managers: the account's entry.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

} // namespace

std::string UserDataFolder()
{
    // A relative value is ignored, as the XDG base directory rules ask.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return data;
    return JoinPath(JoinPath(HomeFolder(), ".local"), "share");
}
