/*
 * Drives the reminder dialog the way a user would and checks what it shows, how it ends and which
 * time or schedule it hands back. Each test builds its own dialog, reads or edits it through its
 * field accessors, then compares when() or schedule() with a value worked out separately. Expected
 * values depend on two process-wide settings, the TZ variable and the default QLocale, so both
 * must be set before a dialog is built, and they are put back after each test. The last-time test
 * also passes the schedule through a reminder file in a temporary folder.
 */
#include "reminders/RemindMeDialog.h"
#include "store/ReminderFile.h"

#include <QAccessible>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace
{

// 2026-12-16T08:00:00Z
constexpr DueTime December16{std::chrono::seconds(1797408000)};

// A QDateTime built from a date and a time is in local time, so this means nine o'clock in
// whatever zone SetTimeZone chose last.
QDateTime TomorrowAtNine()
{
    return QDateTime(QDate::currentDate().addDays(1), QTime(9, 0));
}

// Goes through seconds since the epoch, which are independent of the zone: 09:00 on 16 December
// 2026 in Berlin becomes 1797408000, the same instant as December16.
DueTime DueTimeOf(const QDateTime& time)
{
    return DueTime(std::chrono::seconds(time.toSecsSinceEpoch()));
}

// A widget without an accessible interface gives an empty name, so the comparison in the test
// fails instead of dereferencing null.
QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
    return read ? read->text(QAccessible::Name) : QString();
}

// Changing the variable is not enough by itself: tzset makes the C library read it again, so that
// later local time conversions use the new zone.
void SetTimeZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

// The result is null when the box lacks that standard button, which is what the first test's
// QVERIFY calls rely on.
QPushButton* ButtonOf(const RemindMeDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// Takes a null focus too, since qobject_cast passes null through. The ampersand that marks a
// shortcut key is removed from a copy of the text, so "&OK" matches "OK" and the button keeps its
// caption.
bool IsButton(const QWidget* focus, const QString& caption)
{
    const auto* button = qobject_cast<const QPushButton*>(focus);
    return button && button->text().remove('&') == caption;
}

} // namespace

// QtTest runs the private slots in order and pairs each test with the slot of the same name ending
// in _data, running it once per row. A column name there must match the QFETCH variable exactly,
// and so must its type.
class TestRemindMeDialog final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first test and its rows, which already contain local times. Berlin is an
    // hour ahead of UTC in December, so December16 reads as 09:00 there.
    void initTestCase() { SetTimeZone("Europe/Berlin"); }
    void cleanup()
    {
        // Cleanup follows each row, even a failed one, so a locale or zone chosen by one test
        // can't leak into the next.
        QLocale::setDefault(QLocale::c());
        SetTimeZone("Europe/Berlin");
    }

    void offersAFieldNamedWhenWithOkAndCancel()
    {
        RemindMeDialog dialog(std::nullopt);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Remind Me"));
        QDateTimeEdit* field = dialog.whenField();
        QVERIFY(field->calendarPopup());
        QCOMPARE(AccessibleName(field), QStringLiteral("When"));
        QVERIFY(ButtonOf(dialog, QDialogButtonBox::Ok));
        QVERIFY(ButtonOf(dialog, QDialogButtonBox::Cancel));
        QCOMPARE(dialog.removeButton(), nullptr);
    }

    void startsAtTheReminderOrTomorrowMorning_data()
    {
        QTest::addColumn<bool>("hasReminder");
        QTest::addColumn<QDateTime>("shown");

        QTest::newRow("no reminder: tomorrow at 09:00") << false << TomorrowAtNine();
        // fromSecsSinceEpoch gives local time, so the row expects the field to show 09:00, not the
        // 08:00 of UTC.
        QTest::newRow("the card's reminder, in local time")
            << true << QDateTime::fromSecsSinceEpoch(December16.time_since_epoch().count());
    }

    void startsAtTheReminderOrTomorrowMorning()
    {
        QFETCH(bool, hasReminder);
        QFETCH(QDateTime, shown);

        RemindMeDialog dialog(hasReminder ? std::optional<Schedule>(Once(December16))
                                          : std::nullopt);
        QCOMPARE(dialog.whenField()->dateTime(), shown);
        QCOMPARE(dialog.when(), DueTimeOf(shown));
        QCOMPARE(dialog.removeButton() != nullptr, hasReminder);
    }

    void writesTheTimeInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::newRow("British") << QStringLiteral("en_GB");
        QTest::newRow("German") << QStringLiteral("de_DE");
        QTest::newRow("American") << QStringLiteral("en_US");
        QTest::newRow("Japanese") << QStringLiteral("ja_JP");
    }

    void writesTheTimeInTheUsersLocale()
    {
        QFETCH(QString, localeName);
        // A widget takes up the default locale when it is constructed, so this has to come before
        // the dialog.
        QLocale::setDefault(QLocale(localeName));
        RemindMeDialog dialog(std::nullopt);
        QCOMPARE(dialog.whenField()->text(),
                 QLocale(localeName).toString(TomorrowAtNine(), QLocale::ShortFormat));
    }

    // How each way out ends the dialog, and the time it hands back.
    void endsAsAsked_data()
    {
        QTest::addColumn<bool>("hasReminder");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");

        // The casts are needed because QtTest checks a row's values against the column types, and
        // Accepted and Rejected are enum values, not int.
        QTest::newRow("Enter in the field")
            << false << QStringLiteral("Enter") << int(QDialog::Accepted);
        QTest::newRow("Return in the field")
            << false << QStringLiteral("Return") << int(QDialog::Accepted);
        QTest::newRow("OK") << false << QStringLiteral("OK") << int(QDialog::Accepted);
        QTest::newRow("Escape") << true << QStringLiteral("Escape") << int(QDialog::Rejected);
        QTest::newRow("Cancel") << true << QStringLiteral("Cancel") << int(QDialog::Rejected);
        // This row needs a reminder, as the dialog has no remove button without one.
        QTest::newRow("Remove Reminder")
            << true << QStringLiteral("Remove") << RemindMeDialog::Removed;
    }

    void endsAsAsked()
    {
        QFETCH(bool, hasReminder);
        QFETCH(QString, how);
        QFETCH(int, result);

        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        RemindMeDialog dialog(hasReminder ? std::optional<Schedule>(Once(December16))
                                          : std::nullopt);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        // Key focus exists only in an active window. Without this wait focusWidget() could still
        // be null below.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QDateTimeEdit* field = dialog.whenField();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));

        // The user moves the hour on by two, as a person does in the field.
        const QDateTime before = field->dateTime();
        // The arrow keys step the current section, so the hour is selected first. From 09:00 two
        // steps give 11:00, which is 7200 seconds later.
        field->setCurrentSection(QDateTimeEdit::HourSection);
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->dateTime(), before.addSecs(2 * 3600));

        // Keys go to the field, not to the dialog, to show that they end the dialog from where the
        // user is typing. The last branch takes any other word, so a new way out needs its own
        // branch above it.
        if (how == QStringLiteral("Enter"))
            QTest::keyClick(field, Qt::Key_Enter);
        else if (how == QStringLiteral("Return"))
            QTest::keyClick(field, Qt::Key_Return);
        else if (how == QStringLiteral("Escape"))
            QTest::keyClick(field, Qt::Key_Escape);
        else if (how == QStringLiteral("OK"))
            QTest::mouseClick(ButtonOf(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        else if (how == QStringLiteral("Cancel"))
            QTest::mouseClick(ButtonOf(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        else
            QTest::mouseClick(dialog.removeButton(), Qt::LeftButton);

        // Exactly one signal: a key handled by both the field and a button would show up here as a
        // second one.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.front().front().toInt(), result);
        QVERIFY(!dialog.isVisible());
        // The edited time is expected after Escape, Cancel and Remove as well. A caller therefore
        // has to look at the result before using when().
        QCOMPARE(dialog.when(), DueTimeOf(before.addSecs(2 * 3600)));
    }

    void repeatIsAChoiceNamedForScreenReaders()
    {
        RemindMeDialog dialog(std::nullopt);
        QComboBox* repeat = dialog.repeatField();
        // A combo box is named by the label that tells what it is.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(repeat);
        QVERIFY(read);
        const auto labels = read->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->text(QAccessible::Name), QStringLiteral("Repeat"));
        QStringList choices;
        for (int i = 0; i < repeat->count(); ++i)
            choices << repeat->itemText(i);
        // The order matters beyond the wording: theLatestTimeIsOneTheFileTakes uses a Repeat value
        // as an index into this list.
        QCOMPARE(choices,
                 QStringList({"Never", "Every day", "Every week", "Every month", "Every year"}));
        QCOMPARE(repeat->currentText(), QStringLiteral("Never"));
        QCOMPARE(dialog.schedule(), Once(dialog.when()));
    }

    // The user picks a repeat with the keyboard; the rule starts at the time in the field.
    void aRepeatChosenStartsAtTheTimeInTheField()
    {
        RemindMeDialog dialog(std::optional<Schedule>(Once(December16)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.repeatField()->setFocus();
        // Starting from "Never" at index 0, four steps down reach "Every year" at index 4.
        for (int step = 0; step < 4; ++step)
            QTest::keyClick(dialog.repeatField(), Qt::Key_Down);
        QCOMPARE(dialog.repeatField()->currentText(), QStringLiteral("Every year"));
        const Schedule chosen = dialog.schedule();
        QCOMPARE(chosen.repeat, Repeat::Yearly);
        QCOMPARE(chosen.due, December16);
        // The start is kept as local clock time, so 08:00 UTC appears as 9 o'clock. The extra
        // parentheses stop the macro from splitting its arguments at the commas inside the braces.
        QCOMPARE(chosen.start, (LocalTime{2026, 12, 16, 9, 0, 0}));
    }

    // Shown on the 30th of November, a monthly reminder on the 31st keeps
    // its day when the user changes nothing, and takes the new one when they do.
    void aRepeatingReminderKeepsItsRuleUnlessChanged()
    {
        // The due time and the start of the rule differ on purpose: the field shows 16 December,
        // while the rule began on 31 October.
        const Schedule monthly{December16, Repeat::Monthly, LocalTime{2026, 10, 31, 9, 0, 0}};
        RemindMeDialog dialog(monthly);
        QCOMPARE(dialog.repeatField()->currentText(), QStringLiteral("Every month"));
        // A schedule rebuilt from the field would start on 16 December and fail here, so an
        // untouched dialog must hand back the original start.
        QCOMPARE(dialog.schedule(), monthly);
        dialog.whenField()->setDateTime(dialog.whenField()->dateTime().addDays(1));
        // One day past the 16 December shown in the field, not one day past the old start in
        // October.
        QCOMPARE(dialog.schedule().start, (LocalTime{2026, 12, 17, 9, 0, 0}));
    }

    // Far west and far east of UTC, the latest time the field takes is one
    // the reminder file takes too, repeating or not.
    void theLatestTimeIsOneTheFileTakes_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("repeat");
        // Zone names under Etc have their sign reversed: GMT+12 lies twelve hours behind UTC. A
        // local 23:59 there is 11:59 UTC on the next day, so the latest time can pass into a later
        // UTC date.
        QTest::newRow("twelve hours west") << QByteArray("Etc/GMT+12") << int(Repeat::Never);
        QTest::newRow("twelve hours west, every year")
            << QByteArray("Etc/GMT+12") << int(Repeat::Yearly);
        QTest::newRow("fourteen hours east")
            << QByteArray("Pacific/Kiritimati") << int(Repeat::Never);
    }

    void theLatestTimeIsOneTheFileTakes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, repeat);
        // Must precede the dialog, so that its field and limits are set up in the zone under test.
        SetTimeZone(zone.constData());
        RemindMeDialog dialog(std::nullopt);
        dialog.whenField()->setDateTime(dialog.whenField()->maximumDateTime());
        dialog.repeatField()->setCurrentIndex(repeat);

        // Declared before the file object so that it is destroyed after it; the folder and its
        // contents are deleted at the end of the row.
        QTemporaryDir folder;
        ReminderFile file(folder.filePath(QStringLiteral("cards.txt")).toStdString());
        file.set("[A] 1", dialog.schedule());
        QCOMPARE(file.of("[A] 1"), std::optional<Schedule>(dialog.schedule()));
    }

    // Tab goes through the field's parts and on, past Repeat, to each
    // button, the arrows change a part, Enter presses what has the focus.
    void worksByKeysAlone_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");

        QTest::newRow("OK") << QStringLiteral("OK") << int(QDialog::Accepted);
        QTest::newRow("Cancel") << QStringLiteral("Cancel") << int(QDialog::Rejected);
        QTest::newRow("Remove Reminder")
            << QStringLiteral("Remove Reminder") << RemindMeDialog::Removed;
    }

    void worksByKeysAlone()
    {
        QFETCH(QString, button);
        QFETCH(int, result);

        // The order of the field's sections follows the locale, and the count of Tab presses below
        // depends on it.
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        RemindMeDialog dialog(Once(December16));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QDateTimeEdit* field = dialog.whenField();
        const QDateTime before = field->dateTime();

        // en_GB writes day, month, year, hour and minute.
        QCOMPARE(field->currentSection(), QDateTimeEdit::DaySection);
        // Three Tabs lead from day through month and year to hour.
        for (int part = 0; part < 3; ++part)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(field->currentSection(), QDateTimeEdit::HourSection);
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->dateTime(), before.addSecs(3600));

        // Tab goes round in a circle, so the limit of eight ends the search if the button can't be
        // reached, and the check after the loop then fails with its caption.
        for (int step = 0; step < 8 && !IsButton(QApplication::focusWidget(), button); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(IsButton(QApplication::focusWidget(), button), qPrintable(button));
        // The Cancel and Remove Reminder rows show that Return presses the focused button: if it
        // pressed OK instead, the result would be Accepted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.front().front().toInt(), result);
        QCOMPARE(dialog.when(), DueTimeOf(before.addSecs(3600)));
    }
};

// Widgets need a QApplication, which this macro creates. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRemindMeDialog)
#include "tst_remindmedialog.moc"
