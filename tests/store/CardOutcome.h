#pragma once

#include <set>
#include <string>
#include <vector>

// What a card file may hold after a routine was cut short, judged from the
// file before the routine and the file it makes when nothing stops it:
// every card the two share is there byte for byte, any other card of
// either is whole or gone, and no line holds a NUL byte, stops half way or
// was never written. Once the routine returned, its cards are those of the
// file it makes.
class CardOutcome final
{
public:
    CardOutcome(const std::string& before, const std::string& after);

    // The first promise bytes break, in words; empty when they keep all.
    std::string brokenBy(const std::string& bytes, bool returned) const;

    // The cards in bytes, each its header line and its body lines that are
    // not empty, apart by LF; what the first Ctrl-Z hides is left out. An
    // add ends a last line left without its end with an empty line, and
    // the next deletion drops it: the card is the same.
    static std::multiset<std::string> CardsIn(const std::string& bytes);

private:
    std::multiset<std::string> kept_;
    std::multiset<std::string> either_;
    std::multiset<std::string> after_;
    std::set<std::string> written_;
};
