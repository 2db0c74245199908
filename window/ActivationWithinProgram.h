#pragma once

#include <QObject>

class QWidget;

// Sees the focus arrive at a window from another of the program's windows,
// or at the window's first activation; coming back from another application
// does not count.
class ActivationWithinProgram final : public QObject
{
    Q_OBJECT
public:
    explicit ActivationWithinProgram(QWidget* window);

signals:
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool activatedBefore_ = false;
    // Whether the program's focus was last in this window, so an activation
    // that finds it still here came back from another application.
    bool focusLastHere_ = false;
};
