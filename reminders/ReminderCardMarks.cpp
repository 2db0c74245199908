/*
 * Puts a card's reminder into words, asking the ReminderService anew on each call. Nothing is kept
 * here, so passing on the service's changed() is enough to have the words fetched again. The
 * service is held by reference and must live as long as marks are asked for.
 */
#include "reminders/ReminderCardMarks.h"

#include "reminders/ReminderService.h"

#include <QDateTime>

namespace
{

// Each phrase brings its own comma, so Never adds nothing after the time.
QString RepeatWords(Repeat repeat)
{
    switch (repeat) {
    case Repeat::Daily:
        return QStringLiteral(", every day");
    case Repeat::Weekly:
        return QStringLiteral(", every week");
    case Repeat::Monthly:
        return QStringLiteral(", every month");
    case Repeat::Yearly:
        return QStringLiteral(", every year");
    case Repeat::Never:
        break;
    }
    return {};
}

} // namespace

ReminderCardMarks::ReminderCardMarks(const ReminderService& reminders, QObject* parent)
    : CardMarks(parent), reminders_(reminders)
{
    connect(&reminders_, &ReminderService::changed, this, &CardMarks::changed);
}

// A card without a reminder gives a null string.
QString ReminderCardMarks::reminderOf(std::string_view header) const
{
    const std::optional<Schedule> when = reminders_.reminderOf(header);
    return when ? describe(*when, QLocale()) : QString();
}

QString ReminderCardMarks::describe(const Schedule& when, const QLocale& locale)
{
    const QDateTime time = QDateTime::fromSecsSinceEpoch(when.due.time_since_epoch().count());
    // The weekday and the month by name, so no reader mistakes 12/11 for 11/12.
    return QStringLiteral("Reminder: %1 %2%3")
        .arg(locale.toString(time.date(), QStringLiteral("ddd d MMM yyyy")),
             locale.toString(time.time(), QLocale::ShortFormat), RepeatWords(when.repeat));
}
