#include "window/ShownText.h"

#include <windows.h>

// In the system's ANSI code page both ways, as the card file is 8-bit text
// there. A character the code page lacks is written as every program of the
// code page writes it: its best fit ("L" for "Ł"), else the default character.
QString ShownText(std::string_view line)
{
    if (line.empty())
        return {};
    const int size = static_cast<int>(line.size());
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, line.data(), size, nullptr, 0);
    QString text(wide, Qt::Uninitialized);
    ::MultiByteToWideChar(CP_ACP, 0, line.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                          wide);
    return text;
}

std::string CardFileBytesOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_ACP, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide, size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}
