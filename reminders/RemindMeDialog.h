#pragma once

#include "store/Reminder.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateTimeEdit;
class QPushButton;

// Asks when a card is to be told: a date-and-time field in the user's locale
// with a calendar popup, how often it repeats, OK and Cancel, and, for a card
// that has a reminder, a button that takes it away. Enter accepts.
class RemindMeDialog final : public QDialog
{
    Q_OBJECT
public:
    // What exec() returns besides Accepted (a time was chosen) and Rejected.
    static constexpr int Removed = 2;

    // Starts at the card's reminder, or tomorrow at 09:00 never repeating
    // when it has none.
    explicit RemindMeDialog(const std::optional<Schedule>& reminder, QWidget* parent = nullptr);

    // The time in the field.
    DueTime when() const;
    // The reminder the fields give: the card's own when the user changed
    // neither, so a monthly one on the 31st shown on the 30th keeps its day.
    Schedule schedule() const;

    QDateTimeEdit* whenField() const { return when_; }
    QComboBox* repeatField() const { return repeat_; }
    // Null when the card has no reminder to remove.
    QPushButton* removeButton() const { return remove_; }

private:
    std::optional<Schedule> reminder_;
    QDateTimeEdit* when_;
    QComboBox* repeat_;
    QPushButton* remove_ = nullptr;
};
