/*
 * Paints the icon as vector shapes in grid units, which the painter's scale maps to the asked
 * side. The card comes first and the clock second, so the clock covers the card's lower right
 * corner. Only the 32 side goes on to the fixed palette; the others keep their full colours and
 * partly transparent edges.
 */
#include "resources/generator/Icon.h"

#include "resources/generator/Palette16.h"

#include <QPainter>
#include <QPainterPath>

namespace
{

// The picture is laid out on a 32 x 32 grid and scaled to the asked size.
constexpr int Grid = 32;
constexpr int SharpSide = 32;

void DrawCard(QPainter& painter)
{
    painter.setPen(QPen(QColor(Palette16::Black), 1));
    painter.setBrush(QColor(Palette16::Silver));
    // A line one unit wide centred on 2.5 covers 2 to 3, one whole grid cell, so at side 32 it
    // falls on whole pixels.
    painter.drawRect(QRectF(2.5, 2.5, 22, 23));
    painter.setPen(QPen(QColor(Palette16::Navy), 1));
    for (double y : {9.5, 12.5, 15.5, 18.5})
        painter.drawLine(QPointF(5.5, y), QPointF(18.5, y));
    painter.setPen(QPen(QColor(Palette16::Grey), 1));
    painter.drawLine(QPointF(5.5, 6.5), QPointF(12.5, 6.5));

    // The red mark: a ribbon hanging from the card's top edge.
    QPainterPath ribbon;
    ribbon.moveTo(18, 2);
    ribbon.lineTo(23, 2);
    ribbon.lineTo(23, 11);
    ribbon.lineTo(20.5, 8.5);
    ribbon.lineTo(18, 11);
    ribbon.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Palette16::Red));
    painter.drawPath(ribbon);
}

void DrawClock(QPainter& painter)
{
    const QPointF centre(22, 22);
    painter.setPen(QPen(QColor(Palette16::Black), 1));
    painter.setBrush(QColor(Palette16::White));
    painter.drawEllipse(centre, 8.5, 8.5);

    painter.setPen(QPen(QColor(Palette16::Grey), 1));
    // Each unit vector points to a quarter of the dial: the top tick runs from y = 15.5 to 14.5,
    // just inside the rim at 13.5.
    for (const QPointF& tick : {QPointF(0, -1), QPointF(1, 0), QPointF(0, 1), QPointF(-1, 0)})
        painter.drawLine(centre + tick * 6.5, centre + tick * 7.5);

    painter.setPen(QPen(QColor(Palette16::Black), 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(0, -5.5));
    painter.drawLine(centre, centre + QPointF(4, 0));
}

// Sixteen colours and a transparent entry for what lies outside the picture.
QImage InSixteenColours(const QImage& image)
{
    QVector<QRgb> table = Palette16::Table();
    table.append(qRgba(0, 0, 0, 0));
    return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

} // namespace

QImage ProgramIconAt(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the shapes leave part of it uncovered.
    image.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the image is converted or returned.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, side != SharpSide);
        painter.scale(double(side) / Grid, double(side) / Grid);
        DrawCard(painter);
        DrawClock(painter);
    }
    return side == SharpSide ? InSixteenColours(image) : image;
}
