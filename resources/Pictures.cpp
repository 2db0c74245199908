#include "Pictures.h"

// Placeholder pictures until the real ones are drawn.
QImage PaperTexture()
{
    return {};
}

QImage GlyphStrip(Glyph)
{
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(QColor(128, 128, 0));
    return strip;
}

QIcon ProgramIcon()
{
    return {};
}
