#include "platform/shell/TrayHostWatch.h"

#include <QDBusServiceWatcher>
#include <QSocketNotifier>

// Windows always has its notification area: the tray is there from the
// start, and nothing needs watching.

// Neither kind, but the one the kinds decide, whether the tray host places
// the icon's menu itself, is answered as for an XEmbed tray: Qt asks Windows'
// own tray, and the program opens the menu.
TrayKinds SessionTrayKinds()
{
    return TrayKinds::StatusNotifierItemOrXEmbed;
}

TrayHostWatch::TrayHostWatch(TrayKinds, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus), found_(true)
{
}

TrayHostWatch::~TrayHostWatch() = default;

void TrayHostWatch::whenFound(const QObject*, std::function<void()> act) const
{
    act();
}

// Only a watcher on the bus calls this, and Windows has no bus.
void TrayHostWatch::hostRegistered() {}
