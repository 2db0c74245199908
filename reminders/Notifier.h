#pragma once

#include <QObject>
#include <QString>

// Where a reminder is told: a notice with a summary, a body, and the actions
// that show the card or snooze the reminder.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether anything is there to tell.
    virtual bool available() const = 0;
    // Puts up a notice that stays until the user acts on it or closes it;
    // key is the caller's name for it in the signals.
    virtual void notify(quint64 key, const QString& summary, const QString& body) = 0;
    // Takes the notice away, as far as this way of telling can; nothing
    // comes back for it afterwards.
    virtual void withdraw(quint64 key) = 0;

signals:
    // The user chose an action of the notice: one of the names below.
    void actionInvoked(quint64 key, const QString& action);
    // The notice went without an action.
    void closed(quint64 key);
    // The notice could not be put up.
    void failed(quint64 key);
    // Something is there to tell with now that was not before.
    void becameAvailable();
};

// The actions a notice offers, by the names they come back with.
namespace NoticeAction
{
// A click on the notice itself.
inline const QString Default = QStringLiteral("default");
inline const QString Show = QStringLiteral("show");
inline const QString Snooze = QStringLiteral("snooze");
} // namespace NoticeAction
