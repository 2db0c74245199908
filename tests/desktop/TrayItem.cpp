/*
 * Acts as the tray host's side of one StatusNotifierItem: it reads the item's properties, fetches
 * its menu and sends it clicks over D-Bus. Nested values arrive as QDBusArgument, a cursor over
 * the message, so they must be read in exactly the order of their signature, including parts
 * nobody wants. Method calls block until the reply or the timeout. Menu entries are addressed by
 * id, so a test takes menuEntries(), looks up a label with IdOf() and passes the result to
 * clickMenuEntry().
 */
#include "tests/desktop/TrayItem.h"

#include "tests/desktop/BusProperty.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>

#include <algorithm>

namespace
{

constexpr int CallTimeoutMs = 5000;
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");

// Reads a(iiay): pictures as width, height and ARGB32 pixels in network
// byte order. A picture whose size and bytes disagree reads as a null image.
QList<QImage> ReadPictures(const QDBusArgument& argument)
{
    QList<QImage> pictures;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
        // Widening to qsizetype first keeps the product from overflowing int. A 22 by 22 picture
        // needs 22 * 22 * 4 = 1936 bytes. The structure is already closed here, so skipping the
        // picture leaves the cursor at the next one.
        if (width <= 0 || height <= 0 || pixels.size() != qsizetype(width) * height * 4) {
            pictures.append(QImage());
            continue;
        }
        QImage picture(width, height, QImage::Format_ARGB32);
        const auto* byte = reinterpret_cast<const uchar*>(pixels.constData());
        for (int y = 0; y < height; ++y) {
            // Alpha comes first in each pixel: the bytes FF 10 20 30 become red 10, green 20, blue
            // 30, fully opaque. Composing the value from single bytes makes the result independent
            // of the machine's byte order.
            for (int x = 0; x < width; ++x, byte += 4)
                picture.setPixel(x, y, qRgba(byte[1], byte[2], byte[3], byte[0]));
        }
        pictures.append(picture);
    }
    argument.endArray();
    return pictures;
}

// Reads one (ia{sv}av) menu node; its children are passed over, as the
// entries of the tray menu have none.
TrayMenuEntry ReadMenuEntry(const QDBusArgument& argument)
{
    TrayMenuEntry entry;
    QVariantMap properties;
    argument.beginStructure();
    argument >> entry.id >> properties;
    argument.beginArray();
    // Each child still has to be read, since only reading moves the cursor to the array's end.
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
    }
    argument.endArray();
    argument.endStructure();
    // A separator gets "-" as its label, so that it shows up in lists of labels.
    entry.label = properties.value(QStringLiteral("type")) == QStringLiteral("separator")
                      ? QStringLiteral("-")
                      : properties.value(QStringLiteral("label")).toString();
    // Both default to true on the bus when left out.
    entry.visible = properties.value(QStringLiteral("visible"), true).toBool();
    entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    return entry;
}

} // namespace

QStringList RegisteredTrayItems(const QDBusConnection& bus)
{
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    return BusProperty(bus, watcher, QStringLiteral("/StatusNotifierWatcher"), watcher,
                       QStringLiteral("RegisteredStatusNotifierItems"))
        .toStringList();
}

// Splits at the first slash only: ":1.42/a/b" gives the service ":1.42" and the path "/a/b". The
// slash the split removes is put back, as an object path must begin with one.
TrayItem::TrayItem(const QDBusConnection& bus, const QString& registration)
    : bus_(bus), service_(registration.section(QLatin1Char('/'), 0, 0)),
      path_(QLatin1Char('/') + registration.section(QLatin1Char('/'), 1))
{
}

QString TrayItem::toolTipTitle() const
{
    const QVariant toolTip = property(QStringLiteral("ToolTip"));
    // Qt leaves a structure undecoded as QDBusArgument; a value of another kind, such as an
    // invalid one, gives an empty title.
    if (!toolTip.canConvert<QDBusArgument>())
        return {};
    // (sa(iiay)ss): icon name, icon pictures, title, text.
    const auto argument = toolTip.value<QDBusArgument>();
    QString iconName;
    QString title;
    QString text;
    argument.beginStructure();
    argument >> iconName;
    // Called only to move the cursor past the pictures; without it the title would be read from
    // the wrong place.
    ReadPictures(argument);
    argument >> title >> text;
    argument.endStructure();
    return title;
}

QList<QImage> TrayItem::iconPictures() const
{
    const QVariant pixmaps = property(QStringLiteral("IconPixmap"));
    if (!pixmaps.canConvert<QDBusArgument>())
        return {};
    return ReadPictures(pixmaps.value<QDBusArgument>());
}

QString TrayItem::menuPath() const
{
    // A property that holds no object path gives an empty string, which menuEntries() takes as
    // having no menu.
    return property(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
}

QList<TrayMenuEntry> TrayItem::menuEntries() const
{
    const QString menu = menuPath();
    if (menu.isEmpty())
        return {};
    // Gives the program the chance to bring its menu up to date before the layout is read. Its
    // reply is not looked at.
    call(menu, MenuInterface, QStringLiteral("AboutToShow"), {0});
    // Asks from the root (0), to any depth (-1), with all properties (an empty list). The reply
    // holds a revision number and the layout, hence the two arguments expected.
    const QDBusMessage layout =
        call(menu, MenuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() != 2)
        return {};

    // (ia{sv}av): the root, whose children are the entries, each in a variant.
    const auto root = layout.arguments().at(1).value<QDBusArgument>();
    int rootId = 0;
    QVariantMap rootProperties;
    QList<TrayMenuEntry> entries;
    root.beginStructure();
    root >> rootId >> rootProperties;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant child;
        root >> child;
        entries.append(ReadMenuEntry(child.variant().value<QDBusArgument>()));
    }
    root.endArray();
    root.endStructure();
    return entries;
}

bool TrayItem::activate() const
{
    // True means that the item replied without an error; an error reply or a timeout gives false.
    return call(path_, ItemInterface, QStringLiteral("Activate"), {0, 0}).type() ==
           QDBusMessage::ReplyMessage;
}

bool TrayItem::openContextMenu(QPoint at) const
{
    return call(path_, ItemInterface, QStringLiteral("ContextMenu"), {at.x(), at.y()}).type() ==
           QDBusMessage::ReplyMessage;
}

bool TrayItem::clickMenuEntry(int id) const
{
    // The types have to match the method's signature, isvu: the inner QDBusVariant makes the data
    // a variant, and the time must be unsigned.
    const QVariantList arguments{id, QStringLiteral("clicked"),
                                 QVariant::fromValue(QDBusVariant(0)),
                                 uint(QDateTime::currentSecsSinceEpoch())};
    return call(menuPath(), MenuInterface, QStringLiteral("Event"), arguments).type() ==
           QDBusMessage::ReplyMessage;
}

QVariant TrayItem::property(const QString& name) const
{
    return BusProperty(bus_, service_, path_, ItemInterface, name);
}

QDBusMessage TrayItem::call(const QString& path, const QString& interface, const QString& method,
                            const QVariantList& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(service_, path, interface, method);
    message.setArguments(arguments);
    return bus_.call(message, QDBus::Block, CallTimeoutMs);
}

QStringList LabelsOf(const QList<TrayMenuEntry>& entries)
{
    QStringList labels;
    for (const TrayMenuEntry& entry : entries)
        labels << entry.label;
    return labels;
}

// Gives the first match when a label occurs twice, and -1 when there is none.
int IdOf(const QList<TrayMenuEntry>& entries, const QString& label)
{
    const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const TrayMenuEntry& e) { return e.label == label; });
    return entry == entries.cend() ? -1 : entry->id;
}
