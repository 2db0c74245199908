#include "window/CardMatcher.h"

#include "platform/io/LineCursor.h"
#include "window/CardListModel.h"
#include "window/ShownText.h"

#include <algorithm>
#include <cstring>

namespace
{

// Eight bytes at a time: a million bodies are looked at when the field opens.
bool IsAscii(std::string_view bytes)
{
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    std::uint64_t seen = 0;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        seen |= word;
    }
    for (; at < bytes.size(); ++at)
        seen |= static_cast<unsigned char>(bytes[at]);
    return (seen & HighBits) == 0;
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
    const char* end = text.data() + text.size() - sought.size() + 1;
    const char lower = sought.front();
    const char upper = UpperAscii(lower);
    // The next place of the first byte in each case, each searched once.
    const char* nextLower = Find(text.data(), end, lower);
    const char* nextUpper = upper == lower ? end : Find(text.data(), end, upper);
    while (nextLower != end || nextUpper != end) {
        const char* at = std::min(nextLower, nextUpper);
        if (std::equal(sought.begin() + 1, sought.end(), at + 1,
                       [](char s, char t) { return s == LowerAscii(t); }))
            return true;
        if (at == nextLower)
            nextLower = Find(at + 1, end, lower);
        else
            nextUpper = Find(at + 1, end, upper);
    }
    return false;
}

} // namespace

void CardMatcher::setBodies(PackedTexts bodies)
{
    bodies_ = std::move(bodies);
    hasBodies_ = true;
    // One body a card, even when the file changed since the list was read.
    const auto cards = static_cast<std::size_t>(cards_.rowCount());
    while (bodies_.size() < cards)
        bodies_.append(std::string_view());
    while (bodies_.size() > cards)
        bodies_.erase(bodies_.size() - 1);
    kinds_.clear();
    folded_.clear();
    // Most files are plain ASCII throughout: then no card needs a kind.
    if (IsAscii(cards_.headers().bytes()) && IsAscii(bodies_.bytes()))
        return;
    kinds_.reserve(cards);
    for (std::size_t card = 0; card < cards; ++card)
        kinds_.push_back(kindOf(static_cast<int>(card)));
}

void CardMatcher::forgetBodies()
{
    hasBodies_ = false;
    bodies_ = PackedTexts();
    kinds_ = {};
    folded_ = {};
}

void CardMatcher::insertCards(int first, int count)
{
    if (!hasBodies_)
        return;
    for (int card = first; card < first + count; ++card) {
        bodies_.insert(static_cast<std::size_t>(card), std::string_view());
        const std::uint32_t kind = kindOf(card);
        if (kinds_.empty() && kind == Plain)
            continue;
        // The first card that is not plain gives every card its kind.
        if (kinds_.empty())
            kinds_.assign(bodies_.size() - 1, Plain);
        kinds_.insert(kinds_.begin() + card, kind);
    }
}

void CardMatcher::removeCards(int first, int count)
{
    if (!hasBodies_)
        return;
    for (int card = first + count - 1; card >= first; --card)
        bodies_.erase(static_cast<std::size_t>(card));
    if (!kinds_.empty())
        kinds_.erase(kinds_.begin() + first, kinds_.begin() + first + count);
}

std::uint32_t CardMatcher::kindOf(int card)
{
    if (IsAscii(cards_.header(card)) && IsAscii(body(card)))
        return Plain;
    folded_.push_back(foldedText(card));
    return static_cast<std::uint32_t>(folded_.size() - 1);
}

std::string_view CardMatcher::body(int card) const
{
    const auto at = static_cast<std::size_t>(card);
    return hasBodies_ && at < bodies_.size() ? bodies_[at] : std::string_view();
}

QString CardMatcher::foldedText(int card) const
{
    const std::string_view header = cards_.header(card);
    // The body's lines joined by LF, as the find field has always searched
    // them: empty lines before the first that is not are left out.
    std::string joined;
    for (LineCursor cursor(body(card)); !cursor.atEnd();) {
        const std::string_view line = cursor.next();
        if (!joined.empty())
            joined += '\n';
        joined += line;
    }
    QString text;
    text.reserve(static_cast<qsizetype>(header.size() + 1 + joined.size()));
    text += ShownText(header);
    // Line by line, as the editor shows them.
    const std::string_view lines = joined;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', start), lines.size());
        text += QLatin1Char('\n');
        text += ShownText(lines.substr(start, end - start));
        start = end + 1;
    }
    return std::move(text).toCaseFolded();
}

void CardMatcher::seek(const QString& text)
{
    sought_ = text.toCaseFolded();
    const bool ascii =
        std::all_of(sought_.begin(), sought_.end(), [](QChar c) { return c.unicode() < 0x80; });
    // A body is kept with its line ends: a text that holds one is matched
    // against the folded text, whose lines are joined as the field shows them.
    const bool acrossLines =
        sought_.contains(QLatin1Char('\n')) || sought_.contains(QLatin1Char('\r'));
    soughtKind_ = !ascii        ? Sought::NotPlain
                  : acrossLines ? Sought::PlainAcrossLines
                                : Sought::Plain;
    plainSought_ = ascii ? sought_.toLatin1().toStdString() : std::string();
}

bool CardMatcher::holds(int card) const
{
    if (sought_.isEmpty())
        return true;
    const std::uint32_t kind = kindAt(card);
    if (hasBodies_ && kind != Plain)
        return folded_[kind].contains(sought_);
    if (!hasBodies_ && !IsAscii(cards_.header(card)))
        return foldedText(card).contains(sought_);
    // Plain text folds to plain text.
    switch (soughtKind_) {
    case Sought::NotPlain:
        return false;
    case Sought::PlainAcrossLines:
        return foldedText(card).contains(sought_);
    case Sought::Plain:
        break;
    }
    return HoldsIgnoringCase(cards_.header(card), plainSought_) ||
           HoldsIgnoringCase(body(card), plainSought_);
}
