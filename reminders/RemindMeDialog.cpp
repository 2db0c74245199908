#include "reminders/RemindMeDialog.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

constexpr int UsualHour = 9;
// Any time zone keeps the last day in a year the reminder file can hold.
constexpr int LastYear = 9999;

QDateTime ShownTime(DueTime due)
{
    return QDateTime::fromSecsSinceEpoch(due.time_since_epoch().count());
}

QDateTime TomorrowMorning()
{
    return QDateTime(QDate::currentDate().addDays(1), QTime(UsualHour, 0));
}

} // namespace

RemindMeDialog::RemindMeDialog(const std::optional<DueTime>& reminder, QWidget* parent)
    : QDialog(parent), when_(new QDateTimeEdit(this))
{
    setWindowTitle(QStringLiteral("Remind Me"));
    when_->setAccessibleName(QStringLiteral("When"));
    when_->setCalendarPopup(true);
    when_->setMaximumDate(QDate(LastYear, 12, 30));
    // The user's own way of writing a date and a time.
    when_->setDisplayFormat(locale().dateTimeFormat(QLocale::ShortFormat));
    when_->setDateTime(reminder ? ShownTime(*reminder) : TomorrowMorning());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (reminder) {
        remove_ = buttons->addButton(QStringLiteral("Remove Reminder"),
                                     QDialogButtonBox::DestructiveRole);
        connect(remove_, &QPushButton::clicked, this, [this] { done(Removed); });
    }
    // Enter in the field accepts.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(when_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

DueTime RemindMeDialog::when() const
{
    return DueTime(std::chrono::seconds(when_->dateTime().toSecsSinceEpoch()));
}
