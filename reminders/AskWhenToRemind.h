#pragma once

#include <string>

class QWidget;
class ReminderService;

// Asks in the Remind Me dialog when the card with this header is to be told,
// and sets or takes away its reminder as the user answers.
void AskWhenToRemind(ReminderService& reminders, const std::string& header, QWidget* parent);
