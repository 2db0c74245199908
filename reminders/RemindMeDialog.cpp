/*
 * Fills a small form from a card's reminder, or from tomorrow morning, and turns its fields back
 * into a Schedule. The constructor keeps a copy of the reminder it was given, and schedule()
 * compares the fields with that copy to tell an untouched form from a changed one. The buttons end
 * exec() with Accepted, Rejected or Removed, and a time is chosen only with the first.
 */
#include "reminders/RemindMeDialog.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

constexpr int UsualHour = 9;
// Any time zone keeps the last day in a year the reminder file can hold.
constexpr int LastYear = 9999;

// Seconds since the epoch come out as local time, which is also how when() reads the field back.
QDateTime ShownTime(DueTime due)
{
    return QDateTime::fromSecsSinceEpoch(due.time_since_epoch().count());
}

QDateTime TomorrowMorning()
{
    return QDateTime(QDate::currentDate().addDays(1), QTime(UsualHour, 0));
}

struct RepeatChoice {
    Repeat repeat;
    const char* caption;
};
constexpr RepeatChoice RepeatChoices[] = {{Repeat::Never, "Never"},
                                          {Repeat::Daily, "Every day"},
                                          {Repeat::Weekly, "Every week"},
                                          {Repeat::Monthly, "Every month"},
                                          {Repeat::Yearly, "Every year"}};

} // namespace

RemindMeDialog::RemindMeDialog(const std::optional<Schedule>& reminder, QWidget* parent)
    : QDialog(parent), reminder_(reminder), when_(new QDateTimeEdit(this)),
      repeat_(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Remind Me"));
    when_->setAccessibleName(QStringLiteral("When"));
    when_->setCalendarPopup(true);
    // The 30th, not the 31st: 20:00 on 31 December five hours behind UTC is already 01:00 in year
    // 10000 there.
    when_->setMaximumDate(QDate(LastYear, 12, 30));
    // The user's own way of writing a date and a time.
    when_->setDisplayFormat(locale().dateTimeFormat(QLocale::ShortFormat));
    when_->setDateTime(reminder ? ShownTime(reminder->due) : TomorrowMorning());

    // WORKAROUND: on Linux, Qt reads a combo box's current entry out as its
    // name; screen readers find the name through the label it is the buddy of.
    auto* repeatLabel = new QLabel(QStringLiteral("Repeat"), this);
    repeatLabel->setBuddy(repeat_);
    repeat_->setAccessibleName(repeatLabel->text());
    for (const RepeatChoice& choice : RepeatChoices) {
        // The entry carries the enum's value as its data, so schedule() depends neither on the
        // caption nor on the entry's place in the list.
        repeat_->addItem(QString::fromLatin1(choice.caption), static_cast<int>(choice.repeat));
        // The entry just added is the last one. Without a reminder the first entry, Never, stays
        // current.
        if (reminder && reminder->repeat == choice.repeat)
            repeat_->setCurrentIndex(repeat_->count() - 1);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (reminder) {
        remove_ = buttons->addButton(QStringLiteral("Remove Reminder"),
                                     QDialogButtonBox::DestructiveRole);
        // The destructive role sets off neither accepted nor rejected, so this button ends the
        // dialog itself, with a result of its own.
        connect(remove_, &QPushButton::clicked, this, [this] { done(Removed); });
    }
    // Enter in the field accepts.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(when_);
    auto* repeatRow = new QFormLayout;
    repeatRow->addRow(repeatLabel, repeat_);
    layout->addLayout(repeatRow);
    layout->addWidget(buttons);
    // Keeps the dialog at the size its layout asks for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

DueTime RemindMeDialog::when() const
{
    return DueTime(std::chrono::seconds(when_->dateTime().toSecsSinceEpoch()));
}

Schedule RemindMeDialog::schedule() const
{
    const auto repeat = static_cast<Repeat>(repeat_->currentData().toInt());
    if (reminder_ && reminder_->due == when() && reminder_->repeat == repeat)
        return *reminder_;
    // A change to either field starts a new rule from the time shown; nothing of the old reminder
    // is carried over.
    return repeat == Repeat::Never ? Once(when()) : RepeatingFrom(when(), repeat);
}
