// A running copy of the card store, for tests that need a second process: one
// that is killed part way through a routine, or one that holds the card file
// while another copy tries it.
//
//   card_store_process [--as-nobody] <data folder> open
//   card_store_process [--as-nobody] <data folder> read <header>
//   card_store_process [--as-nobody] <data folder> delete <header>
//   card_store_process [--as-nobody] <data folder> add <id> <date> <note line>...
//   card_store_process [--as-nobody] <data folder> save <place> <header> <note line>...
//   card_store_process [--as-nobody] <data folder> hold
//
// Every command first opens the card file, like the program at its start,
// and prints "ready <n>" with the number of file system calls made so far,
// or "unopened <c>" with the error code and goes on all the same; "hold"
// then keeps the file until its standard input closes. On success it
// prints "done <n>" and ends with 0; on a failure it prints "code <c>" and
// ends with 3. TINDALOR_FAULT arms the fault seam as usual. --as-nobody
// gives up root first, so permission bits stop it.

#include "platform/io/InOutError.h"
#include "store/CardStore.h"
#include "tests/platform/io/FaultSeam.h"

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr uid_t Nobody = 65534;
// Apart from the sanitizers' status 1.
constexpr int FailedStatus = 3;

void Say(const char* what, long value)
{
    std::printf("%s %ld\n", what, value);
    std::fflush(stdout);
}

long CallsSoFar()
{
    return static_cast<long>(FaultSeam::recordedCalls().size());
}

bool GiveUpRoot()
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
}

void WaitForStandardInputToClose()
{
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

int Run(const std::string& dataFolder, const std::string& command, char** args, int argCount)
{
    CardStore store(dataFolder);
    try {
        store.OpenCardFile([](const std::string&) {});
        Say("ready", CallsSoFar());
    } catch (const InOutError& error) {
        // The window goes on after a failed opening, and so does this.
        Say("unopened", error.code());
        if (command == "open" || command == "hold")
            throw;
    }
    if (command == "hold") {
        WaitForStandardInputToClose();
    } else if (command == "read" && argCount == 1) {
        store.ReadCardBody(
            args[0], [] {}, [](const std::string&) {});
    } else if (command == "delete" && argCount == 1) {
        store.DeleteCard(args[0]);
    } else if (command == "add" && argCount >= 2) {
        store.AddCard(args[0], args[1], std::vector<std::string>(args + 2, args + argCount));
    } else if (command == "save" && argCount >= 2) {
        store.SaveCard(std::stoul(args[0]), args[1],
                       std::vector<std::string>(args + 2, args + argCount));
    } else if (command != "open") {
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        return 2;
    }
    Say("done", CallsSoFar());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > first && std::strcmp(argv[first], "--as-nobody") == 0) {
        if (!GiveUpRoot()) {
            std::perror("giving up root");
            return 2;
        }
        ++first;
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: %s [--as-nobody] <data folder> <command> [args]\n", argv[0]);
        return 2;
    }
    FaultSeam::recordCalls();
    try {
        return Run(argv[first], argv[first + 1], argv + first + 2, argc - first - 2);
    } catch (const InOutError& error) {
        Say("code", error.code());
        return FailedStatus;
    }
}
