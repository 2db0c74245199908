#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

class ProgramCommands;

// The running copy's way in over the session bus: it owns the program's
// name there and offers org.freedesktop.Application (Activate, Open and
// ActivateAction with the commands' actions) and the program's own card
// interface, through which a start with --add hands its card over. An
// activation token the caller gives reaches the window it raises.
class ApplicationOnBus final : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    ApplicationOnBus(ProgramCommands& commands, const QDBusConnection& bus,
                     QObject* parent = nullptr);
    ~ApplicationOnBus() override;

private:
    QDBusConnection bus_;
};
