#pragma once

#include "tests/desktop/AccessibilityBus.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/NotificationStandIn.h"
#include "tests/desktop/PrivateSessionBus.h"
#include "tests/desktop/StandInTrayHost.h"
#include "tests/desktop/StatusNotifierHost.h"
#include "tests/desktop/WestonDisplay.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

// What a whole-program test has started before each of its cases, said as
// DesktopNeeds().withBus(DesktopNeeds::Bus::Private).withXembedTray().
struct DesktopNeeds {
    // An X display, or weston's headless Wayland desktop with no X at all.
    enum class Display { X, Weston };
    // The programs' session bus: none, a private one, one with the
    // accessibility bus behind it where the program publishes its windows,
    // or the one of a StatusNotifierItem panel the test starts itself.
    enum class Bus { None, Private, Reader, Panel };

    DesktopNeeds& onWeston()
    {
        display = Display::Weston;
        return *this;
    }
    DesktopNeeds& withBus(Bus kind)
    {
        bus = kind;
        return *this;
    }
    // trayer, the XEmbed tray host, on the display.
    DesktopNeeds& withXembedTray()
    {
        xembedTray = true;
        return *this;
    }
    // The stand-in StatusNotifierItem watcher and host on the bus, for the
    // test to start.
    DesktopNeeds& withTrayStandIn()
    {
        trayStandIn = true;
        return *this;
    }
    // The stand-in notification service on the bus; started with these
    // capabilities when there are any, else left for the test to start.
    DesktopNeeds& withNotices(QString started = {})
    {
        notices = true;
        capabilities = std::move(started);
        return *this;
    }
    // The programs keep their state under stateFolder() rather than in the
    // home.
    DesktopNeeds& withStateFolder()
    {
        stateFolder = true;
        return *this;
    }

    Display display = Display::X;
    Bus bus = Bus::None;
    bool xembedTray = false;
    bool trayStandIn = false;
    bool notices = false;
    QString capabilities;
    bool stateFolder = false;
};

// A desktop of the test's own with what its cases need, and the program
// under test on it; on a failure, what the program said goes to the test's
// log. Test classes inherit it privately and call setUp() and tearDown()
// from init() and cleanup(), or once for all cases.
class DesktopFixture
{
protected:
    explicit DesktopFixture(DesktopNeeds needs);
    ~DesktopFixture();
    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

    void setUp();
    void tearDown();

    // The bus's address, for a stand-in of the test's own.
    QString busAddress() const;
    QString stateFolder() const;
    // Starts the program with these overrides and waits until its icon is
    // docked in the tray; null, with the reason on the test's log, when it
    // does not get there.
    QProcess* startInTray(const QProcessEnvironment& overrides = {});
    // Everything the program wrote to standard error so far.
    QByteArray programErrors();
    // The summaries of the notices the stand-in service was asked for,
    // oldest first.
    QStringList noticeSummaries();

    std::unique_ptr<DesktopSession> session_;
    std::unique_ptr<WestonDisplay> weston_;
    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<AccessibilityBus> readerBus_;
    std::unique_ptr<StatusNotifierHost> panel_;
    std::unique_ptr<StandInTrayHost> host_;
    std::unique_ptr<NotificationStandIn> notices_;
    // The program whose errors the log gets on a failure.
    QProcess* program_ = nullptr;

private:
    void startBus();

    DesktopNeeds needs_;
    QByteArray said_;
};
