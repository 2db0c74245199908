#include "window/ShownText.h"

#include <QStringDecoder>

#include <algorithm>

namespace
{
// Windows-1252 at 0x80-0x9F; the five bytes it leaves undefined show as the
// C1 controls of the same value. Every other byte is its Latin-1 character.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

QString FromWindows1252(std::string_view line)
{
    QString text(static_cast<qsizetype>(line.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : line) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code <= 0x9F) ? QChar(Windows1252High[code - 0x80])
                                                : QChar(char16_t(code));
    }
    return text;
}
} // namespace

QString ShownText(std::string_view line)
{
    // Most lines are plain ASCII, which every rule shows alike.
    if (std::all_of(line.begin(), line.end(), [](char byte) { return byte >= 0; }))
        return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    // The decoder is strict: overlong forms, surrogates, values past U+10FFFF
    // and cut sequences are all errors, so such a line is taken as Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    return utf8.hasError() ? FromWindows1252(line) : text;
}

std::string CardFileBytesOf(const QString& text)
{
    return text.toUtf8().toStdString();
}
