#include "reminders/RemindMeDialog.h"

#include <QAccessible>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace
{

// 2026-12-16T08:00:00Z
constexpr DueTime December16{std::chrono::seconds(1797408000)};

QDateTime TomorrowAtNine()
{
    return QDateTime(QDate::currentDate().addDays(1), QTime(9, 0));
}

DueTime DueTimeOf(const QDateTime& time)
{
    return DueTime(std::chrono::seconds(time.toSecsSinceEpoch()));
}

QPushButton* ButtonOf(const RemindMeDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

} // namespace

class TestRemindMeDialog final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void offersAFieldNamedWhenWithOkAndCancel()
    {
        RemindMeDialog dialog(std::nullopt);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Remind Me"));
        QDateTimeEdit* field = dialog.whenField();
        QVERIFY(field->calendarPopup());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(field);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("When"));
        QVERIFY(ButtonOf(dialog, QDialogButtonBox::Ok));
        QVERIFY(ButtonOf(dialog, QDialogButtonBox::Cancel));
        QCOMPARE(dialog.removeButton(), nullptr);
    }

    void startsAtTheReminderOrTomorrowMorning_data()
    {
        QTest::addColumn<bool>("hasReminder");
        QTest::addColumn<QDateTime>("shown");

        QTest::newRow("no reminder: tomorrow at 09:00") << false << TomorrowAtNine();
        QTest::newRow("the card's reminder, in local time")
            << true << QDateTime::fromSecsSinceEpoch(December16.time_since_epoch().count());
    }

    void startsAtTheReminderOrTomorrowMorning()
    {
        QFETCH(bool, hasReminder);
        QFETCH(QDateTime, shown);

        RemindMeDialog dialog(hasReminder ? std::optional<DueTime>(December16) : std::nullopt);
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

        QTest::newRow("Enter in the field")
            << false << QStringLiteral("Enter") << int(QDialog::Accepted);
        QTest::newRow("Return in the field")
            << false << QStringLiteral("Return") << int(QDialog::Accepted);
        QTest::newRow("OK") << false << QStringLiteral("OK") << int(QDialog::Accepted);
        QTest::newRow("Escape") << true << QStringLiteral("Escape") << int(QDialog::Rejected);
        QTest::newRow("Cancel") << true << QStringLiteral("Cancel") << int(QDialog::Rejected);
        QTest::newRow("Remove Reminder")
            << true << QStringLiteral("Remove") << RemindMeDialog::Removed;
    }

    void endsAsAsked()
    {
        QFETCH(bool, hasReminder);
        QFETCH(QString, how);
        QFETCH(int, result);

        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        RemindMeDialog dialog(hasReminder ? std::optional<DueTime>(December16) : std::nullopt);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QDateTimeEdit* field = dialog.whenField();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));

        // The user moves the hour on by two, as a person does in the field.
        const QDateTime before = field->dateTime();
        field->setCurrentSection(QDateTimeEdit::HourSection);
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->dateTime(), before.addSecs(2 * 3600));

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

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.front().front().toInt(), result);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.when(), DueTimeOf(before.addSecs(2 * 3600)));
    }
};

QTEST_MAIN(TestRemindMeDialog)
#include "tst_remindmedialog.moc"
