#include "platform/controls/TTransparentButton.h"

#include "platform/grey/GreyLevel.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace
{

constexpr int GlyphSize = 16;
constexpr QPoint PicturePlace(4, 2);
constexpr QPoint PressedShift(1, 1);
constexpr int FrameWidth = 1;

QRgb Grey(QRgb rgb)
{
    const int level = GreyLevel(rgb);
    return qRgb(level, level, level);
}

// The bottom-left pixel names the colour that is not drawn.
QImage WithTransparentBackground(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == background)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

QImage GreyCopy(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.setPixel(x, y, Grey(grey.pixel(x, y)));
    return grey;
}

} // namespace

TTransparentButton::TTransparentButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TTransparentButton::setGlyph(const QImage& strip)
{
    const QImage first = strip.copy(0, 0, GlyphSize, GlyphSize);
    colour_ = WithTransparentBackground(first);
    grey_ = WithTransparentBackground(GreyCopy(first));
    update();
}

TTransparentButton::Look TTransparentButton::look() const
{
    if (!hovered_)
        return Look::Rest;
    return held_ ? Look::Pressed : Look::Hover;
}

void TTransparentButton::setPointerOver(bool over)
{
    hovered_ = over;
    update();
}

void TTransparentButton::enterEvent(QEnterEvent* event)
{
    setPointerOver(true);
    QAbstractButton::enterEvent(event);
}

void TTransparentButton::leaveEvent(QEvent* event)
{
    setPointerOver(false);
    QAbstractButton::leaveEvent(event);
}

// Any mouse button gives the pressed look; only the left one makes a click.
void TTransparentButton::mousePressEvent(QMouseEvent* event)
{
    held_ = true;
    setPointerOver(rect().contains(event->position().toPoint()));
    QAbstractButton::mousePressEvent(event);
}

// While a button is held the pointer belongs to this control and no leave
// arrives, so its moves show whether it is still over the control.
void TTransparentButton::mouseMoveEvent(QMouseEvent* event)
{
    if (held_)
        setPointerOver(rect().contains(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void TTransparentButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        held_ = false;
    setPointerOver(rect().contains(event->position().toPoint()));
    QAbstractButton::mouseReleaseEvent(event);
}

// Button highlight and shadow map to QPalette::Light and QPalette::Dark,
// which is what qDrawShadePanel draws with.
void TTransparentButton::drawFrame(QPainter& painter, Look look) const
{
    if (look == Look::Rest)
        return;
    qDrawShadePanel(&painter, rect(), palette(), look == Look::Pressed, FrameWidth);
}

void TTransparentButton::drawPicture(QPainter& painter, Look look) const
{
    const QPoint place = look == Look::Pressed ? PicturePlace + PressedShift : PicturePlace;
    painter.drawImage(place, look == Look::Rest ? grey_ : colour_);
}

// Nothing but the frame and the picture: the background shows through.
void TTransparentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look now = look();
    drawFrame(painter, now);
    drawPicture(painter, now);
}
