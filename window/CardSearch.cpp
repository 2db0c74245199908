/*
 * Tells whether a card holds a text in any case. ASCII cards are compared byte by byte, unless the
 * sought text has a line feed; other cards go through a case-folded QString. setBodies() gives
 * each row a body and a kind, either Plain or an index into folded_, and insertCards() and
 * removeCards() keep bodies_ and kinds_ in step with the rows of cards_. seek() folds the sought
 * text and picks the comparison for plain cards, so it runs before holds(). Without bodies,
 * holds() leaves kinds_ alone and works from the header.
 */
#include "CardSearch.h"

#include "CardListModel.h"
#include "ShownText.h"

#include <algorithm>
#include <cstring>

namespace
{

bool IsAscii(std::string_view bytes)
{
    // ORing keeps any high bit that turns up: 0x41 | 0xC3 is 0xC3, not below 0x80. Empty input
    // counts as ASCII.
    unsigned char seen = 0;
    for (const char byte : bytes)
        seen |= static_cast<unsigned char>(byte);
    return seen < 0x80;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

const char* Find(const char* from, const char* end, char c)
{
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// Whether text holds sought, which is ASCII lower case, in any case.
bool HoldsIgnoringCase(std::string_view text, std::string_view sought)
{
    if (sought.size() > text.size())
        return false;
    // One past the last place a match can start: 5 bytes of text and 2 sought give offset 4, so
    // starts 0 to 3 are tried and at + 1 never reads past the text.
    const char* end = text.data() + text.size() - sought.size() + 1;
    // sought must not be empty; holds() answers for an empty text before it gets here.
    const char lower = sought.front();
    const char upper = UpperAscii(lower);
    // The next place of the first byte in each case, each searched once.
    const char* nextLower = Find(text.data(), end, lower);
    // A first byte without case, such as a digit, is searched through nextLower alone, or each
    // place would be tested twice.
    const char* nextUpper = upper == lower ? end : Find(text.data(), end, upper);
    while (nextLower != end || nextUpper != end) {
        const char* at = std::min(nextLower, nextUpper);
        if (std::equal(sought.begin() + 1, sought.end(), at + 1,
                       [](char s, char t) { return s == LowerAscii(t); }))
            return true;
        // Only the pointer just tried moves on; the other still marks an untested place.
        if (at == nextLower)
            nextLower = Find(at + 1, end, lower);
        else
            nextUpper = Find(at + 1, end, upper);
    }
    return false;
}

} // namespace

void CardSearch::setBodies(HeaderLines bodies)
{
    bodies_ = std::move(bodies);
    hasBodies_ = true;
    const int cards = cards_.rowCount();
    // Cards beyond the bodies given get empty ones, so every row has an entry.
    while (bodies_.size() < static_cast<std::size_t>(cards))
        bodies_.append(std::string_view());
    kinds_.clear();
    folded_.clear();
    kinds_.reserve(static_cast<std::size_t>(cards));
    for (int card = 0; card < cards; ++card)
        kinds_.push_back(kindOf(card));
}

void CardSearch::forgetBodies()
{
    hasBodies_ = false;
    bodies_ = HeaderLines();
    kinds_ = {};
    folded_ = {};
}

void CardSearch::insertCards(int first, int count)
{
    if (!hasBodies_)
        return;
    for (int card = first; card < first + count; ++card) {
        // The new rows must already be in cards_, since kindOf() reads their headers. The empty
        // body goes in first so that body(card) is the new card's, not its neighbour's.
        bodies_.insert(static_cast<std::size_t>(card), std::string_view());
        kinds_.insert(kinds_.begin() + card, kindOf(card));
    }
}

void CardSearch::removeCards(int first, int count)
{
    if (!hasBodies_)
        return;
    for (int card = first + count - 1; card >= first; --card)
        bodies_.erase(static_cast<std::size_t>(card));
    // folded_ keeps its entries, because erasing one would shift the indices the other cards hold
    // in kinds_.
    kinds_.erase(kinds_.begin() + first, kinds_.begin() + first + count);
}

std::uint32_t CardSearch::kindOf(int card)
{
    if (IsAscii(cards_.header(card)) && IsAscii(body(card)))
        return Plain;
    folded_.push_back(foldedText(card));
    return static_cast<std::uint32_t>(folded_.size() - 1);
}

std::string_view CardSearch::body(int card) const
{
    const auto at = static_cast<std::size_t>(card);
    return hasBodies_ && at < bodies_.size() ? bodies_[at] : std::string_view();
}

QString CardSearch::foldedText(int card) const
{
    const std::string_view header = cards_.header(card);
    const std::string_view lines = body(card);
    QString text;
    text.reserve(static_cast<qsizetype>(header.size() + 1 + lines.size()));
    text += ShownText(header);
    // Line by line, as the editor shows them.
    for (std::size_t start = 0; start < lines.size();) {
        // The last line may lack a line feed; find() then gives npos and min() takes the size. For
        // "ab\ncd" the ends are 2 and 5, and start becomes 6, which stops the loop.
        const std::size_t end = std::min(lines.find('\n', start), lines.size());
        text += QLatin1Char('\n');
        text += ShownText(lines.substr(start, end - start));
        start = end + 1;
    }
    return std::move(text).toCaseFolded();
}

void CardSearch::seek(const QString& text)
{
    sought_ = text.toCaseFolded();
    const bool ascii =
        std::all_of(sought_.begin(), sought_.end(), [](QChar c) { return c.unicode() < 0x80; });
    soughtKind_ = !ascii                                ? Sought::NotPlain
                  : sought_.contains(QLatin1Char('\n')) ? Sought::PlainAcrossLines
                                                        : Sought::Plain;
    plainSought_ = ascii ? sought_.toLatin1().toStdString() : std::string();
}

bool CardSearch::holds(int card) const
{
    if (sought_.isEmpty())
        return true;
    // kinds_ is empty while there are no bodies, so it may be indexed only when hasBodies_ is set.
    const bool plain =
        hasBodies_ ? kinds_[static_cast<std::size_t>(card)] == Plain : IsAscii(cards_.header(card));
    if (!plain) {
        return hasBodies_ ? folded_[kinds_[static_cast<std::size_t>(card)]].contains(sought_)
                          : foldedText(card).contains(sought_);
    }
    // Plain text folds to plain text.
    switch (soughtKind_) {
    case Sought::NotPlain:
        return false;
    case Sought::PlainAcrossLines:
        return foldedText(card).contains(sought_);
    case Sought::Plain:
        break;
    }
    // Searching header and body apart misses nothing: they are joined by a line feed, which
    // plainSought_ does not hold here.
    return HoldsIgnoringCase(cards_.header(card), plainSought_) ||
           HoldsIgnoringCase(body(card), plainSought_);
}
