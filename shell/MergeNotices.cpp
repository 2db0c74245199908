/*
 * Words the outcome of a conflict copy and passes it to announce, which tries the desktop's
 * notifier first and the tray's second. The first one available shows the notice; when neither is,
 * nothing is shown or kept for later.
 */
#include "shell/MergeNotices.h"

#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "reminders/Notifier.h"

#include <QFile>

MergeNotices::MergeNotices(Notifier& desktop, Notifier& tray, QObject* parent)
    : QObject(parent), desktop_(desktop), tray_(tray)
{
}

void MergeNotices::merged(std::size_t added, std::size_t changed, std::size_t removed,
                          std::size_t reminders)
{
    const QString someReminders = reminders == 1 ? QStringLiteral("1 reminder")
                                                 : QStringLiteral("%1 reminders").arg(reminders);
    // A merge of reminders alone says nothing of cards.
    if (reminders > 0 && added + changed + removed == 0) {
        announce(QStringLiteral("Merged reminders from another computer: %1").arg(someReminders),
                 QString());
        return;
    }
    // With 2, 0, 1 and 3 reminders this ends as "2 added, 0 changed, 1 removed and 3 reminders";
    // with no reminders the last part is left out.
    QString summary =
        QStringLiteral("Merged cards from another computer: %1 added, %2 changed, %3 removed")
            .arg(added)
            .arg(changed)
            .arg(removed);
    if (reminders > 0)
        summary += QStringLiteral(" and ") + someReminders;
    announce(summary, QString());
}

void MergeNotices::copyLeft(const std::string& copyPath, int code)
{
    const QString name = QFile::decodeName(QByteArray::fromStdString(NameOf(copyPath)));
    // Code 0 means that no read or write failed and the content was the reason; another code is
    // put into words by InOutError.
    const QString why = code == 0 ? QStringLiteral("it is not a card or reminder file")
                                  : QString::fromStdString(InOutError::messageFor(code));
    announce(QStringLiteral("A conflict copy was left as it is"),
             QStringLiteral("%1: %2").arg(name, why));
}

void MergeNotices::announce(const QString& summary, const QString& body)
{
    for (Notifier* notifier : {&desktop_, &tray_}) {
        if (notifier->available()) {
            // The key moves on with each notice shown, so no two share one.
            notifier->notify(nextKey_++, summary, body);
            return;
        }
    }
}
