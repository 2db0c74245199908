/*
 * Checks what a screen reader is told about the program's message boxes. Each data row carries a
 * callable that opens one box. The test runs it while a timer, firing inside the box's event loop,
 * reads the box's accessible interface into a local record and closes the box; the checks follow
 * once the callable has returned.
 */
#include "platform/dialogs/ErrorBox.h"
#include "platform/dialogs/ShowMessage.h"
#include "platform/io/InOutError.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using ShowBox = std::function<void()>;
Q_DECLARE_METATYPE(ShowBox)

// What a screen reader finds in an open box.
struct Heard {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
};

class TestDialogAccessibility final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Tindalor")); }

    void boxReadsAsAnAlertWithItsText_data()
    {
        QTest::addColumn<ShowBox>("show");
        QTest::addColumn<QString>("text");

        QTest::newRow("message") << ShowBox([] { ShowMessage(QStringLiteral("Mib ID needed!!!")); })
                                 << "Mib ID needed!!!";
        QTest::newRow("file error")
            << ShowBox([] { ShowErrorBox(InOutError(5)); }) << "File access denied.";
    }

    void boxReadsAsAnAlertWithItsText()
    {
        QFETCH(ShowBox, show);
        QFETCH(QString, text);

        // Keeps NoRole and empty strings when no box is caught, so the checks below then fail.
        Heard heard;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box);
            heard = {node->role(), node->text(QAccessible::Name), node->text(QAccessible::Value)};
            box->done(0);
        });
        // Started before show(), because nothing after show() runs while a modal box holds it.
        poll.start(10);
        show();

        QCOMPARE(heard.role, QAccessible::AlertMessage);
        QCOMPARE(heard.name, QString("Tindalor"));
        QCOMPARE(heard.value, text);
    }
};

QTEST_MAIN(TestDialogAccessibility)
#include "tst_dialogaccessibility.moc"
