/*
 * Draws small pictures from character maps and turns each into an indexed strip. FromRows looks up
 * a colour for each character, and Strip puts the grey version to the right of the picture and
 * converts both to the shared palette. One map of a hand serves three directions, as the left and
 * up pictures are a mirrored and a turned copy of the right one.
 */
#include "resources/generator/Glyphs.h"

#include "platform/grey/GreyLevel.h"
#include "resources/generator/Palette16.h"

#include <QTransform>

namespace
{

constexpr int Side = 16;

// One character a pixel; '.' is the olive background.
QRgb ColourOf(char code)
{
    switch (code) {
    case 'k':
        return Palette16::Black;
    case 'w':
        return Palette16::White;
    case 's':
        return Palette16::Silver;
    case 'n':
        return Palette16::Navy;
    case 'y':
        return Palette16::Yellow;
    case 'r':
        return Palette16::Red;
    case 'm':
        return Palette16::Maroon;
    default:
        return Palette16::Olive;
    }
}

QImage FromRows(const char* const rows[Side])
{
    // The widths are checked before a pixel is read, as a short row would be read past its end;
    // qFatal ends the program.
    for (int y = 0; y < Side; ++y)
        if (qstrlen(rows[y]) != Side)
            qFatal("glyph row %d is not %d pixels wide", y, Side);
    QImage image(Side, Side, QImage::Format_RGB32);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            image.setPixel(x, y, ColourOf(rows[y][x]));
    return image;
}

// The disabled look: each colour becomes the nearest of the four neutral
// palette greys by the buttons' grey level; the olive background stays.
QRgb Neutral(QRgb colour)
{
    // Olive is tested before the grey level is taken, so both halves of the strip have the same
    // background.
    if (colour == Palette16::Olive)
        return colour;
    const int level = GreyLevel(colour);
    // The bounds lie about midway between the greys 0, 128, 192 and 255: a level of 159 gives
    // Grey, and 160 gives Silver.
    if (level < 64)
        return Palette16::Black;
    if (level < 160)
        return Palette16::Grey;
    if (level < 224)
        return Palette16::Silver;
    return Palette16::White;
}

QImage Strip(const QImage& picture)
{
    QImage strip(2 * Side, Side, QImage::Format_RGB32);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            strip.setPixel(x, y, picture.pixel(x, y));
            strip.setPixel(Side + x, y, Neutral(picture.pixel(x, y)));
        }
    // Each pixel already has a palette colour, so the conversion finds exact matches and shifts no
    // colour.
    return strip.convertToFormat(QImage::Format_Indexed8, Palette16::Table(), Qt::ThresholdDither);
}

// A white hand with a navy cuff, index finger out to the right.
QImage HandPointingRight()
{
    static const char* const rows[Side] = {
        "................", "................", "................", "......kkkk......",
        "kkkk.kwwwwkkkkk.", "knnkkwwwwwwwwwwk", "knnkwwwwwwssssk.", "knnkwwwwkkkkkk..",
        "knnkwwwwwwwwk...", "knnkwwwwwkkkk...", "knnkwwwwwwwwk...", "knnkwwwwwkkkk...",
        "kkkkswwwwwwk....", "....kssssskk....", ".....kkkkkk.....", "................",
    };
    return FromRows(rows);
}

} // namespace

QImage PointRightStrip()
{
    return Strip(HandPointingRight());
}

QImage PointLeftStrip()
{
    return Strip(HandPointingRight().mirrored(true, false));
}

QImage PointUpStrip()
{
    // With y growing downwards, a negative angle turns anticlockwise, which brings the finger from
    // right to up. A quarter turn only moves pixels, so no blended colours arise and the picture
    // keeps the 16 x 16 size Strip reads.
    return Strip(HandPointingRight().transformed(QTransform().rotate(-90)));
}

QImage QuestionStrip()
{
    static const char* const rows[Side] = {
        ".....kkkkkk.....", "...kkyyyyyykk...", "..kyyyyyyyyyyk..", ".kyyyyrrrryyyyk.",
        ".kyyyrrmmrryyyk.", "kyyyyrryyrryyyyk", "kyyyyymyyrryyyyk", "kyyyyyyyrrmyyyyk",
        "kyyyyyyrrmyyyyyk", "kyyyyyyrryyyyyyk", "kyyyyyyymyyyyyyk", ".kyyyyyrryyyyyk.",
        ".kyyyyyrrmyyyyk.", "..kyyyyymyyyyk..", "...kkyyyyyykk...", ".....kkkkkk.....",
    };
    return Strip(FromRows(rows));
}
