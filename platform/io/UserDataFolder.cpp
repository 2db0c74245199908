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

// $variable, or ~/.local/<folder> when it is not an absolute path: a relative
// value is ignored, as the XDG base directory rules ask.
std::string XdgFolder(const char* variable, const char* folder)
{
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return value;
    return JoinPath(JoinPath(HomeFolder(), ".local"), folder);
}

} // namespace

std::string UserDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", "share");
}

std::string UserStateFolder()
{
    return XdgFolder("XDG_STATE_HOME", "state");
}
