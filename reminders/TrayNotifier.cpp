#include "reminders/TrayNotifier.h"

#include "platform/shell/TTrayIcon.h"

#include <utility>

void TrayNotifier::useIcon(TTrayIcon& icon)
{
    icon_ = &icon;
    connect(icon_, &TTrayIcon::OnMessageClick, this, [this] {
        if (const std::optional<quint64> clicked = std::exchange(shown_, std::nullopt))
            emit actionInvoked(*clicked, NoticeAction::Show);
    });
    emit becameAvailable();
}

bool TrayNotifier::available() const
{
    return icon_ != nullptr && icon_->canShowMessages();
}

void TrayNotifier::notify(quint64 key, const QString& summary, const QString& body)
{
    if (const std::optional<quint64> replaced = std::exchange(shown_, key))
        emit closed(*replaced);
    icon_->showMessage(summary, body);
}
