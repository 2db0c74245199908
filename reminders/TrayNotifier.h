#pragma once

#include "reminders/Notifier.h"

#include <optional>

class TTrayIcon;

// Notices as the tray icon's own message, for a desktop without a
// notification service. A click on the message is its Show; a message that
// the next one replaces went without an action. Nothing is told before the
// icon is there.
class TrayNotifier final : public Notifier
{
    Q_OBJECT
public:
    using Notifier::Notifier;

    // Tells through this icon from now on.
    void useIcon(TTrayIcon& icon);
    bool available() const override;
    void notify(quint64 key, const QString& summary, const QString& body) override;

private:
    TTrayIcon* icon_ = nullptr;
    // The key of the message up, if any.
    std::optional<quint64> shown_;
};
