#include "CardRewrite.h"

#include "CardLines.h"
#include "RecordedCopy.h"

#include <algorithm>
#include <string_view>

RemovedCards CopyWithoutCard(const std::string& header, RecordedCopy& copy)
{
    RemovedCards removed;
    std::size_t listed = 0;
    const auto next = [&] {
        const std::string_view line = copy.readLine();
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
            bool inFile = !copy.atEnd();
            do {
                line = next();
                if (card != nullptr && inFile && !EndsBody(line))
                    card->lines.emplace_back(line);
                inFile = true;
            } while (!EndsBody(line) && !copy.atEnd());
            // The line that ended the body is kept without being compared,
            // so an identical header right after it stays.
            if (!EndsBody(line))
                break;
        }
        if (!IsDroppedByRewrite(line))
            copy.keep(KeptEnd::CrLf);
    } while (!copy.atEnd());
    removed.changes = copy.finish(HiddenTail::LeftOut);
    return removed;
}

std::vector<std::size_t> CopyWithCardsBack(const RemovedCards& removed, RecordedCopy& copy)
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
            copy.put(line);
        places.push_back(listed++);
        ++next;
    };
    // The end test comes first, so an empty file gains no empty line.
    while (!copy.atEnd()) {
        const std::string_view line = copy.readLine();
        if (IsListedHeader(line)) {
            while (next != pending.end() && (*next)->position <= listed)
                putBack();
            ++listed;
        }
        copy.keep(KeptEnd::CrLf);
    }
    while (next != pending.end())
        putBack();
    copy.finish(HiddenTail::LeftOut);
    return places;
}

BodyCopy CopyWithBody(std::size_t position, const std::string& header,
                      const std::vector<std::string>& body, RecordedCopy& copy,
                      ReplacedBody& replaced)
{
    std::size_t listed = 0;
    // The end test comes first, so an empty file gains no empty line.
    while (!copy.atEnd()) {
        const std::string_view line = copy.readLine();
        if (!IsListedHeader(line) || listed++ != position) {
            copy.keep(KeptEnd::AsRead);
            continue;
        }
        if (line != header)
            return BodyCopy::CardNotThere;
        // A header left without its end would be joined with the body.
        copy.keep(body.empty() ? KeptEnd::AsRead : KeptEnd::CrLf);

        // The body runs to the next line holding "[", as when it is read.
        std::vector<std::string> old;
        bool bodyEnded = false;
        while (!bodyEnded && !copy.atEnd()) {
            const std::string_view bodyLine = copy.readLine();
            bodyEnded = EndsBody(bodyLine);
            if (!bodyEnded)
                old.emplace_back(bodyLine);
        }
        if (old == body)
            return BodyCopy::Unchanged;
        for (const std::string& bodyLine : body)
            copy.put(bodyLine);
        if (bodyEnded)
            copy.keep(KeptEnd::AsRead);
        while (!copy.atEnd()) {
            copy.readLine();
            copy.keep(KeptEnd::AsRead);
        }
        replaced.lines = std::move(old);
        replaced.changes = copy.finish(HiddenTail::Kept);
        return BodyCopy::Replaced;
    }
    return BodyCopy::CardNotThere;
}
