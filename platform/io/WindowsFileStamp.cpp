/*
 * Builds a file's stamp from its index, size and last write time, read through one handle that
 * follows links and shares everything, so a file being written can be stamped too. An empty stamp
 * stands for a file that cannot be opened or queried.
 */
#include "platform/io/FileStamp.h"

#include <windows.h>

namespace
{

unsigned long long Combined(DWORD high, DWORD low)
{
    // Widened before the shift, which would be undefined on 32 bits.
    return (static_cast<unsigned long long>(high) << 32) | low;
}

} // namespace

FileStamp StampOf(const std::string& path)
{
    const HANDLE handle = ::CreateFileA(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION information = {};
    const BOOL known = ::GetFileInformationByHandle(handle, &information);
    ::CloseHandle(handle);
    if (!known)
        return {};
    // The write time counts 100 ns ticks.
    return {Combined(information.nFileIndexHigh, information.nFileIndexLow),
            static_cast<long long>(Combined(information.nFileSizeHigh, information.nFileSizeLow)),
            static_cast<long long>(Combined(information.ftLastWriteTime.dwHighDateTime,
                                            information.ftLastWriteTime.dwLowDateTime)) *
                100};
}
