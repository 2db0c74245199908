/*
 * Opens the dialog on the card's present reminder and blocks until it closes; an answer other than
 * Accepted or Removed leaves the reminder untouched.
 */
#include "reminders/AskWhenToRemind.h"

#include "reminders/RemindMeDialog.h"
#include "reminders/ReminderService.h"

void AskWhenToRemind(ReminderService& reminders, const std::string& header, QWidget* parent)
{
    RemindMeDialog dialog(reminders.reminderOf(header), parent);
    const int answer = dialog.exec();
    if (answer == QDialog::Accepted)
        reminders.setReminder(header, dialog.schedule());
    else if (answer == RemindMeDialog::Removed)
        reminders.removeReminder(header);
}
