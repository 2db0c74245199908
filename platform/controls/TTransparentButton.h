#pragma once

#include <QAbstractButton>
#include <QImage>

// A frameless glyph button: grey at rest, in colour with a raised frame under
// the pointer, sunken while pressed. Takes no keyboard focus.
class TTransparentButton final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { Rest, Hover, Pressed };

    explicit TTransparentButton(QWidget* parent = nullptr);

    // A glyph strip: two 16 x 16 images side by side, the first is shown.
    void setGlyph(const QImage& strip);
    Look look() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setPointerOver(bool over);
    void drawFrame(QPainter& painter, Look look) const;
    void drawPicture(QPainter& painter, Look look) const;

    QImage colour_;
    QImage grey_;
    bool hovered_ = false;
    bool held_ = false;
};
