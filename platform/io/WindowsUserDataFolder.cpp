#include "platform/io/UserDataFolder.h"

#include <shlobj.h>
#include <windows.h>

namespace
{

// The user's local application data, in the ANSI code page the file layer
// takes its paths in, with forward slashes.
std::string LocalAppData()
{
    PWSTR wide = nullptr;
    std::string folder;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide) == S_OK) {
        const int size = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (size > 1) {
            folder.resize(static_cast<std::size_t>(size));
            ::WideCharToMultiByte(CP_ACP, 0, wide, -1, folder.data(), size, nullptr, nullptr);
            folder.resize(static_cast<std::size_t>(size - 1));
        }
    }
    ::CoTaskMemFree(wide);
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    return folder.empty() ? "c:" : folder;
}

} // namespace

// The card file lies on drive C under the folders the store adds to this.
std::string UserDataFolder()
{
    return "c:";
}

std::string UserStateFolder()
{
    return LocalAppData();
}
