#pragma once

#include <QIcon>
#include <QObject>

// Gives the application its window icon when the first window a window
// manager decorates is shown. Every native window takes the icon at each of
// its sizes when it is made, the tray icon's too, and decoding them costs a
// start-up that shows only the tray icon a tenth of its time; the tray's
// window and menus are never decorated, so they go without.
class WindowIconOnFirstShow final : public QObject
{
    Q_OBJECT
public:
    // Watches every widget of the application from now on.
    explicit WindowIconOnFirstShow(QIcon icon, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QIcon icon_;
};
