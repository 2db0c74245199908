#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The items the bus's StatusNotifierItem watcher holds, each as
// "service/path".
QStringList RegisteredTrayItems(const QDBusConnection& bus);

// One entry at the top level of an item's exported menu.
struct TrayMenuEntry {
    int id = 0;
    // The label with its mnemonic mark ('_' on the bus), or "-" for a separator.
    QString label;
    bool visible = true;
    bool enabled = true;
};

// The labels of a menu's entries, as a host reads them.
QStringList LabelsOf(const QList<TrayMenuEntry>& entries);
// The id of the entry with the label, or -1.
int IdOf(const QList<TrayMenuEntry>& entries, const QString& label);

// An item registered with a StatusNotifierItem watcher, read and driven as a
// tray host does: its properties, its Activate call and its exported menu.
class TrayItem final
{
public:
    // The registration as the watcher lists it: "service/path".
    TrayItem(const QDBusConnection& bus, const QString& registration);

    QString toolTipTitle() const;
    // The icon's pictures, one for each size the item offers.
    QList<QImage> iconPictures() const;
    // The object path of the exported menu.
    QString menuPath() const;
    // The top level of the exported menu in order, read as a host does before
    // showing it; empty when it cannot be read.
    QList<TrayMenuEntry> menuEntries() const;

    // A left click on the item, as the host passes it on.
    bool activate() const;
    // What a host that shows no exported menu does on a right click: it asks
    // the item to open a menu of its own at a point of the screen.
    bool openContextMenu(QPoint at) const;
    // A click on an entry of the exported menu.
    bool clickMenuEntry(int id) const;

private:
    QVariant property(const QString& name) const;
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) const;

    QDBusConnection bus_;
    QString service_;
    QString path_;
};
