#pragma once

#include "reminders/Notifier.h"

#include <deque>
#include <optional>

class TTrayIcon;

// Notices as the tray icon's own message, for a desktop without a
// notification service. A click on the message is its Show. The icon shows
// one message at a time, so a notice that comes while one is up waits for
// that one's click: each reminder ends only when its own message is answered.
// Nothing is told before the icon is there.
class TrayNotifier final : public Notifier
{
    Q_OBJECT
public:
    using Notifier::Notifier;

    // Tells through this icon from now on.
    void useIcon(TTrayIcon& icon);
    bool available() const override;
    void notify(quint64 key, const QString& summary, const QString& body) override;
    // A message up stays until clicked, which then answers nothing.
    void withdraw(quint64 key) override;

private:
    struct Message {
        quint64 key;
        QString summary;
        QString body;
    };

    void show(const Message& message);
    void showNext();
    void clicked();

    TTrayIcon* icon_ = nullptr;
    // The key of the message up, if any, and the messages waiting for it.
    std::optional<quint64> shown_;
    std::deque<Message> waiting_;
};
