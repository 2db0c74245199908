#pragma once

#include "reminders/Notifier.h"

#include <QDBusConnection>
#include <QHash>

#include <functional>

class QDBusPendingCallWatcher;

// Notices through the desktop's notification service on the session bus
// (org.freedesktop.Notifications): the program's name, icon and desktop
// entry (the desktop file name the application was given), no expiry, and
// the actions Show and Snooze 10 Minutes besides a click on the notice,
// which is taken away once one of them was chosen.
// A service that reads markup in bodies gets the text escaped, so a card
// never turns into formatting, a link or a picture. The activation token a
// service hands over before a Show goes to the window that Show raises, so
// a compositor that gives focus only with one gives it.
class DesktopNotifications final : public Notifier
{
    Q_OBJECT
public:
    explicit DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    bool available() const override;
    void notify(quint64 key, const QString& summary, const QString& body) override;
    void withdraw(quint64 key) override;

private slots:
    void serviceGaveToken(uint id, const QString& token);
    void serviceInvokedAction(uint id, const QString& action);
    void serviceClosedNotification(uint id, uint reason);

private:
    void send(quint64 key, const QString& summary, const QString& body);
    // Takes notice id away, asking nothing back.
    void close(uint id);
    // Calls method with arguments; then runs done with the reply, or tells
    // failed(key) when the call fails.
    void call(quint64 key, const QString& method, const QVariantList& arguments,
              const std::function<void(const QDBusMessage& reply)>& done);

    QDBusConnection bus_;
    // The service's number for each notice up, and the caller's key for it.
    QHash<uint, quint64> keys_;
    // The token handed over for a notice of ours, until its action comes.
    QHash<uint, QString> tokens_;
};
