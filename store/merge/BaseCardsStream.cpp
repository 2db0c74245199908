#include "store/merge/BaseCardsStream.h"

#include "platform/io/LineCursor.h"
#include "platform/io/TextFileBytes.h"
#include "store/format/CardFileBytes.h"

#include <cstring>

BaseCardsStream::BaseCardsStream(std::size_t fileSize)
{
    // As SplitCards reserves: pages a file of longer cards leaves unused
    // are never touched.
    pieces_.reserve(fileSize / 64 + 1);
    // The lines before the first card, a piece of their own though empty.
    pieces_.add(KeyHash({}), 0);
}

void BaseCardsStream::add(std::string_view lines)
{
    // Headers found by their "[" as SplitCards finds them; from is always
    // where a line starts.
    const char* end = lines.data() + lines.size();
    for (const char* from = lines.data(); from < end;) {
        const auto* bracket = static_cast<const char*>(std::memchr(from, CardStart, end - from));
        const char* lineStart = bracket == nullptr ? end : LineStartBefore(from, bracket);
        addBody(from, lineStart);
        if (bracket == nullptr)
            break;
        closePiece();
        LineCursor cursor({lineStart, static_cast<std::size_t>(end - lineStart)});
        pieces_.add(KeyHash(cursor.next()), 0);
        from = cursor.position();
    }
    // The run's bytes go with the buffer.
    spillRun();
}

void BaseCardsStream::addBody(const char* from, const char* to)
{
    for (LineCursor cursor({from, static_cast<std::size_t>(to - from)}); !cursor.atEnd();) {
        const char* lineStart = cursor.position();
        const std::string_view line = cursor.next();
        if (IsDroppedByRewrite(line))
            continue;
        if (cursor.lastEndedWithCrLf() && runEnd_ == lineStart) {
            runEnd_ = cursor.position();
            continue;
        }
        spillRun();
        if (cursor.lastEndedWithCrLf()) {
            runStart_ = lineStart;
            runEnd_ = cursor.position();
            continue;
        }
        spilled_.add(line);
        spilled_.add(CrLf);
        hasSpilled_ = true;
    }
}

void BaseCardsStream::spillRun()
{
    if (runStart_ != runEnd_) {
        spilled_.add({runStart_, static_cast<std::size_t>(runEnd_ - runStart_)});
        hasSpilled_ = true;
    }
    runStart_ = runEnd_ = nullptr;
}

void BaseCardsStream::closePiece()
{
    const std::string_view run(runStart_, static_cast<std::size_t>(runEnd_ - runStart_));
    if (hasSpilled_) {
        spilled_.add(run);
        pieces_.setLastBody(spilled_.value());
        spilled_ = ByteHash();
        hasSpilled_ = false;
    } else {
        pieces_.setLastBody(ByteHash::of(run));
    }
    runStart_ = runEnd_ = nullptr;
}

BaseCards BaseCardsStream::finish()
{
    closePiece();
    return BaseCards(std::move(pieces_));
}
