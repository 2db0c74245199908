#pragma once

#include <QImage>

// The four glyph strips, 32 x 16 in sixteen colours: the picture on olive,
// then its grey version beside it.
QImage PointLeftStrip();
QImage PointUpStrip();
QImage PointRightStrip();
QImage QuestionStrip();
