#pragma once

#include <QLabel>

// An engraved (recessed) label with no background, sized to its caption in
// the font it inherits from its window whenever it is shown. Being a QLabel,
// it reads as a label to assistive technology and names its buddy there.
class TLabel3D final : public QLabel
{
    Q_OBJECT
public:
    explicit TLabel3D(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return text(); }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToCaption();
};
