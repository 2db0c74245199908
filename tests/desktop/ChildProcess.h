#pragma once

#include <QProcess>

#include <memory>

// A process a test starts dies with the test, even when the test is killed.
std::unique_ptr<QProcess> MakeChildProcess();

// Asks a child to end, then kills it if it does not.
void EndChildProcess(QProcess& process);
