#include "reminders/TrayNotifier.h"

#include "platform/shell/TTrayIcon.h"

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

void TrayNotifier::show(const Message& message)
{
    shown_ = message.key;
    icon_->showMessage(message.summary, message.body);
}

void TrayNotifier::clicked()
{
    const std::optional<quint64> answered = std::exchange(shown_, std::nullopt);
    if (!answered)
        return;
    // The next one goes up first, so one that the answer makes due waits its turn.
    if (!waiting_.empty()) {
        show(waiting_.front());
        waiting_.pop_front();
    }
    emit actionInvoked(*answered, NoticeAction::Show);
}
