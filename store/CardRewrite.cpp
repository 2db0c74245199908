#include "CardRewrite.h"

#include "CardLines.h"
#include "TextFile.h"

#include <algorithm>
#include <string_view>

RemovedCards CopyWithoutCard(const std::string& header, TextFile& in, TextFile& out)
{
    RemovedCards removed;
    std::size_t listed = 0;
    const auto next = [&] {
        const std::string_view line = in.readLine();
        listed += IsListedHeader(line) ? 1 : 0;
        return line;
    };
    // At least one pass, even for an empty file.
    do {
        std::string_view line = next();
        if (line == header) {
            // A header the list does not show cannot be asked back.
            RemovedCard* card = nullptr;
            if (IsListedHeader(line)) {
                removed.cards.push_back({listed - 1, {std::string(line)}});
                card = &removed.cards.back();
            }
            // Reading at the end yields an empty line that the file does not
            // hold: it is not part of the card.
            bool inFile = !in.atEnd();
            do {
                line = next();
                if (card != nullptr && inFile && !EndsBody(line))
                    card->lines.emplace_back(line);
                inFile = true;
            } while (!EndsBody(line) && !in.atEnd());
            // The line that ended the body is kept without being compared,
            // so an identical header right after it stays.
            if (!EndsBody(line))
                break;
        }
        if (!IsDroppedByRewrite(line))
            out.writeLine(line);
    } while (!in.atEnd());
    return removed;
}

std::vector<std::size_t> CopyWithCardsBack(const RemovedCards& removed, TextFile& in, TextFile& out)
{
    std::vector<const RemovedCard*> pending;
    for (const RemovedCard& card : removed.cards)
        pending.push_back(&card);
    std::stable_sort(
        pending.begin(), pending.end(),
        [](const RemovedCard* a, const RemovedCard* b) { return a->position < b->position; });

    std::vector<std::size_t> places;
    std::size_t listed = 0;
    auto next = pending.begin();
    const auto putBack = [&] {
        for (const std::string& line : (*next)->lines)
            out.writeLine(line);
        places.push_back(listed++);
        ++next;
    };
    // The end test comes first, so an empty file gains no empty line.
    while (!in.atEnd()) {
        const std::string_view line = in.readLine();
        if (IsListedHeader(line)) {
            while (next != pending.end() && (*next)->position <= listed)
                putBack();
            ++listed;
        }
        out.writeLine(line);
    }
    while (next != pending.end())
        putBack();
    return places;
}
