/*
 * Takes each reminder from the file through a notice to its end. check() is the hub: after a read,
 * a change or a wake-up it tells what is due and sets the clock for the earliest time still ahead.
 * notices_ ties a notice's key to its reminder and keeps that reminder from being told twice;
 * takeNotice() removes the entry, so the first answer to a key counts and later ones find nothing.
 * Reminders are set and removed inside changeFile(), which also informs the watcher and the
 * listeners.
 */
#include "reminders/ReminderService.h"

#include "platform/io/InOutError.h"
#include "platform/watch/FileWatcher.h"
#include "reminders/Notifier.h"
#include "reminders/WallClock.h"
#include "window/ShownText.h"

#include <QStringList>

#include <algorithm>

namespace
{

constexpr std::chrono::minutes SnoozeTime{10};
// As many of the card's lines as a notice shows.
constexpr std::size_t LinesTold = 3;

QString ShownBody(const std::vector<std::string>& lines)
{
    QStringList shown;
    for (std::size_t i = 0; i < lines.size() && i < LinesTold; ++i)
        shown << ShownText(lines[i]);
    return shown.join(QLatin1Char('\n'));
}

} // namespace

ReminderService::ReminderService(const std::string& cardFile, WallClock& clock, Notifier& desktop,
                                 Notifier& tray, BodyReader readBody, QObject* parent)
    : QObject(parent), file_(cardFile), clock_(clock), desktop_(desktop), tray_(tray),
      readBody_(std::move(readBody)), watcher_(new FileWatcher(file_.fileName(), this))
{
    connect(&clock_, &WallClock::woke, this, &ReminderService::check);
    connect(watcher_, &FileWatcher::changedElsewhere, this, &ReminderService::followFile);
    // Both notifiers share these slots, since their keys come from one counter and never clash.
    // Where it matters which of them spoke, the lambda brings it along.
    for (Notifier* notifier : {&desktop_, &tray_}) {
        connect(notifier, &Notifier::actionInvoked, this, &ReminderService::acted);
        connect(notifier, &Notifier::closed, this, &ReminderService::closed);
        connect(notifier, &Notifier::failed, this,
                [this, notifier](quint64 key) { notTold(key, *notifier); });
        // What fell due while nothing could tell it is told now.
        connect(notifier, &Notifier::becameAvailable, this,
                [this, notifier] { notifierArrived(*notifier); });
    }
}

ReminderService::~ReminderService() = default;

void ReminderService::start()
{
    followFile();
}

// A failed read is reported but stops nothing: listeners and check() go on with what file_ then
// holds.
void ReminderService::followFile()
{
    try {
        file_.read();
    } catch (const InOutError& error) {
        emit failed(error);
    }
    emit changed();
    check();
}

// An InOutError ends here as failed(), so callers carry on with check() either way. Both paths
// call ownChange(), as work that throws may have got part of the way.
void ReminderService::changeFile(const std::function<void()>& work)
{
    try {
        work();
    } catch (const InOutError& error) {
        watcher_->ownChange();
        emit changed();
        emit failed(error);
        return;
    }
    watcher_->ownChange();
    emit changed();
}

std::optional<Schedule> ReminderService::reminderOf(std::string_view header) const
{
    return file_.of(header);
}

// The check() afterwards tells a time already past at once, and otherwise moves the wake-up if
// this one is now the earliest.
void ReminderService::setReminder(const std::string& header, const Schedule& when)
{
    changeFile([&] { file_.set(header, when); });
    check();
}

void ReminderService::removeReminder(const std::string& header)
{
    changeFile([&] { file_.remove(header); });
    check();
}

DeletedCardKeeper::GiveBack ReminderService::cardsDeleted(const std::string& header)
{
    std::optional<Schedule> had;
    changeFile([&] { had = file_.remove(header); });
    check();
    if (!had)
        return {};
    // Goes through setReminder(), so a reminder that fell due while its card was deleted is told
    // as soon as it is back. The function holds this and may be called only while the service
    // lives.
    return [this, header, when = *had] { setReminder(header, when); };
}

// Both the schedule and the header must match: a reminder set anew is told in its own right, even
// while a notice for the card's old one is up.
bool ReminderService::beingTold(const Schedule& when, std::string_view header) const
{
    return std::any_of(notices_.begin(), notices_.end(), [&](const auto& notice) {
        return notice.second.reminder.when == when && notice.second.reminder.header == header;
    });
}

// At 09:00, with reminders for 08:30, 08:00, 10:00 and 11:00, this tells 08:00, then 08:30, and
// asks to be woken at 10:00.
void ReminderService::check()
{
    const DueTime now = clock_.now();
    std::vector<Reminder> due;
    std::optional<DueTime> next;
    file_.forEach([&](const Schedule& when, std::string_view header) {
        if (beingTold(when, header))
            return;
        if (when.due <= now)
            due.push_back({when, std::string(header)});
        else if (!next || when.due < *next)
            next = when.due;
    });
    std::stable_sort(due.begin(), due.end(),
                     [](const Reminder& a, const Reminder& b) { return a.when.due < b.when.due; });
    for (const Reminder& reminder : due)
        tell(reminder);
    // With nothing ahead, next is empty and any earlier wake-up is dropped. A due reminder that
    // could not be told sets no wake-up; it waits for a notifier to arrive or another check().
    clock_.wakeAt(next);
}

void ReminderService::tell(const Reminder& reminder, const Notifier* failedBefore)
{
    Notifier* notifier = nullptr;
    for (Notifier* candidate : {&desktop_, &tray_}) {
        if (candidate != failedBefore && candidate->available()) {
            notifier = candidate;
            break;
        }
    }
    // Nothing to tell with: the reminder stays due, for the next look.
    if (notifier == nullptr)
        return;
    std::vector<std::string> body;
    try {
        body = readBody_(reminder.header);
    } catch (const InOutError& error) {
        // The card's header alone still reminds.
        emit failed(error);
    }
    const quint64 key = nextKey_++;
    // Entered before notify(), so an answer or a failure that comes from within that call already
    // finds its key.
    notices_[key] = {reminder, notifier};
    notifier->notify(key, ShownText(reminder.header), ShownBody(body));
}

std::optional<Reminder> ReminderService::takeNotice(quint64 key)
{
    const auto found = notices_.find(key);
    if (found == notices_.end())
        return std::nullopt;
    Reminder reminder = std::move(found->second.reminder);
    notices_.erase(found);
    return reminder;
}

// What fell due while nothing could tell it is told now. The desktop's
// notifications coming after the tray take over the tray's notices: on a
// D-Bus tray host its messages are notices of that very service, and went
// nowhere before it came.
void ReminderService::notifierArrived(Notifier& arrived)
{
    if (&arrived == &desktop_) {
        std::vector<Reminder> fromTray;
        // The reminders are gathered first and told afterwards, because tell() adds to the very
        // map this loop walks.
        for (auto notice = notices_.begin(); notice != notices_.end();) {
            if (notice->second.by != &tray_) {
                ++notice;
                continue;
            }
            tray_.withdraw(notice->first);
            fromTray.push_back(std::move(notice->second.reminder));
            notice = notices_.erase(notice);
        }
        for (const Reminder& reminder : fromTray)
            tell(reminder);
    }
    check();
}

void ReminderService::acted(quint64 key, const QString& action)
{
    const std::optional<Reminder> reminder = takeNotice(key);
    if (!reminder)
        return;
    if (action == NoticeAction::Snooze) {
        Schedule snoozed = reminder->when;
        // Only the due time changes; the repeat rule stays. A daily 09:00 reminder snoozed at
        // 08:55 the next morning would come at 09:05, so the rule's own 09:00 is taken instead.
        snoozed.due = clock_.now() + SnoozeTime;
        // The rule's next time still comes at its own time.
        if (const std::optional<DueTime> next = NextOccurrence(reminder->when, clock_.now()))
            snoozed.due = std::min(snoozed.due, *next);
        setReminder(reminder->header, snoozed);
        return;
    }
    if (action == NoticeAction::Show || action == NoticeAction::Default)
        emit showCard(reminder->header);
    finish(*reminder);
}

// A close that follows an action finds its key already taken and changes nothing.
void ReminderService::closed(quint64 key)
{
    if (const std::optional<Reminder> reminder = takeNotice(key))
        finish(*reminder);
}

// A notice the desktop could not put up goes to the tray.
void ReminderService::notTold(quint64 key, const Notifier& notifier)
{
    if (const std::optional<Reminder> reminder = takeNotice(key))
        tell(*reminder, &notifier);
}

void ReminderService::finish(const Reminder& reminder)
{
    changeFile([&] {
        file_.read();
        // Set anew meanwhile, by the user or another program: a new reminder.
        if (file_.of(reminder.header) != reminder.when)
            return;
        // Times missed meanwhile are told by this one notice.
        const DueTime after = std::max(reminder.when.due, clock_.now());
        // A daily 09:00 reminder due on Monday and answered on Wednesday at 10:00 moves to
        // Thursday 09:00. If the clock was set back before Monday, the due time itself is the
        // bound, so the same time does not come again.
        if (const std::optional<DueTime> next = NextOccurrence(reminder.when, after)) {
            Schedule movedOn = reminder.when;
            movedOn.due = *next;
            file_.set(reminder.header, movedOn);
        } else {
            file_.remove(reminder.header);
        }
    });
    check();
}
