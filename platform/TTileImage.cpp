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
        painter.fillRect(rect(), palette().color(QPalette::Button));
        return;
    }
    painter.drawTiledPixmap(rect(), QPixmap::fromImage(picture_));
}
