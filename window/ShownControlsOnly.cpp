#include "window/ShownControlsOnly.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace
{
constexpr char Marker[] = "offersShownControlsOnly";

bool IsLeftOut(const QAccessibleInterface* node)
{
    const QObject* object = node ? node->object() : nullptr;
    return object && object->isWidgetType() && static_cast<const QWidget*>(object)->isHidden();
}

// A window, as Qt makes its main windows: AT-SPI shows it as a frame, which
// screen readers announce as it comes up, where a plain client area would
// pass unannounced.
class ShownChildrenOnly final : public QAccessibleWidget
{
public:
    explicit ShownChildrenOnly(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(offered().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QAccessibleInterface*> children = offered();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* node) const override
    {
        const QList<QAccessibleInterface*> children = offered();
        for (int i = 0; i < children.size(); ++i) {
            if (children.at(i) == node)
                return i;
        }
        return -1;
    }

private:
    QList<QAccessibleInterface*> offered() const
    {
        QList<QAccessibleInterface*> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* node = QAccessibleWidget::child(i);
            if (node && !IsLeftOut(node))
                children << node;
        }
        return children;
    }
};

QAccessibleInterface* MarkedWindows(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->property(Marker).toBool())
        return new ShownChildrenOnly(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

void OfferShownControlsOnly(QWidget* window)
{
    [[maybe_unused]] static const bool installed =
        (QAccessible::installFactory(MarkedWindows), true);
    window->setProperty(Marker, true);
    // WORKAROUND: Qt makes a widget's interface as soon as the widget reports a change,
    // its window title for one; an interface made before the mark would go
    // on listing hidden controls, so it makes way for a new one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(window);
    if (made && !dynamic_cast<ShownChildrenOnly*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
