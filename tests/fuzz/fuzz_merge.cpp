// Merges a conflict copy into a card file against a base, all three built
// from the fuzzer's input, as untrusted as a copy another computer made, and
// checks what any merge must keep: a copy equal to the file changes not a
// byte; with no base, every card of either file is in the result; when the
// file is the base, the result holds exactly the copy's cards. The reminder
// file's merge is held to the first promise too.
//
// Input: one control byte (bit 0: no base), then the base, the file and the
// copy, each after a two-byte length (low byte first), cut short where the
// input ends.

#include "store/merge/MergeUnits.h"
#include "store/merge/ThreeWayMerge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace
{

void Require(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

std::string_view Next(std::string_view& input)
{
    if (input.size() < 2) {
        const std::string_view rest = input;
        input = {};
        return rest;
    }
    const std::size_t length =
        static_cast<unsigned char>(input[0]) |
        (static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8);
    input.remove_prefix(2);
    const std::string_view part = input.substr(0, length);
    input.remove_prefix(part.size());
    return part;
}

// Whether every card of from has a piece of the same key and body in into.
// The lines before the first card are left aside: a merge may join two
// sides' such lines into one piece.
bool EveryCardIn(const SplitFile& from, const SplitFile& into)
{
    for (std::size_t at = 1; at < from.units.size(); ++at) {
        const MergeUnit& unit = from.units[at];
        bool found = false;
        for (const MergeUnit& other : into.units)
            if (other.key == unit.key && SameBody(other, unit)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

// How many pieces with each key the cards hold, the lines before the first
// card aside.
std::map<std::string_view, int> CardKeys(const SplitFile& split)
{
    std::map<std::string_view, int> keys;
    for (std::size_t at = 1; at < split.units.size(); ++at)
        ++keys[split.units[at].key];
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool noBase = (data[0] & 1) != 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view base = Next(input);
    const std::string_view file = Next(input);
    const std::string_view copy = Next(input);
    const std::optional<std::string_view> given =
        noBase ? std::nullopt : std::optional<std::string_view>(base);

    Require(MergeCardFiles(given, file, file).bytes == file,
            "a copy equal to the file changes nothing");
    Require(MergeReminderFiles(given, file, file).bytes == file,
            "a reminder copy equal to the file changes nothing");

    const Merged merged = MergeCardFiles(given, file, copy);
    const SplitFile result = SplitCards(merged.bytes);
    if (noBase) {
        Require(EveryCardIn(SplitCards(file), result), "a union keeps every card of the file");
        Require(EveryCardIn(SplitCards(copy), result), "a union keeps every card of the copy");
    }
    const Merged fromBase = MergeCardFiles(file, file, copy);
    const SplitFile copySplit = SplitCards(copy);
    const SplitFile fromBaseSplit = SplitCards(fromBase.bytes);
    Require(CardKeys(fromBaseSplit) == CardKeys(copySplit),
            "a file still as the base takes the copy's cards");
    Require(EveryCardIn(copySplit, fromBaseSplit),
            "a file still as the base takes the copy's bodies");
    return 0;
}
