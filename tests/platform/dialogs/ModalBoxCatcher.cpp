/*
 * Polls every 10 ms, also from inside a modal box's own event loop: the tick that finds a message
 * box records it and sends the key, and a later tick that still finds it forces it shut.
 */
#include "tests/platform/dialogs/ModalBoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

ModalBoxCatcher::ModalBoxCatcher(Qt::Key closingKey) : closingKey_(closingKey)
{
    connect(&poll_, &QTimer::timeout, this, &ModalBoxCatcher::inspect);
    poll_.start(10);
}

void ModalBoxCatcher::inspect()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    // The QPointer is null once that box is destroyed, so a new box at the same address is not
    // mistaken for it.
    if (box == pressed_) {
        // Still open one tick after its key: the key does not answer it.
        boxes_.last().closedByKey = false;
        box->done(0);
        return;
    }
    CaughtBox seen{box->windowTitle(),    box->text(), box->textFormat(), box->icon(), {},
                   box->windowModality(), true,        box->palette()};
    for (QAbstractButton* button : box->buttons())
        seen.buttons << box->standardButton(button);
    boxes_ << seen;
    pressed_ = box;
    QTest::keyClick(box, closingKey_);
}
