/*
 * Judges the bytes that a cut-short routine left in a card file against the files before and after
 * it. The constructor boils both files down to sets, and brokenBy compares the bytes with those
 * sets alone, so one object can judge many states. Lines are compared raw, with their CR LF, and
 * cards as CardsIn joins them, without it.
 */
#include "tests/store/CardOutcome.h"

#include <algorithm>
#include <iterator>

namespace
{

// The lines before the first Ctrl-Z, each with its CR LF; the last one may
// lack it.
std::vector<std::string> VisibleLines(const std::string& bytes)
{
    const std::string visible = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < visible.size()) {
        const std::size_t end = visible.find("\r\n", start);
        // For "a", CR LF, "b" the first pass finds the CR at 1 and takes bytes 0 to 2; the second
        // finds none and takes the rest, so an unfinished last line is kept.
        const std::size_t next = end == std::string::npos ? visible.size() : end + 2;
        lines.push_back(visible.substr(start, next - start));
        start = next;
    }
    return lines;
}

bool EndsWithLineEnd(const std::string& line)
{
    return line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
}

bool IsListed(const std::string& line)
{
    return !line.empty() && line.front() == '[';
}

// Shows a line's bytes with the unprintable ones escaped.
std::string Shown(const std::string& line)
{
    static const char digits[] = "0123456789abcdef";
    std::string shown = "\"";
    for (const char c : line.substr(0, 60)) {
        // A plain char may be negative, which would index before digits; as unsigned, CR (13)
        // becomes \x0d.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            shown += c;
        } else {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
    }
    return shown + (line.size() > 60 ? "...\"" : "\"");
}

} // namespace

std::multiset<std::string> CardOutcome::CardsIn(const std::string& bytes)
{
    std::multiset<std::string> cards;
    std::string card;
    for (std::string line : VisibleLines(bytes)) {
        if (EndsWithLineEnd(line))
            line.resize(line.size() - 2);
        if (IsListed(line)) {
            if (!card.empty())
                cards.insert(card);
            // A card goes into the set only when the next header or the end is reached. Lines
            // ahead of the first header are dropped, because card is still empty there.
            card = line;
        } else if (!card.empty() && !line.empty()) {
            card += "\n" + line;
        }
    }
    if (!card.empty())
        cards.insert(card);
    return cards;
}

CardOutcome::CardOutcome(const std::string& before, const std::string& after)
    : after_(CardsIn(after))
{
    const std::multiset<std::string> old = CardsIn(before);
    // Multisets count twins: a card held once before and twice after stands once in kept_ (the
    // lower count) and twice in either_ (the higher).
    std::set_intersection(old.begin(), old.end(), after_.begin(), after_.end(),
                          std::inserter(kept_, kept_.end()));
    std::set_union(old.begin(), old.end(), after_.begin(), after_.end(),
                   std::inserter(either_, either_.end()));
    for (const std::string* file : {&before, &after})
        for (const std::string& line : VisibleLines(*file))
            written_.insert(line);
    // The line a new file starts with.
    written_.insert(" \r\n");
}

std::string CardOutcome::brokenBy(const std::string& bytes, bool returned) const
{
    // This looks at all the bytes, also those after a Ctrl-Z, which the checks below do not see.
    if (bytes.find('\0') != std::string::npos)
        return "a NUL byte";
    const std::vector<std::string> lines = VisibleLines(bytes);
    // Only a last line the file had before may lack its end.
    if (!lines.empty() && !EndsWithLineEnd(lines.back()) && written_.count(lines.back()) == 0)
        return "a half line at the end: " + Shown(lines.back());
    for (const std::string& line : lines)
        if (written_.count(line) == 0)
            return "a line never written: " + Shown(line);

    const std::multiset<std::string> cards = CardsIn(bytes);
    // upper_bound steps past all twins, so each distinct card is compared once.
    for (auto card = kept_.begin(); card != kept_.end(); card = kept_.upper_bound(*card))
        if (cards.count(*card) < kept_.count(*card))
            return "a card that was there is lost: " + Shown(*card);
    for (const std::string& card : cards)
        if (cards.count(card) > either_.count(card))
            return (either_.count(card) == 0 ? "a torn card: " : "a card held too often: ") +
                   Shown(card);
    if (returned && cards != after_)
        return "the change is lost after the routine returned";
    return {};
}
