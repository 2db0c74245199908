#pragma once

// Drives a control in a shown window the way a person's pointer does.

#include <QCursor>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Where the tests put their windows; the pointer starts outside them.
constexpr QPoint SceneWindowPlace(100, 100);

// Shows the window with the pointer outside it, wherever the last case left
// the pointer. False when the window never appeared.
inline bool ShowAwayFromPointer(QWidget& window)
{
    window.move(SceneWindowPlace);
    QCursor::setPos(QPoint(0, 0));
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Plays steps separated by spaces: enter, leave, press, release, rpress,
// rrelease, drag-away, drag-back, release-away, double. Moves go through
// the cursor and buttons through the window, so the control gets its enter,
// leave and the pointer grab of a held mouse button. "away" is a point of
// the window outside the control.
inline void PlayPointer(QWidget& window, QWidget* control, const QString& script,
                        const QPoint& away = QPoint(5, 5))
{
    QWindow* handle = window.windowHandle();
    const QPoint over = control->mapTo(&window, control->rect().center());
    for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
        if (step == "enter")
            QTest::mouseMove(control, control->rect().center());
        else if (step == "leave")
            QTest::mouseMove(&window, away);
        else if (step == "press")
            QTest::mousePress(handle, Qt::LeftButton, {}, over);
        else if (step == "release")
            QTest::mouseRelease(handle, Qt::LeftButton, {}, over);
        else if (step == "rpress")
            QTest::mousePress(handle, Qt::RightButton, {}, over);
        else if (step == "rrelease")
            QTest::mouseRelease(handle, Qt::RightButton, {}, over);
        else if (step == "drag-away")
            QTest::mouseMove(handle, away);
        else if (step == "drag-back")
            QTest::mouseMove(handle, over);
        else if (step == "release-away")
            QTest::mouseRelease(handle, Qt::LeftButton, {}, away);
        else if (step == "double")
            // To the window: a widget would get the double-click event alone.
            QTest::mouseDClick(handle, Qt::LeftButton, {}, over);
        else
            qFatal("unknown pointer step %s", qPrintable(step));
    }
}
