// Times merging a conflict copy of a 100,000-card file into the file against
// their base, kept as the program keeps it (its cards' hashes), beside
// reading the three files into memory, the least a merge must do. Both sides
// changed a tenth of the cards each way: added, deleted, their bodies saved.
// Each side reads into memory the other freed, first as the allocator
// leaves it (pages given back are new again), then with freed memory kept
// by the process, so neither side touches new pages. Prints figures and the
// ratio aimed at; judges nothing.
//
//   bench_merge [card count]

#include "bench/BenchCards.h"
#include "bench/BenchTimes.h"
#include "store/merge/BaseCards.h"
#include "store/merge/ThreeWayMerge.h"
#include "store/merge/WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{

constexpr int Repeats = 9;
constexpr std::size_t NoLimit = std::numeric_limits<std::size_t>::max();

// The base's cards with every tenth one (from first on) deleted, every
// tenth one (from first + 1 on) given a new body, and a tenth as many added
// at the end, named after side.
std::string Changed(std::size_t cards, std::size_t first, const std::string& side)
{
    std::string bytes = " \r\n";
    for (std::size_t card = 0; card < cards; ++card) {
        if (card % 10 == first)
            continue;
        bytes += BenchHeader(card) + "\r\n";
        for (int line = 1; line <= BodyLines; ++line)
            bytes += (card % 10 == first + 1 ? side + " line " : "Note line ") +
                     std::to_string(line) + "\r\n";
    }
    for (std::size_t card = 0; card < cards / 10; ++card)
        bytes += "[" + side + std::to_string(card) + "] 2024/05/15\r\nAdded\r\n";
    return bytes;
}

void Write(const std::string& path, const std::string& bytes)
{
    WriteToFile(path, bytes, FileWrite::Replace);
}

long PageFaults()
{
    rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The times of one side's runs, and the pages it touched first.
struct Side {
    std::vector<double> ms;
    long faults = 0;

    template <typename Run> void measure(const Run& run)
    {
        const long faultsBefore = PageFaults();
        ms.push_back(Ms(run));
        faults += PageFaults() - faultsBefore;
    }
};

struct Files {
    std::string base;
    std::string file;
    std::string copy;
};

void Compare(const Files& files, const char* memory)
{
    Side reading;
    Side merging;
    std::size_t mergedBytes = 0;
    MergeCounts counts;
    for (int i = 0; i < Repeats; ++i) {
        reading.measure([&] {
            const std::string b = *ReadWholeFile(files.base, NoLimit);
            const std::string f = *ReadWholeFile(files.file, NoLimit);
            const std::string c = *ReadWholeFile(files.copy, NoLimit);
        });
        merging.measure([&] {
            const std::optional<BaseCards> stored =
                BaseCards::parse(*ReadWholeFile(files.base, NoLimit));
            const Merged merged = MergeCardFiles(&*stored, *ReadWholeFile(files.file, NoLimit),
                                                 *ReadWholeFile(files.copy, NoLimit));
            mergedBytes = merged.bytes.size();
            counts = merged.counts;
        });
    }
    const double read = Median(reading.ms);
    const double merge = Median(merging.ms);
    std::printf(" %s (%zu bytes merged: %zu added, %zu changed, %zu removed)\n", memory,
                mergedBytes, counts.added, counts.changed, counts.removed);
    std::printf("  reading the three files %9.3f ms   reading and merging %9.3f ms  ratio %.2f "
                "(target within 2)\n",
                read, merge, merge / read);
    std::printf("  pages touched first a run: %ld reading, %ld reading and merging\n",
                reading.faults / Repeats, merging.faults / Repeats);
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t cards = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/bench_merge.XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string base = folder + "/cards.base.1";
    const std::string file = folder + "/cards.txt";
    const std::string copy = folder + "/cards.sync-conflict-20240515-120000-ABCDEFG.txt";
    Write(base, BaseCards::ofCardFile(BenchCardFile(cards)).bytes());
    Write(file, Changed(cards, 2, "here"));
    Write(copy, Changed(cards, 5, "there"));

    const Files files{base, file, copy};
    std::printf("Merging %zu-card files; median of %d runs\n", cards, Repeats);
    Compare(files, "fresh memory, as a merge in a running program meets it");
#ifdef __GLIBC__
    // Freed blocks stay with the process and are used again, so neither
    // side touches new pages: the merge's own work alone.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    Compare(files, "memory kept between runs");
#endif
    std::filesystem::remove_all(folder);
    return 0;
}
