#include "store/rewrite/CardRewrite.h"

#include "store/format/CardFileBytes.h"
#include "store/rewrite/RecordedCopy.h"
#include "store/scan/CardScan.h"

#include <algorithm>
#include <string_view>

CutCards CopyWithoutCard(const std::string& header, RecordedCopy& copy)
{
    CutCards removed;
    std::size_t listed = 0;
    const auto next = [&] {
        const std::string_view line = copy.readLine();
        listed += IsListedHeader(line) ? 1 : 0;
        return line;
    };
    // Lines kept as they are go in runs, up to the card's header; a line
    // that is dropped or ends otherwise than with CR LF is read on its own.
    // At least one pass, even for an empty file.
    do {
        if (copy.keepPlainLinesUpTo(header, listed) && copy.atEnd())
            break;
        std::string_view line = next();
        if (line == header) {
            // A header the list does not show cannot be asked back.
            CardLines* card = nullptr;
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

std::vector<std::size_t> CopyWithCardsBack(const std::vector<CardLines>& cards, RecordedCopy& copy)
{
    std::vector<const CardLines*> pending;
    for (const CardLines& card : cards)
        pending.push_back(&card);
    std::stable_sort(pending.begin(), pending.end(), [](const CardLines* a, const CardLines* b) {
        return a->position < b->position;
    });

    std::vector<std::size_t> places;
    std::size_t listed = 0;
    auto next = pending.begin();
    const auto putBack = [&] {
        for (const std::string& line : (*next)->lines)
            copy.put(line);
        places.push_back(listed++);
        ++next;
    };
    const auto cardComesBefore = [&] {
        return next != pending.end() && (*next)->position <= listed;
    };
    // Lines kept as they are go in runs, up to a header a card goes before.
    const auto plainlyKept = [&](std::string_view line) {
        if (IsListedHeader(line)) {
            if (cardComesBefore())
                return false;
            ++listed;
        }
        return true;
    };
    // The end test comes first, so an empty file gains no empty line.
    while (!copy.atEnd()) {
        if (copy.keepLinesWhile(KeptEnd::CrLf, plainlyKept) && copy.atEnd())
            break;
        const std::string_view line = copy.readLine();
        if (IsListedHeader(line)) {
            while (cardComesBefore())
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
                      const std::vector<std::string>& body, RecordedCopy& copy, OldBody& old)
{
    std::size_t before = position;
    // Lines before the card's header go as they are, in runs.
    const auto beforeTheCard = [&](std::string_view lines) {
        const char* card = FindHeaderAfter(lines, before);
        return card != nullptr ? static_cast<std::size_t>(card - lines.data()) : lines.size();
    };
    // The end test comes first, so an empty file gains no empty line.
    while (!copy.atEnd()) {
        // Stopped short of the end, it stopped at the card's header.
        copy.keepLinesUpTo(beforeTheCard);
        if (copy.atEnd())
            break;
        const std::string_view line = copy.readLine();
        if (line != header)
            return BodyCopy::CardNotThere;
        // A header left without its end would be joined with the body.
        copy.keep(body.empty() ? KeptEnd::AsRead : KeptEnd::CrLf);

        // The body runs to the next line holding "[", as when it is read.
        std::vector<std::string> was;
        bool bodyEnded = false;
        while (!bodyEnded && !copy.atEnd()) {
            const std::string_view bodyLine = copy.readLine();
            bodyEnded = EndsBody(bodyLine);
            if (!bodyEnded)
                was.emplace_back(bodyLine);
        }
        if (was == body)
            return BodyCopy::Unchanged;
        for (const std::string& bodyLine : body)
            copy.put(bodyLine);
        if (bodyEnded)
            copy.keep(KeptEnd::AsRead);
        copy.keepTheRest();
        old.lines = std::move(was);
        old.changes = copy.finish(HiddenTail::Kept);
        return BodyCopy::Replaced;
    }
    return BodyCopy::CardNotThere;
}
