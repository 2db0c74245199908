#pragma once

#include <QWidget>

// An engraved (recessed) label with no background, sized to its caption in
// the font it inherits from its window whenever it is shown.
class TLabel3D final : public QWidget
{
    Q_OBJECT
public:
    explicit TLabel3D(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToCaption();

    QString caption_;
};
