#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A Wayland desktop of its own: weston with its headless backend, which
// needs no screen, no input devices and no login session, and runs as root
// as CI does. Programs started with its environment run on it as native
// Wayland clients. It logs their requests, and ends with the object.
class WestonDisplay final
{
public:
    WestonDisplay();
    ~WestonDisplay();
    WestonDisplay(const WestonDisplay&) = delete;
    WestonDisplay& operator=(const WestonDisplay&) = delete;

    // Starts weston and waits until it takes clients.
    bool start();
    // For a program on this display: Qt's Wayland platform, the display's
    // socket, no X display to fall back on, and the leaks of Qt's Wayland
    // platform left out of a sanitizer's report.
    QProcessEnvironment programEnvironment() const;
    // The app id of each window its clients made so far, oldest first, as
    // the compositor was told it.
    QStringList appIds() const;

private:
    QString socket() const;
    QString log() const;

    QTemporaryDir runtime_;
    std::unique_ptr<QProcess> weston_;
};
