#pragma once

#include <QObject>

#include <cstddef>
#include <string>

class Notifier;

// Shows the user what became of a conflict copy, once, in a notice the way
// reminders are told: on the desktop's notification service, else on the
// tray icon.
class MergeNotices final : public QObject
{
    Q_OBJECT
public:
    MergeNotices(Notifier& desktop, Notifier& tray, QObject* parent = nullptr);

    void merged(std::size_t added, std::size_t changed, std::size_t removed, std::size_t reminders);
    void copyLeft(const std::string& copyPath, int code);

private:
    void announce(const QString& summary, const QString& body);

    Notifier& desktop_;
    Notifier& tray_;
    // Keys far above the reminders', so their signals never meet ours.
    quint64 nextKey_ = quint64(1) << 62;
};
