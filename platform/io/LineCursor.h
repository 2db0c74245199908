#pragma once

#include "platform/io/TextFileBytes.h"

#include <cstddef>
#include <cstring>
#include <string.h>
#include <string_view>

// Takes the lines of a run of whole lines (TextFile::readWholeLines) one by
// one, by the rules TextFile::readLine keeps: a line ends at a CR, and an LF
// right after that CR goes with it.
class LineCursor final
{
public:
    explicit LineCursor(std::string_view lines)
        : at_(lines.data()), end_(lines.data() + lines.size())
    {
    }

    bool atEnd() const { return at_ == end_; }
    // Where the next line starts.
    const char* position() const { return at_; }

    // The next line without its end.
    std::string_view next()
    {
        const char* start = at_;
        const auto* cr = static_cast<const char*>(std::memchr(at_, CarriageReturn, end_ - at_));
        if (cr == nullptr) {
            at_ = end_;
            endedWithCrLf_ = false;
            return {start, static_cast<std::size_t>(end_ - start)};
        }
        at_ = cr + 1;
        endedWithCrLf_ = at_ < end_ && *at_ == LineFeed;
        at_ += endedWithCrLf_ ? 1 : 0;
        return {start, static_cast<std::size_t>(cr - start)};
    }
    // Whether the line next() gave last ended with CR LF, as every line
    // written is.
    bool lastEndedWithCrLf() const { return endedWithCrLf_; }

private:
    const char* at_;
    const char* end_;
    bool endedWithCrLf_ = false;
};

// Whether a line starts at `at` within lines, which start with a line.
inline bool StartsLine(std::string_view lines, const char* at)
{
    const char* begin = lines.data();
    if (at == begin)
        return true;
    if (at[-1] == CarriageReturn)
        return at == begin + lines.size() || *at != LineFeed;
    return at[-1] == LineFeed && at - begin >= 2 && at[-2] == CarriageReturn;
}

// Where the line holding at starts, from a line's start, from, on.
inline const char* LineStartBefore(const char* from, const char* at)
{
    const void* cr = ::memrchr(from, CarriageReturn, static_cast<std::size_t>(at - from));
    if (cr == nullptr)
        return from;
    const char* next = static_cast<const char*>(cr) + 1;
    return next < at && *next == LineFeed ? next + 1 : next;
}
