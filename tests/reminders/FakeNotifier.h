/*
 * Takes the place of a real way to tell reminders: it records what it is asked to show or withdraw
 * and sends answers only when the test calls for them. The test names a notice by its index in the
 * order of sending, and the signals carry the key found there. Nothing is ever removed from either
 * list.
 */
#pragma once

#include "reminders/Notifier.h"

#include <QList>

// Notices kept in a list for the test to read, and acted on as it says.
class FakeNotifier final : public Notifier
{
    Q_OBJECT
public:
    struct Notice {
        quint64 key;
        QString summary;
        QString body;
    };

    bool available() const override { return available_; }
    void notify(quint64 key, const QString& summary, const QString& body) override
    {
        notices_.append({key, summary, body});
    }
    // The notice stays in notices_, so indexes keep their meaning and a test can still answer a
    // withdrawn one.
    void withdraw(quint64 key) override { withdrawn_.append(key); }

    // Only the flag changes; a test that wants the change announced emits becameAvailable itself.
    void setAvailable(bool available) { available_ = available; }
    const QList<Notice>& notices() const { return notices_; }
    // The keys of the notices taken away.
    const QList<quint64>& withdrawn() const { return withdrawn_; }
    QStringList summaries() const
    {
        QStringList summaries;
        for (const Notice& notice : notices_)
            summaries << notice.summary;
        return summaries;
    }
    void act(int notice, const QString& action) { emit actionInvoked(keyOf(notice), action); }
    void close(int notice) { emit closed(keyOf(notice)); }
    void fail(int notice) { emit failed(keyOf(notice)); }

private:
    quint64 keyOf(int notice) const { return notices_.at(notice).key; }

    bool available_ = true;
    QList<Notice> notices_;
    QList<quint64> withdrawn_;
};
