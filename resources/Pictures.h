#pragma once

#include <QIcon>

#include <QImage>
#include <climits>

// The program's pictures, built into the binary.
enum class Glyph { PointLeft, PointUp, PointRight, Question };

// The paper texture, decoded; a null image when it cannot be decoded.
QImage PaperTexture();
// A 32 x 16 glyph strip: the picture, then its grey version.
QImage GlyphStrip(Glyph glyph);
// The tray and program icon, at every size it is drawn in up to largestSide
// pixels; each size is decoded only once something draws it.
QIcon ProgramIcon(int largestSide = INT_MAX);
