/*
 * Writes the new file while keeping its length, fingerprint and first Ctrl-Z current. Bytes that
 * may hold the mark go through note; add skips that search.
 */
#include "store/rewrite/RewriteOutput.h"

#include "platform/io/TextFile.h"
#include "platform/io/TextFileBytes.h"

void RewriteOutput::writeLine(std::string_view text, std::string_view end)
{
    add(text);
    add(end);
}

void RewriteOutput::writeBytes(std::string_view bytes)
{
    file_.writeBytes(bytes);
    note(bytes);
}

void RewriteOutput::writeRestOf(TextFile& in)
{
    in.copyRestTo(file_, [this](std::string_view bytes) { note(bytes); });
}

void RewriteOutput::note(std::string_view bytes)
{
    if (endMark_ < 0) {
        const std::size_t mark = bytes.find(EndOfFile);
        if (mark != std::string_view::npos)
            endMark_ = length_ + static_cast<off_t>(mark);
    }
    // Must follow the search, which needs length_ without these bytes: 100 written before and a
    // mark at 5 give 105.
    count(bytes);
}

void RewriteOutput::add(std::string_view bytes)
{
    file_.writeBytes(bytes);
    count(bytes);
}

void RewriteOutput::count(std::string_view bytes)
{
    print_.add(bytes);
    length_ += static_cast<off_t>(bytes.size());
}
