#pragma once

#include "store/Reminder.h"

#include <QDialog>

#include <optional>

class QDateTimeEdit;
class QPushButton;

// Asks when a card is to be told: a date-and-time field in the user's locale
// with a calendar popup, OK and Cancel, and, for a card that has a reminder,
// a button that takes it away. Enter accepts.
class RemindMeDialog final : public QDialog
{
    Q_OBJECT
public:
    // What exec() returns besides Accepted (a time was chosen) and Rejected.
    static constexpr int Removed = 2;

    // Starts at the card's reminder, or tomorrow at 09:00 when it has none.
    explicit RemindMeDialog(const std::optional<DueTime>& reminder, QWidget* parent = nullptr);

    // The time in the field.
    DueTime when() const;

    QDateTimeEdit* whenField() const { return when_; }
    // Null when the card has no reminder to remove.
    QPushButton* removeButton() const { return remove_; }

private:
    QDateTimeEdit* when_;
    QPushButton* remove_ = nullptr;
};
