#include "store/merge/ReminderMerge.h"

#include "store/merge/JoinedBytes.h"
#include "store/merge/MergeUnits.h"
#include "store/reminder/ReminderLine.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

// A file's lines, each found by what it is the reminder of: its card's
// header, or for a line that cannot be read, the line itself. A card's
// second line is set against the other file's second line of that card.
class ReminderLines final
{
public:
    explicit ReminderLines(std::string_view bytes) : split_(SplitLines(bytes))
    {
        const std::size_t count = split_.units.size();
        keys_.reserve(count);
        when_.reserve(count);
        occurrence_.reserve(count);
        for (const MergeUnit& unit : split_.units) {
            const std::optional<ReminderLineParts> parts = ParseReminderLine(unit.key);
            // The first byte keeps a header apart from a line that reads
            // like one and is not.
            std::string key =
                parts ? "r" + std::string(parts->header) : "u" + std::string(unit.key);
            std::vector<std::uint32_t>& places = places_[key];
            occurrence_.push_back(static_cast<std::uint32_t>(places.size()));
            places.push_back(static_cast<std::uint32_t>(keys_.size()));
            keys_.push_back(std::move(key));
            when_.push_back(parts ? std::optional<Schedule>(parts->when) : std::nullopt);
        }
    }

    std::size_t size() const { return split_.units.size(); }
    const MergeUnit& line(std::size_t place) const { return split_.units[place]; }
    const std::optional<Schedule>& when(std::size_t place) const { return when_[place]; }
    std::string_view hiddenTail() const { return split_.hiddenTail; }

    // The place in this file of the line at place in other; none when this
    // file has none.
    std::optional<std::size_t> match(const ReminderLines& other, std::size_t place) const
    {
        const auto found = places_.find(other.keys_[place]);
        const std::uint32_t n = other.occurrence_[place];
        if (found == places_.end() || n >= found->second.size())
            return std::nullopt;
        return found->second[n];
    }

private:
    SplitFile split_;
    std::vector<std::string> keys_;
    std::vector<std::optional<Schedule>> when_;
    std::vector<std::uint32_t> occurrence_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> places_;
};

bool SameLine(const ReminderLines& one, std::optional<std::size_t> a, const ReminderLines& other,
              std::optional<std::size_t> b)
{
    if (!a || !b)
        return !a && !b;
    return one.line(*a).key == other.line(*b).key;
}

// Whether the copy's setting of a reminder both computers changed wins over
// the file's.
bool TheirsWins(const Schedule& mine, const Schedule& theirs)
{
    const bool sameRule =
        mine.repeat != Repeat::Never && mine.repeat == theirs.repeat && mine.start == theirs.start;
    return sameRule ? theirs.due > mine.due : theirs.due < mine.due;
}

} // namespace

Merged MergeReminderFiles(const std::optional<std::string_view>& base, std::string_view file,
                          std::string_view copy)
{
    const ReminderLines mine(file);
    const ReminderLines theirs(copy);
    const ReminderLines was(base.value_or(std::string_view()));
    const auto inBase = [&](const ReminderLines& lines, std::size_t place) {
        return base ? was.match(lines, place) : std::nullopt;
    };
    JoinedBytes out;
    out.reserve(file.size() + copy.size());
    MergeCounts counts;
    std::vector<bool> taken(theirs.size(), false);
    for (std::size_t place = 0; place < mine.size(); ++place) {
        const std::optional<std::size_t> before = inBase(mine, place);
        const std::optional<std::size_t> there = theirs.match(mine, place);
        const std::optional<std::size_t> here = place;
        if (!there) {
            // Removed there; kept when it changed here since.
            if (SameLine(was, before, mine, here))
                ++counts.removed;
            else
                out.add(mine.line(place).whole());
            continue;
        }
        taken[*there] = true;
        const bool changedHere = !SameLine(was, before, mine, here);
        const bool changedThere = !SameLine(was, before, theirs, there);
        const bool same = SameLine(mine, here, theirs, there);
        // A line that cannot be read is its own key, so it never differs.
        const bool takeTheirs =
            !same && changedThere &&
            (!changedHere || TheirsWins(*mine.when(place), *theirs.when(*there)));
        out.add(takeTheirs ? theirs.line(*there).whole() : mine.line(place).whole());
        if (takeTheirs)
            ++counts.changed;
    }
    for (std::size_t place = 0; place < theirs.size(); ++place) {
        if (taken[place])
            continue;
        // Removed here and not changed there since.
        if (SameLine(was, inBase(theirs, place), theirs, place))
            continue;
        out.add(theirs.line(place).whole());
        ++counts.added;
    }
    out.addRaw(mine.hiddenTail());
    return {out.take(), counts};
}
