/*
 * Makes child processes that the kernel kills along with their parent, and ends them in order.
 */
#include "tests/desktop/ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>

std::unique_ptr<QProcess> MakeChildProcess()
{
    auto process = std::make_unique<QProcess>();
    // Runs in the child before the program is loaded, and the setting outlasts that.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    return process;
}

void EndChildProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
