// Writes a benchmark card file of the given number of cards where the program
// looks for it under a data folder (for bench_startup.sh).
//
//   bench_cardfile <cards> <data folder>

#include "bench/BenchCards.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_cardfile <cards> <data folder>\n");
        return 2;
    }
    std::printf("%s\n", WriteBenchCardFile(argv[2], std::strtoul(argv[1], nullptr, 10)).c_str());
    return 0;
}
