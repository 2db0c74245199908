// Merges a conflict copy into a card file against a base, all three built
// from the fuzzer's input, as untrusted as a copy another computer made, and
// checks what any merge must keep: a copy equal to the file changes not a
// byte; with no base, every card of either file is in the result; when the
// file is the base, the result holds exactly the copy's cards. The same
// bytes are merged as reminders.txt, its base and a copy of it: every line
// of the result is one of the file's or the copy's, no card's reminder is
// doubled, and with no base no card's reminder and no unreadable line is
// lost. The bases kept on disk are read back damaged and from the same
// untrusted bytes (BaseChecks).
//
// Input: one control byte (bit 0: no base), then the base, the file, the
// copy and what to damage, each after a two-byte length (low byte first),
// cut short where the input ends.

#include "store/merge/MergeUnits.h"
#include "store/merge/ReminderMerge.h"
#include "store/merge/ThreeWayMerge.h"
#include "store/reminder/ReminderLine.h"
#include "tests/fuzz/BaseChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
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

// How many lines each card's reminder takes, and the lines that cannot be
// read, each once.
struct ReminderKeys {
    std::map<std::string_view, int> cards;
    std::set<std::string_view> unreadable;
    std::set<std::string_view> lines;
};

ReminderKeys KeysOfReminders(const SplitFile& split)
{
    ReminderKeys keys;
    for (const MergeUnit& unit : split.units) {
        keys.lines.insert(unit.key);
        if (const std::optional<ReminderLineParts> parts = ParseReminderLine(unit.key))
            ++keys.cards[parts->header];
        else
            keys.unreadable.insert(unit.key);
    }
    return keys;
}

void CheckReminderMerge(const std::optional<std::string_view>& base, std::string_view file,
                        std::string_view copy)
{
    const Merged merged = MergeReminderFiles(base, file, copy);
    const ReminderKeys mine = KeysOfReminders(SplitLines(file));
    const ReminderKeys theirs = KeysOfReminders(SplitLines(copy));
    const ReminderKeys result = KeysOfReminders(SplitLines(merged.bytes));
    for (const std::string_view line : result.lines)
        Require(mine.lines.count(line) != 0 || theirs.lines.count(line) != 0,
                "a merged reminder line is the file's or the copy's");
    for (const auto& [header, count] : result.cards) {
        const auto here = mine.cards.find(header);
        const auto there = theirs.cards.find(header);
        Require(count <= std::max(here == mine.cards.end() ? 0 : here->second,
                                  there == theirs.cards.end() ? 0 : there->second),
                "no card's reminder is doubled");
    }
    if (base)
        return;
    for (const ReminderKeys* side : {&mine, &theirs}) {
        for (const auto& card : side->cards)
            Require(result.cards.count(card.first) != 0, "a union keeps every card's reminder");
        for (const std::string_view line : side->unreadable)
            Require(result.unreadable.count(line) != 0, "a union keeps every unreadable line");
    }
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
    const std::string_view damage = Next(input);
    const std::optional<std::string_view> given =
        noBase ? std::nullopt : std::optional<std::string_view>(base);

    Require(MergeCardFiles(given, file, file).bytes == file,
            "a copy equal to the file changes nothing");
    Require(MergeReminderFiles(given, file, file).bytes == file,
            "a reminder copy equal to the file changes nothing");

    CheckReminderMerge(given, file, copy);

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

    CheckBases(file, damage, base);
    return 0;
}
