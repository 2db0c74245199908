#include "platform/controls/TktBevelButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>
#include <qdrawutil.h>

namespace
{

constexpr int LineWidth = 1;
constexpr int CaptionPixelSize = 13;
// The top row of the band counts as one colour when every pixel lies within
// this distance of its first pixel, comparing whole colour values as numbers
// with red in the low byte: only a slight red difference keeps it uniform.
constexpr int UniformTolerance = 2;

int ColourValue(QRgb rgb)
{
    return qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16;
}

bool RowIsUniform(const QImage& image, int y, int left, int right)
{
    const int first = ColourValue(image.pixel(left, y));
    for (int x = left + 1; x <= right; ++x)
        if (std::abs(ColourValue(image.pixel(x, y)) - first) > UniformTolerance)
            return false;
    return true;
}

// An even, per-channel mix: the band lets half of what lies beneath through.
QColor HalfAndHalf(QColor face, QRgb beneath)
{
    return QColor((face.red() + qRed(beneath)) / 2, (face.green() + qGreen(beneath)) / 2,
                  (face.blue() + qBlue(beneath)) / 2);
}

QRect Inside(const QRect& frame)
{
    return frame.adjusted(LineWidth, LineWidth, -LineWidth, -LineWidth);
}

} // namespace

TktBevelButton::TktBevelButton(const QString& caption, QWidget* parent) : QAbstractButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(CaptionPixelSize);
    setFont(captionFont);
}

void TktBevelButton::setOuterBevel(Bevel bevel)
{
    outerBevel_ = bevel;
    update();
}

void TktBevelButton::enterEvent(QEnterEvent* event)
{
    setOuterBevel(Bevel::Raised);
    QAbstractButton::enterEvent(event);
}

void TktBevelButton::leaveEvent(QEvent* event)
{
    setOuterBevel(Bevel::None);
    QAbstractButton::leaveEvent(event);
}

// Any mouse button changes the look; only the left one makes a click.
void TktBevelButton::mousePressEvent(QMouseEvent* event)
{
    setOuterBevel(Bevel::Lowered);
    QAbstractButton::mousePressEvent(event);
}

void TktBevelButton::mouseReleaseEvent(QMouseEvent* event)
{
    setOuterBevel(Bevel::Raised);
    QAbstractButton::mouseReleaseEvent(event);
}

// What the parent and the siblings stacked below this button show in its
// place, this button and anything above it left out.
QImage TktBevelButton::imageBeneath() const
{
    QImage image(size(), QImage::Format_RGB32);
    QWidget* parent = parentWidget();
    if (!parent) {
        image.fill(palette().color(QPalette::Window));
        return image;
    }
    QPainter painter(&image);
    parent->render(&painter, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    for (QObject* child : parent->children()) {
        if (child == this)
            break;
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || sibling->isWindow() || !sibling->isVisibleTo(parent))
            continue;
        const QRect overlap = sibling->geometry() & geometry();
        if (overlap.isEmpty())
            continue;
        sibling->render(&painter, overlap.topLeft() - pos(),
                        QRegion(overlap.translated(-sibling->pos())),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return image;
}

void TktBevelButton::drawBand(QPainter& painter, const QRect& band, const QImage& beneath) const
{
    // Button face maps to QPalette::Button.
    const QColor face = palette().color(QPalette::Button);
    if (RowIsUniform(beneath, band.top(), band.left(), band.right())) {
        painter.setPen(HalfAndHalf(face, beneath.pixel(band.topLeft())));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(band.adjusted(0, 0, -1, -1));
        return;
    }
    const auto mixAt = [&](int x, int y) {
        painter.setPen(HalfAndHalf(face, beneath.pixel(x, y)));
        painter.drawPoint(x, y);
    };
    for (int x = band.left(); x <= band.right(); ++x) {
        mixAt(x, band.top());
        mixAt(x, band.bottom());
    }
    for (int y = band.top() + 1; y < band.bottom(); ++y) {
        mixAt(band.left(), y);
        mixAt(band.right(), y);
    }
}

// Button highlight and shadow map to QPalette::Light and QPalette::Dark,
// which is what qDrawShadePanel draws with.
void TktBevelButton::drawBevel(QPainter& painter, const QRect& frame, Bevel bevel) const
{
    if (bevel == Bevel::None)
        return;
    qDrawShadePanel(&painter, frame, palette(), bevel == Bevel::Lowered, LineWidth);
}

// The heavy raised outfit: highlight up-left, shadow down-right, then the
// caption itself in the window-text colour.
void TktBevelButton::drawCaption(QPainter& painter, const QRect& area) const
{
    const struct {
        QPalette::ColorRole role;
        QPoint offset;
    } passes[] = {
        {QPalette::Light, QPoint(-1, -1)},
        {QPalette::Dark, QPoint(1, 1)},
        {QPalette::WindowText, QPoint(0, 0)},
    };
    for (const auto& pass : passes) {
        painter.setPen(palette().color(pass.role));
        painter.drawText(area.translated(pass.offset), Qt::AlignCenter, text());
    }
}

// The interior is never filled, so the background shows through.
void TktBevelButton::paintEvent(QPaintEvent*)
{
    const QImage beneath = imageBeneath();
    QPainter painter(this);
    const QRect outer = rect();
    const QRect band = outerBevel_ == Bevel::None ? outer : Inside(outer);
    const QRect inner = Inside(band);
    drawBand(painter, band, beneath);
    drawBevel(painter, outer, outerBevel_);
    drawBevel(painter, inner, Bevel::Raised);
    drawCaption(painter, Inside(inner));
}
