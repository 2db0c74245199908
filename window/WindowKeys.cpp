/*
 * Lets a window's buttons and list be worked by keys, through event filtering. give() sets the
 * shortcut on the button itself and records where it may work; eventFilter sees the resulting
 * event before the button does, and returning true stops the click. The list's menu key passes
 * through the same filter but ends in the list's own customContextMenuRequested signal.
 */
#include "window/WindowKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

#include <algorithm>

namespace
{
bool OpensMenu(const QKeyEvent& key)
{
    const QKeySequence pressed(key.keyCombination());
    return pressed == QKeySequence(Qt::Key_Menu) ||
           pressed == QKeySequence(Qt::SHIFT | Qt::Key_F10);
}
} // namespace

WindowKeys::WindowKeys(QWidget* window) : QObject(window) {}

void WindowKeys::give(QAbstractButton* button, const QKeySequence& key,
                      const QList<QWidget*>& places, FirstTaker takesKey)
{
    button->setShortcut(key);
    button->installEventFilter(this);
    keys_.push_back({button, places, std::move(takesKey)});
}

void WindowKeys::openMenuByKeys(QAbstractItemView* list)
{
    menuList_ = list;
    list->installEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        return keepsFromButton(watched);
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
        return watched == menuList_ && answersMenuKey(*event);
    default:
        return false;
    }
}

bool WindowKeys::keepsFromButton(const QObject* button) const
{
    const auto key = std::find_if(keys_.begin(), keys_.end(),
                                  [button](const ButtonKey& key) { return key.button == button; });
    if (key == keys_.end())
        return false;
    // With the focus outside places, or nowhere, the shortcut is swallowed and takesKey is not
    // asked.
    if (!key->places.isEmpty() && !key->places.contains(QApplication::focusWidget()))
        return true;
    // An empty takesKey counts as false, so the button clicks.
    return key->takesKey && key->takesKey();
}

bool WindowKeys::answersMenuKey(const QEvent& event)
{
    // The window system follows the menu key with a menu request of its own,
    // which the key has already answered.
    if (event.type() == QEvent::ContextMenu)
        return static_cast<const QContextMenuEvent&>(event).reason() == QContextMenuEvent::Keyboard;
    if (!OpensMenu(static_cast<const QKeyEvent&>(event)))
        return false;
    const QModelIndexList chosen = menuList_->selectionModel()->selectedIndexes();
    QPoint at;
    if (!chosen.isEmpty()) {
        // Scrolling comes first, as visualRect depends on the scroll position. With nothing
        // chosen, at stays (0, 0), the corner of the viewport.
        menuList_->scrollTo(chosen.first());
        at = menuList_->visualRect(chosen.first()).center();
    }
    emit menuList_->customContextMenuRequested(at);
    return true;
}
