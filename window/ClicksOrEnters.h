#pragma once

class QEvent;
class QWidget;

// A click into the field, or the focus moving into it; not the focus coming
// back to it with its window or after a popup menu.
bool ClicksOrEnters(const QWidget& field, const QEvent& event);
