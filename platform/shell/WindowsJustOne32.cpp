#include "platform/shell/TJustOne32.h"

#include <windows.h>

#include <iostream>

// The lock is a named mutex: the system lets it go when the process ends,
// however it ends, and a second CreateMutexA under the name finds it.
TJustOne32::TJustOne32(const std::string& title)
{
    const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, title.c_str());
    if (mutex == nullptr) {
        std::cerr << title << ": cannot take the instance lock (error " << ::GetLastError()
                  << "); a second copy will not be noticed\n";
        return;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        alreadyRunning_ = true;
        return;
    }
    held_ = std::shared_ptr<void>(mutex, [](HANDLE held) { ::CloseHandle(held); });
}

TJustOne32::~TJustOne32() = default;
