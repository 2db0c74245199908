#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class TViewableForm;
class TrayHostWatch;

// A program that lives in the notification area must never run unreachable.
// When none has appeared within the grace after start-up (a tray host may
// still be starting), the reminder window is shown instead and the reason goes
// to standard error. From then on, hiding the window while there is still no
// notification area ends the program, since nothing could bring it back.
class NoTrayFallback final : public QObject
{
    Q_OBJECT
public:
    NoTrayFallback(TViewableForm* window, std::chrono::milliseconds grace,
                   const TrayHostWatch& trayHost, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showWindow();

    TViewableForm* window_;
    const TrayHostWatch& trayHost_;
    QTimer grace_;
};
