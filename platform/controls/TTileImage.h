#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// A picture control that tiles its picture from the top-left corner.
class TTileImage final : public QWidget
{
    Q_OBJECT
public:
    explicit TTileImage(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    // For a picture that is costly to make, such as a decoded file: it is
    // made when the control is first drawn, once, and never if it stays hidden.
    void setPictureSource(std::function<QImage()> source);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    std::function<QImage()> source_;
};
