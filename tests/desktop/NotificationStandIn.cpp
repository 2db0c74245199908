/*
 * Runs the notification service as a child process and talks to it over its pipes: it reports each
 * call as one line of JSON on its standard output, and takes commands as text lines on its
 * standard input. The reports gather in calls_, which calls() fills on demand and the filtered
 * views read through it. start() must have succeeded before a command is sent, as the commands
 * write to process_ directly.
 */
#include "tests/desktop/NotificationStandIn.h"

#include "tests/desktop/ChildProcess.h"
#include "tests/desktop/StandInProcess.h"

#include <QJsonDocument>

NotificationStandIn::NotificationStandIn(QString busAddress) : busAddress_(std::move(busAddress)) {}

QString NotificationStandIn::program()
{
    return QStringLiteral(NOTIFICATION_STANDIN);
}

NotificationStandIn::~NotificationStandIn()
{
    stop();
}

bool NotificationStandIn::start(const QStringList& options)
{
    process_ = StartStandIn(program(), busAddress_, options);
    return process_ != nullptr;
}

void NotificationStandIn::stop()
{
    if (process_)
        EndChildProcess(*process_);
}

QList<QJsonObject> NotificationStandIn::calls()
{
    // Takes only whole lines that have already arrived and never waits, so a test expecting a call
    // has to ask again while events are processed.
    while (process_ && process_->canReadLine())
        calls_.append(QJsonDocument::fromJson(process_->readLine()).object());
    return calls_;
}

QList<QJsonObject> NotificationStandIn::callsOf(const QString& method)
{
    QList<QJsonObject> found;
    for (const QJsonObject& call : calls()) {
        if (call.value(QStringLiteral("call")) == method)
            found.append(call);
    }
    return found;
}

QList<QJsonObject> NotificationStandIn::notices()
{
    return callsOf(QStringLiteral("Notify"));
}

QList<int> NotificationStandIn::closeRequests()
{
    QList<int> ids;
    for (const QJsonObject& call : callsOf(QStringLiteral("CloseNotification")))
        ids.append(call.value(QStringLiteral("id")).toInt());
    return ids;
}

void NotificationStandIn::invoke(int id, const QString& action)
{
    command(QStringLiteral("invoke %1 %2").arg(id).arg(action));
}

void NotificationStandIn::handOverToken(int id, const QString& token)
{
    command(QStringLiteral("token %1 %2").arg(id).arg(token));
}

void NotificationStandIn::close(int id, int reason)
{
    command(QStringLiteral("close %1 %2").arg(id).arg(reason));
}

void NotificationStandIn::command(const QString& line)
{
    // The newline ends the command: invoke(3, "default") sends "invoke 3 default". Waiting for the
    // write pushes it out without an event loop.
    process_->write((line + QLatin1Char('\n')).toUtf8());
    process_->waitForBytesWritten();
}
