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
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step == QStringLiteral("enter"))
            QTest::mouseMove(control, control->rect().center());
        else if (step == QStringLiteral("leave"))
            QTest::mouseMove(&window, away);
        else if (step == QStringLiteral("press"))
            QTest::mousePress(handle, Qt::LeftButton, {}, over);
        else if (step == QStringLiteral("release"))
            QTest::mouseRelease(handle, Qt::LeftButton, {}, over);
        else if (step == QStringLiteral("rpress"))
            QTest::mousePress(handle, Qt::RightButton, {}, over);
        else if (step == QStringLiteral("rrelease"))
            QTest::mouseRelease(handle, Qt::RightButton, {}, over);
        else if (step == QStringLiteral("drag-away"))
            QTest::mouseMove(handle, away);
        else if (step == QStringLiteral("drag-back"))
            QTest::mouseMove(handle, over);
        else if (step == QStringLiteral("release-away"))
            QTest::mouseRelease(handle, Qt::LeftButton, {}, away);
        else if (step == QStringLiteral("double"))
            // To the window: a widget would get the double-click event alone.
            QTest::mouseDClick(handle, Qt::LeftButton, {}, over);
        else
            qFatal("unknown pointer step %s", qPrintable(step));
    }
}
