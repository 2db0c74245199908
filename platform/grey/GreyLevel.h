#pragma once

#include <QRgb>

// The grey of a colour, 0 to 255, as the glyph buttons draw their disabled
// look. Red and blue weigh the other way round than in the usual luminance.
inline int GreyLevel(QRgb rgb)
{
    return (11 * qRed(rgb) + 59 * qGreen(rgb) + 30 * qBlue(rgb)) / 100;
}
