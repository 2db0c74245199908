#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Starts one of the tests' stand-in services on the session bus at
// busAddress and waits until it says "ready"; null, with what it said on the
// test's log, when it does not.
std::unique_ptr<QProcess> StartStandIn(const QString& program, const QString& busAddress,
                                       const QStringList& options = {});
