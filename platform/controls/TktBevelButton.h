#pragma once

#include <QAbstractButton>

// A see-through push button: a half-transparent band, two bevels and an
// embossed caption, over whatever lies beneath. Takes no keyboard focus.
class TktBevelButton final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Bevel { Lowered, Raised, None };

    explicit TktBevelButton(const QString& caption, QWidget* parent = nullptr);

    Bevel outerBevel() const { return outerBevel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setOuterBevel(Bevel bevel);
    QImage imageBeneath() const;
    void drawBand(QPainter& painter, const QRect& band, const QImage& beneath) const;
    void drawBevel(QPainter& painter, const QRect& frame, Bevel bevel) const;
    void drawCaption(QPainter& painter, const QRect& area) const;

    // A new button shows a lowered bevel until the pointer first passes over
    // it, and none at rest from then on: the look the window was drawn with.
    Bevel outerBevel_ = Bevel::Lowered;
};
