/*
 * Defines the shared palette as opaque ARGB constants and as a colour table for indexed images.
 */
#pragma once

#include <QRgb>
#include <QVector>

// The sixteen colours every picture of the program is drawn in.
namespace Palette16
{
constexpr QRgb Black = 0xff000000;
constexpr QRgb Maroon = 0xff800000;
constexpr QRgb Green = 0xff008000;
constexpr QRgb Olive = 0xff808000;
constexpr QRgb Navy = 0xff000080;
constexpr QRgb Purple = 0xff800080;
constexpr QRgb Teal = 0xff008080;
constexpr QRgb Grey = 0xff808080;
constexpr QRgb Silver = 0xffc0c0c0;
constexpr QRgb Red = 0xffff0000;
constexpr QRgb Lime = 0xff00ff00;
constexpr QRgb Yellow = 0xffffff00;
constexpr QRgb Blue = 0xff0000ff;
constexpr QRgb Fuchsia = 0xffff00ff;
constexpr QRgb Aqua = 0xff00ffff;
constexpr QRgb White = 0xffffffff;

// The position is the index stored in a picture: Black is 0, Olive 3 and White 15. Each caller
// gets its own vector, which it may extend, as the icon does with a transparent entry.
inline QVector<QRgb> Table()
{
    return {Black,  Maroon, Green, Olive,  Navy, Purple,  Teal, Grey,
            Silver, Red,    Lime,  Yellow, Blue, Fuchsia, Aqua, White};
}
} // namespace Palette16
