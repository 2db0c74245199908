/*
 * Lines notices up behind the tray icon's single message. shown_ marks the icon as taken: notify()
 * then queues in waiting_, and a click frees it, puts up the oldest one waiting and reports Show
 * for the message clicked. show() uses icon_ unchecked, so useIcon() must come before the first
 * notify().
 */
#include "reminders/TrayNotifier.h"

#include "platform/shell/TTrayIcon.h"

#include <algorithm>
#include <utility>

void TrayNotifier::useIcon(TTrayIcon& icon)
{
    icon_ = &icon;
    connect(icon_, &TTrayIcon::OnMessageClick, this, &TrayNotifier::clicked);
    emit becameAvailable();
}

bool TrayNotifier::available() const
{
    return icon_ != nullptr && icon_->canShowMessages();
}

void TrayNotifier::notify(quint64 key, const QString& summary, const QString& body)
{
    if (shown_)
        waiting_.push_back({key, summary, body});
    else
        show({key, summary, body});
}

void TrayNotifier::withdraw(quint64 key)
{
    const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                      [key](const Message& message) { return message.key == key; });
    if (waiting != waiting_.end())
        waiting_.erase(waiting);
    else if (shown_ == key)
        shown_.reset();
}

void TrayNotifier::show(const Message& message)
{
    shown_ = message.key;
    icon_->showMessage(message.summary, message.body);
}

void TrayNotifier::showNext()
{
    if (waiting_.empty())
        return;
    // show() gets a reference into waiting_, so the entry is dropped only after it returns.
    show(waiting_.front());
    waiting_.pop_front();
}

void TrayNotifier::clicked()
{
    const std::optional<quint64> answered = std::exchange(shown_, std::nullopt);
    // The next one goes up first, so one that the answer makes due waits its turn.
    showNext();
    if (answered)
        emit actionInvoked(*answered, NoticeAction::Show);
}
