#include "TTileImage.h"

#include <QPainter>

TTileImage::TTileImage(QWidget* parent) : QWidget(parent) {}

void TTileImage::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void TTileImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (picture_.isNull()) {
        // Without its picture the control still covers what it should.
        painter.fillRect(rect(), palette().color(QPalette::Button));
        return;
    }
    // Tiles run from the top-left corner at the picture's natural size; the
    // last column and row are cut off at the edges.
    painter.drawTiledPixmap(rect(), QPixmap::fromImage(picture_));
}
