#pragma once

// Pixel checks shared by the control tests: where colours may and may not
// appear in a grabbed picture.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

// One pass of a caption drawn in a colour at an offset from its place.
struct InkLayer {
    QRgb colour;
    QPoint offset;
};

inline QString PointText(const QPoint& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

inline bool IsOneOf(QRgb pixel, const QVector<QRgb>& colours)
{
    return colours.contains(pixel);
}

// Checks a caption drawn in the given layers (in drawing order) and then in
// the text colour at its place. Every visible pixel of a layer must sit at
// its offset from a text pixel, and from every text pixel each layer's
// offset must land on the text or on that layer or a later one. Returns the
// first fault found, or an empty string.
inline QString EngravingFault(const QImage& shot, const QRect& area, QRgb text,
                              const QVector<InkLayer>& layers)
{
    const auto at = [&](const QPoint& p) { return area.contains(p) ? shot.pixel(p) : QRgb(0); };
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint p(x, y);
            for (int i = 0; i < layers.size(); ++i) {
                if (at(p) == layers[i].colour && at(p - layers[i].offset) != text)
                    return QStringLiteral("layer %1 at %2 has no text pixel behind it")
                        .arg(i)
                        .arg(PointText(p));
                if (at(p) != text)
                    continue;
                QVector<QRgb> covering{text};
                for (int j = i; j < layers.size(); ++j)
                    covering.append(layers[j].colour);
                if (!IsOneOf(at(p + layers[i].offset), covering))
                    return QStringLiteral("text pixel %1 lacks layer %2 at its offset")
                        .arg(PointText(p))
                        .arg(i);
            }
        }
    return {};
}

// The first pixel of the area that is none of the allowed colours.
inline QString StrayPixel(const QImage& shot, const QRect& area, const QVector<QRgb>& allowed)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!IsOneOf(shot.pixel(x, y), allowed))
                return QStringLiteral("pixel %1 is %2")
                    .arg(PointText(QPoint(x, y)), QColor(shot.pixel(x, y)).name());
    return {};
}

// The first pixel outside leftOut where two pictures differ, or an empty
// text.
inline QString FirstDifference(const QImage& shot, const QImage& expected,
                               const QRect& leftOut = QRect())
{
    if (shot.size() != expected.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!leftOut.contains(x, y) && shot.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("%1 is %2, not %3")
                    .arg(PointText({x, y}), QColor(shot.pixel(x, y)).name(),
                         QColor(expected.pixel(x, y)).name());
        }
    }
    return {};
}

inline int CountOf(const QImage& shot, const QRect& area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += shot.pixel(x, y) == colour;
    return count;
}
