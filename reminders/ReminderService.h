#pragma once

#include "platform/io/InOutError.h"
#include "store/ReminderFile.h"
#include "window/DeletedCardKeeper.h"

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FileWatcher;
class Notifier;
class WallClock;

// Tells each card's reminder when it falls due, while the window may well be
// hidden: through the desktop's notifications, or the tray icon's message
// where there are none. One wake-up waits for the next due time, none when
// nothing is waiting. A notice's Show shows the card and is the reminder's
// end, as is closing the notice; a repeating one moves on to its next time
// after now instead, so the times missed meanwhile are told once. Snooze
// tells it again in ten minutes, or at the rule's next time when that comes
// sooner. A reminder stays in the file until then, so one the program ends
// before is told at the next start.
class ReminderService final : public QObject, public DeletedCardKeeper
{
    Q_OBJECT
public:
    // The card's body lines as the card store reads them; throws InOutError.
    using BodyReader = std::function<std::vector<std::string>(const std::string& header)>;

    // desktop is asked first; tray tells when desktop has nothing to tell with.
    ReminderService(const std::string& cardFile, WallClock& clock, Notifier& desktop,
                    Notifier& tray, BodyReader readBody, QObject* parent = nullptr);
    ~ReminderService() override;

    // Keeps the base conflict copies of the reminder file are merged
    // against at path (ReminderBase).
    void keepBaseAt(const std::string& path) { file_.keepBaseAt(path); }
    // Reads the reminders and tells those that fell due while the program
    // was not running, oldest first.
    void start();

    std::optional<Schedule> reminderOf(std::string_view header) const;
    void setReminder(const std::string& header, const Schedule& when);
    void removeReminder(const std::string& header);

    // Deleted cards take their reminder with them, kept with the delete in
    // the card book, so the cards taken back bring it back.
    GiveBack cardsDeleted(const std::string& header) override;

signals:
    // The reminders read anew or changed: any card's may differ now.
    void changed();
    // The user asked to see this card.
    void showCard(const std::string& header);
    // Reading or writing the reminder file, or the card's body, failed.
    void failed(const InOutError& error);

private:
    // Tells what is due now and waits for the next due time.
    void check();
    // Puts up a notice where one can be put up, but not where it failed before.
    void tell(const Reminder& reminder, const Notifier* failedBefore = nullptr);
    bool beingTold(const Schedule& when, std::string_view header) const;
    // The notice's reminder, no longer being told.
    std::optional<Reminder> takeNotice(quint64 key);
    void acted(quint64 key, const QString& action);
    void closed(quint64 key);
    void notTold(quint64 key, const Notifier& notifier);
    void notifierArrived(Notifier& arrived);
    // Takes the reminder out of the file unless it was changed meanwhile.
    void finish(const Reminder& reminder);
    void followFile();
    // Runs work on the file; a failure is told by failed(). The file as it is
    // then is the program's own doing.
    void changeFile(const std::function<void()>& work);

    ReminderFile file_;
    WallClock& clock_;
    Notifier& desktop_;
    Notifier& tray_;
    BodyReader readBody_;
    FileWatcher* watcher_;
    // The reminder of each notice up, and what tells it, by the notice's key.
    struct Notice {
        Reminder reminder;
        Notifier* by;
    };
    std::map<quint64, Notice> notices_;
    quint64 nextKey_ = 1;
};
