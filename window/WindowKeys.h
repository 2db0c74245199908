#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QWidget;

// Keys beside a window's buttons, for people who work by keyboard alone. A
// button gets its key as its own shortcut, so assistive technology reads out the
// key as the button's key binding and the key runs what a click runs; the
// button still takes no focus.
class WindowKeys final : public QObject
{
    Q_OBJECT
public:
    // The key runs the button unless takesKey, asked first, says it took it.
    using FirstTaker = std::function<bool()>;

    explicit WindowKeys(QWidget* window);

    // Gives button key. It works while the focus is in one of places, or
    // anywhere in the window when places is empty; a control that has a use
    // of its own for the key keeps it.
    void give(QAbstractButton* button, const QKeySequence& key, const QList<QWidget*>& places = {},
              FirstTaker takesKey = {});
    // The menu key and Shift+F10 open list's own menu at its chosen entry.
    void openMenuByKeys(QAbstractItemView* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ButtonKey {
        QAbstractButton* button;
        QList<QWidget*> places;
        FirstTaker takesKey;
    };

    // Whether the shortcut that reached button must not click it.
    bool keepsFromButton(const QObject* button) const;
    // Opens the list's menu for the menu key; whether the event was that key.
    bool answersMenuKey(const QEvent& event);

    std::vector<ButtonKey> keys_;
    QAbstractItemView* menuList_ = nullptr;
};
