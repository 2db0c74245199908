#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

struct xcb_connection_t;

// Looks, without asking Qt, for a notification area: the StatusNotifierItem
// watcher with a host on the session bus, or the owner of the XEmbed tray's
// selection on the X display. Qt settles on one kind of tray for the whole run
// when its first tray icon is made, so a program started before its desktop's
// panel makes its icon only once this has found one.
class TrayHostWatch final : public QObject
{
    Q_OBJECT
public:
    explicit TrayHostWatch(QObject* parent = nullptr);
    ~TrayHostWatch() override;

    // Whether a tray host has been found; once found, it stays so.
    bool found() const { return found_; }

signals:
    // The first tray host is there.
    void arrived();

private:
    void look();
    bool statusNotifierHostThere() const;
    bool xembedTrayThere() const;

    QTimer poll_;
    xcb_connection_t* display_ = nullptr;
    int screen_ = 0;
    bool found_ = false;
};
