#include "platform/controls/TTileImage.h"

#include <QPainter>

#include <utility>

TTileImage::TTileImage(QWidget* parent) : QWidget(parent) {}

void TTileImage::setPicture(const QImage& picture)
{
    source_ = nullptr;
    picture_ = picture;
    update();
}

void TTileImage::setPictureSource(std::function<QImage()> source)
{
    source_ = std::move(source);
    picture_ = QImage();
    update();
}

void TTileImage::paintEvent(QPaintEvent*)
{
    if (source_)
        picture_ = std::exchange(source_, nullptr)();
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
