#pragma once

#include "store/Reminder.h"
#include "window/CardMarks.h"

#include <QLocale>

class ReminderService;

// Each card's reminder in words for the card list, such as
// "Reminder: Wed 16 Dec 2026 09:00, every year", in the user's locale and
// on the wall clock where the user is; signalled anew whenever the reminders
// change.
class ReminderCardMarks final : public CardMarks
{
    Q_OBJECT
public:
    explicit ReminderCardMarks(const ReminderService& reminders, QObject* parent = nullptr);

    QString reminderOf(std::string_view header) const override;

    // The words for one reminder.
    static QString describe(const Schedule& when, const QLocale& locale);

private:
    const ReminderService& reminders_;
};
