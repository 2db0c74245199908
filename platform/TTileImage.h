#pragma once

#include <QImage>
#include <QWidget>

// A picture control that tiles its picture from the top-left corner.
class TTileImage final : public QWidget
{
    Q_OBJECT
public:
    explicit TTileImage(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};
