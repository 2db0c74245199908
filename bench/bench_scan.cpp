// Times the card file's block scans at each width this processor has
// against copying the same bytes into a read buffer, as the reading does,
// measured in the same run: listing the headers, and the plain lines a
// delete copies up to a card that is not there. Prints figures and ratios;
// judges nothing.
//
//   bench_scan [card count...]
//
// The counts default to 100000 1000000.

#include "bench/BenchCards.h"
#include "bench/BenchTimes.h"
#include "platform/io/PackedTexts.h"
#include "store/scan/CardScan.h"
#include "store/scan/PlainLines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr int Repeats = 15;
constexpr std::size_t ReadBytes = 64 * 1024;

// Medians and quartiles of runs taken in turn, so a busy moment of the
// machine falls on every side of a ratio alike.
struct Spread {
    double low = 0;
    double median = 0;
    double high = 0;
};

std::vector<Spread> InTurn(const std::vector<std::function<void()>>& runs)
{
    std::vector<Spread> spreads;
    for (const auto& t : SortedTimesInTurn(runs, Repeats))
        spreads.push_back({t[t.size() / 4], t[t.size() / 2], t[t.size() * 3 / 4]});
    return spreads;
}

// The runs of whole lines a 64 KiB read buffer hands the scans.
std::vector<std::string_view> ReadRuns(const std::string& file)
{
    std::vector<std::string_view> runs;
    for (std::size_t at = 0; at < file.size();) {
        std::size_t end = std::min(file.size(), at + ReadBytes);
        if (end < file.size())
            end = file.rfind('\n', end - 1) + 1;
        runs.emplace_back(file.data() + at, end - at);
        at = end;
    }
    return runs;
}

void Measure(std::size_t cards)
{
    const std::string file = BenchCardFile(cards);
    const std::vector<std::string_view> runs = ReadRuns(file);
    std::vector<char> buffer(ReadBytes);
    // Each run is copied where a read would put it before it is scanned.
    const auto eachRun = [&](const std::function<void(std::string_view)>& scan) {
        for (const std::string_view run : runs) {
            std::memcpy(buffer.data(), run.data(), run.size());
            scan({buffer.data(), run.size()});
        }
    };
    std::vector<BlockWidth> widths = {BlockWidth::Sse2};
    if (WidestBlocks() == BlockWidth::Avx2)
        widths.push_back(BlockWidth::Avx2);
    std::size_t listed = 0;
    std::size_t plain = 0;
    std::vector<std::function<void()>> subjects = {
        [&] { eachRun([](std::string_view run) { std::memchr(run.data(), 0, 0); }); }};
    for (const BlockWidth width : widths) {
        subjects.push_back([&, width] {
            PackedTexts headers;
            headers.reserveBytes(file.size());
            eachRun([&](std::string_view run) { ListHeaders(run, headers, width); });
            listed = headers.size();
        });
        subjects.push_back([&, width] {
            plain = 0;
            eachRun([&](std::string_view run) {
                std::size_t shown = 0;
                plain += PlainLinesUpTo(run, "[nowhere] 2024/05/14", shown, width).count;
            });
        });
    }
    const std::vector<Spread> times = InTurn(subjects);
    if (listed != cards || plain == 0) {
        std::fprintf(stderr, "the scans found %zu headers and %zu plain lines\n", listed, plain);
        std::exit(1);
    }
    const double floor = times[0].median;
    std::printf("%7zu cards, %6.2f MiB: copy floor %7.3f ms [%.3f-%.3f]\n", cards,
                static_cast<double>(file.size()) / (1024.0 * 1024.0), floor, times[0].low,
                times[0].high);
    for (std::size_t at = 0; at < widths.size(); ++at) {
        const Spread& list = times[1 + 2 * at];
        const Spread& lines = times[2 + 2 * at];
        std::printf("  %s  ListHeaders %7.3f ms [%.3f-%.3f] ratio %.2f   PlainLinesUpTo %7.3f ms "
                    "[%.3f-%.3f] ratio %.2f\n",
                    widths[at] == BlockWidth::Avx2 ? "AVX2" : "SSE2", list.median, list.low,
                    list.high, list.median / floor, lines.median, lines.low, lines.high,
                    lines.median / floor);
    }
    if (widths.size() == 2)
        std::printf("  AVX2 against SSE2, over the floor: listing %.2f, plain lines %.2f\n",
                    (times[3].median - floor) / (times[1].median - floor),
                    (times[4].median - floor) / (times[2].median - floor));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::size_t> counts;
    for (int arg = 1; arg < argc; ++arg)
        counts.push_back(std::strtoul(argv[arg], nullptr, 10));
    if (counts.empty())
        counts = {100000, 1000000};
    std::printf("Block scans against copying the bytes read; median [quartiles] of %d runs\n",
                Repeats);
    for (const std::size_t cards : counts)
        Measure(cards);
    return 0;
}
