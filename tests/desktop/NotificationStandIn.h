#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <memory>

// The stand-in notification service (notification_standin) on a session bus:
// what it was asked, and a user's actions on its notices. It ends with the
// object.
class NotificationStandIn final
{
public:
    explicit NotificationStandIn(QString busAddress);
    ~NotificationStandIn();
    NotificationStandIn(const NotificationStandIn&) = delete;
    NotificationStandIn& operator=(const NotificationStandIn&) = delete;

    // The stand-in's program, for a bus that starts it on demand.
    static QString program();

    // Starts it with these options and waits until it owns its name.
    bool start(const QStringList& options = {});
    void stop();

    // Every call it got so far, oldest first, the Notify calls alone, and
    // the notices the program asked it to close.
    QList<QJsonObject> calls();
    QList<QJsonObject> notices();
    QList<int> closeRequests();
    // The user chose an action of notice id; the notice then closes, unless
    // the stand-in was started with --keep-answered.
    void invoke(int id, const QString& action);
    // The service hands over an activation token for notice id, as it does
    // before the action a user chose.
    void handOverToken(int id, const QString& token);
    // Notice id went for reason (1 expired, 2 dismissed).
    void close(int id, int reason);

private:
    QList<QJsonObject> callsOf(const QString& method);
    void command(const QString& line);

    QString busAddress_;
    std::unique_ptr<QProcess> process_;
    QList<QJsonObject> calls_;
};
