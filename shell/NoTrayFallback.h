#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class TViewableForm;

// A program that lives in the notification area must never run unreachable.
// When none has appeared within the grace after start-up (a tray host may
// still be starting), the reminder window is shown instead and the reason goes
// to standard error. From then on, hiding the window while there is still no
// notification area ends the program, since nothing could bring it back.
class NoTrayFallback final : public QObject
{
    Q_OBJECT
public:
    // Whether a notification area is there.
    using TrayThere = std::function<bool()>;

    NoTrayFallback(TViewableForm* window, std::chrono::milliseconds grace, TrayThere trayThere,
                   QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkForTray();

    TViewableForm* window_;
    TrayThere trayThere_;
    QTimer poll_;
    std::chrono::steady_clock::time_point deadline_;
};
