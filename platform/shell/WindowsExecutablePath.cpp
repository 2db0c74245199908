#include "platform/shell/DefaultTitle.h"

#include <windows.h>

// In the ANSI code page, with forward slashes, as the rest of the program
// takes paths.
std::string ExecutablePath()
{
    std::string path(MAX_PATH, '\0');
    DWORD length = 0;
    while ((length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size())
        path.resize(path.size() * 2);
    path.resize(length);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}
