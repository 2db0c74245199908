#pragma once

#include "platform/io/PackedTexts.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class CardListModel;

// Whether a card holds the text sought, as the window shows its header and
// body, ignoring case. The bodies stay the bytes the card file holds; only
// the cards that are not plain ASCII keep a folded text, so searching a
// million plain cards costs a pass over their bytes and nothing more.
class CardMatcher final
{
public:
    explicit CardMatcher(const CardListModel& cards) : cards_(cards) {}

    bool hasBodies() const { return hasBodies_; }
    // The body of each card in list order, its lines as the file holds
    // them, line ends and all.
    void setBodies(PackedTexts bodies);
    // Until bodies are set again, cards are found by their headers.
    void forgetBodies();
    // Cards that came, found by their headers until bodies are set again;
    // cards that went.
    void insertCards(int first, int count);
    void removeCards(int first, int count);

    // Folds text once for every card; empty finds every card.
    void seek(const QString& text);
    bool holds(int card) const;

private:
    static constexpr std::uint32_t Plain = UINT32_MAX;

    // Plain, or where the folded text of a card that is not plain goes.
    std::uint32_t kindOf(int card);
    // The header and body as the window shows them, folded.
    QString foldedText(int card) const;
    std::string_view body(int card) const;
    std::uint32_t kindAt(int card) const
    {
        return kinds_.empty() ? Plain : kinds_[static_cast<std::size_t>(card)];
    }

    const CardListModel& cards_;
    bool hasBodies_ = false;
    PackedTexts bodies_;
    // Per card: Plain when header and body are ASCII, else where its folded
    // text is in folded_; empty when every card is plain.
    std::vector<std::uint32_t> kinds_;
    std::vector<QString> folded_;

    // What a plain card is searched for: nothing it can hold, the folded
    // text (a line end is matched across lines), or plainSought_.
    enum class Sought { NotPlain, PlainAcrossLines, Plain };
    QString sought_;
    Sought soughtKind_ = Sought::Plain;
    // The text sought as ASCII lower case.
    std::string plainSought_;
};
