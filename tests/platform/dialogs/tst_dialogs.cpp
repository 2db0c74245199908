/*
 * Drives the message and error boxes through their public calls and checks what the user would see
 * and which keys answer them. Each data row pairs a callable that opens a box with the key to send
 * and the text and icon to expect. A ModalBoxCatcher created before the callable runs records the
 * box and closes it, and the checks then read its record, since the box itself is closed by then.
 */
#include "platform/dialogs/ErrorBox.h"
#include "platform/dialogs/ShowMessage.h"
#include "platform/io/InOutError.h"
#include "tests/platform/dialogs/ModalBoxCatcher.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <stdexcept>

using ShowBox = std::function<void()>;
Q_DECLARE_METATYPE(ShowBox)

class TestDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Tindalor")); }

    void boxShowsItsTextAndClosesWithOneKey_data()
    {
        QTest::addColumn<ShowBox>("show");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");

        // The lambda keeps only the pointer, so text must outlive the row; the string literals
        // passed here do.
        const auto message = [](const char* text) {
            return ShowBox([text] { ShowMessage(QString::fromUtf8(text)); });
        };
        QTest::newRow("message, Enter") << message("Mib ID needed!!!") << int(Qt::Key_Return)
                                        << "Mib ID needed!!!" << int(QMessageBox::NoIcon);
        QTest::newRow("message, keypad Enter")
            << message("No data entered!!!") << int(Qt::Key_Enter) << "No data entered!!!"
            << int(QMessageBox::NoIcon);
        QTest::newRow("message, Escape") << message("No data entered!!!") << int(Qt::Key_Escape)
                                         << "No data entered!!!" << int(QMessageBox::NoIcon);
        // Under Qt::AutoText this text would be taken for rich text and lose its tags, so the row
        // relies on the box asking for plain text.
        QTest::newRow("message, markup shown as typed")
            << message("<b>[Anna]</b> &amp;") << int(Qt::Key_Return) << "<b>[Anna]</b> &amp;"
            << int(QMessageBox::NoIcon);
        QTest::newRow("file error, Enter")
            << ShowBox([] { ShowErrorBox(InOutError(5)); }) << int(Qt::Key_Return)
            << "File access denied." << int(QMessageBox::Critical);
        QTest::newRow("file error with its code, Escape")
            << ShowBox([] { ShowErrorBox(InOutError(103)); }) << int(Qt::Key_Escape)
            << "I/O error 103." << int(QMessageBox::Critical);
        // The exception's text has no full stop, but the box is expected to show one.
        QTest::newRow("any other error")
            << ShowBox([] { ShowErrorBox(std::runtime_error("Out of memory")); })
            << int(Qt::Key_Return) << "Out of memory." << int(QMessageBox::Critical);
    }

    void boxShowsItsTextAndClosesWithOneKey()
    {
        QFETCH(ShowBox, show);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, icon);

        ModalBoxCatcher catcher{Qt::Key(key)};
        show();

        // Checked first: a failed QCOMPARE leaves the function, so first() is not reached on an
        // empty list.
        QCOMPARE(catcher.boxes().size(), 1);
        const CaughtBox& box = catcher.boxes().first();
        QCOMPARE(box.caption, QStringLiteral("Tindalor"));
        QCOMPARE(box.text, text);
        QCOMPARE(box.textFormat, Qt::PlainText);
        QCOMPARE(int(box.icon), icon);
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(box.modality, Qt::ApplicationModal);
        // False when the catcher had to force the box shut, which is how a key that does nothing
        // shows up without hanging the test.
        QVERIFY(box.closedByKey);
    }

    void captionFollowsTheApplicationTitle()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Other"));
        ModalBoxCatcher catcher;
        ShowMessage(QStringLiteral("x"));
        // Put back before the checks: a failing one returns at once and would leave the other name
        // to later tests.
        QCoreApplication::setApplicationName(QStringLiteral("Tindalor"));

        QCOMPARE(catcher.boxes().size(), 1);
        QCOMPARE(catcher.boxes().first().caption, QStringLiteral("Other"));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
