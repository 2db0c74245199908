#include "tests/desktop/DesktopFixture.h"

#include "tests/desktop/ProgramUnderTest.h"

#include <QJsonObject>
#include <QTest>

DesktopFixture::DesktopFixture(DesktopNeeds needs) : needs_(std::move(needs)) {}

DesktopFixture::~DesktopFixture() = default;

void DesktopFixture::setUp()
{
    said_.clear();
    session_ = std::make_unique<DesktopSession>();
    if (needs_.display == DesktopNeeds::Display::X) {
        QVERIFY2(session_->startDisplay(), "Xvfb did not start (scripts/deps --test installs it)");
    } else {
        weston_ = std::make_unique<WestonDisplay>();
        QVERIFY2(weston_->start(), "weston did not start (scripts/deps --test installs it)");
        const QProcessEnvironment wayland = weston_->programEnvironment();
        // Program variables are applied after the session's own X settings, so weston's values win
        // where both name the same variable.
        for (const QString& name : wayland.keys())
            session_->setProgramVariable(name, wayland.value(name));
    }
    if (needs_.stateFolder)
        session_->setProgramVariable(QStringLiteral("XDG_STATE_HOME"), stateFolder());
    startBus();
    // QVERIFY2 in startBus() returns from that function only, so its failure has to be looked for
    // here before anything uses the bus.
    if (QTest::currentTestFailed())
        return;
    if (needs_.trayStandIn)
        host_ = std::make_unique<StandInTrayHost>(busAddress());
    if (needs_.notices) {
        notices_ = std::make_unique<NotificationStandIn>(busAddress());
        if (!needs_.capabilities.isEmpty())
            QVERIFY(notices_->start({QStringLiteral("--capabilities"), needs_.capabilities}));
    }
    if (needs_.xembedTray)
        QVERIFY(session_->startTrayHost());
}

void DesktopFixture::startBus()
{
    switch (needs_.bus) {
    case DesktopNeeds::Bus::None:
        return;
    case DesktopNeeds::Bus::Private:
        bus_ = std::make_unique<PrivateSessionBus>();
        QVERIFY2(bus_->start(), "dbus-daemon did not start");
        break;
    case DesktopNeeds::Bus::Reader:
        readerBus_ = std::make_unique<AccessibilityBus>();
        QVERIFY2(readerBus_->startFor(*session_),
                 "the accessibility bus did not start (scripts/deps "
                 "--test installs dbus-daemon and at-spi2-core)");
        break;
    case DesktopNeeds::Bus::Panel:
        panel_ = std::make_unique<StatusNotifierHost>(*session_);
        QVERIFY2(panel_->startBus(), "dbus-daemon did not start");
        break;
    }
    // Not reached for Bus::None, which leaves the session without an address, and its programs
    // then get one where no bus listens.
    session_->setSessionBus(busAddress());
}

void DesktopFixture::tearDown()
{
    // What the program said helps to tell why.
    if (QTest::currentTestFailed() && program_)
        qWarning() << "the program said:" << programErrors();
    // The session owns the process, so this pointer must not outlive the reset below.
    // programErrors() checks it and then returns just what was collected.
    program_ = nullptr;
    // The programs first, while what they are connected to is still there.
    session_.reset();
    notices_.reset();
    host_.reset();
    panel_.reset();
    readerBus_.reset();
    bus_.reset();
    weston_.reset();
}

QString DesktopFixture::busAddress() const
{
    // needs_.bus selects a single kind, so at most one of the three exists; without one the
    // address is empty.
    if (bus_)
        return bus_->address();
    if (readerBus_)
        return readerBus_->address();
    return panel_ ? panel_->busAddress() : QString();
}

QString DesktopFixture::stateFolder() const
{
    return session_->folder() + QStringLiteral("/state");
}

QProcess* DesktopFixture::startInTray(const QProcessEnvironment& overrides)
{
    // Null when the icon did not dock; the session has then already logged the reason.
    program_ = session_->startInTray(ProgramUnderTest(), overrides);
    return program_;
}

QByteArray DesktopFixture::programErrors()
{
    // Reading empties the process's buffer, so each piece is added to said_. If "a" was read
    // earlier and "b" has come since, this returns "ab".
    if (program_)
        said_ += program_->readAllStandardError();
    return said_;
}

QStringList DesktopFixture::noticeSummaries()
{
    QStringList summaries;
    // notices_ has to exist, which setUp() sees to when the needs include withNotices().
    for (const QJsonObject& notice : notices_->notices())
        summaries << notice.value(QStringLiteral("summary")).toString();
    return summaries;
}
