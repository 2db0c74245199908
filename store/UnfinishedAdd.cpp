#include "UnfinishedAdd.h"

#include "Folders.h"
#include "PosixCalls.h"
#include "TextFile.h"

#include <charconv>

namespace
{

// Reads "<before> <after>"; false for anything else.
bool ParseLengths(std::string_view text, off_t& before, off_t& after)
{
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), end, before);
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ')
        return false;
    const auto second = std::from_chars(first.ptr + 1, end, after);
    return second.ec == std::errc() && second.ptr == end;
}

} // namespace

UnfinishedAdd::UnfinishedAdd(const std::string& cardFile)
    : cardFile_(cardFile), noteFile_(JoinPath(FolderOf(cardFile), "." + NameOf(cardFile) + ".add"))
{
}

void UnfinishedAdd::begin(off_t lengthBefore, off_t lengthAfter)
{
    // Not synced: the note is there for a process that ends part way, and
    // the system keeps what such a process wrote.
    posix::RemoveIfPresent(noteFile_);
    TextFile note;
    note.createNew(noteFile_);
    note.writeLine(std::to_string(lengthBefore) + " " + std::to_string(lengthAfter));
    note.close();
}

void UnfinishedAdd::end()
{
    posix::RemoveIfPresent(noteFile_);
}

void UnfinishedAdd::repairLeftover()
{
    struct stat status = {};
    if (!posix::Stat(noteFile_, status))
        return;
    off_t before = 0;
    off_t after = 0;
    TextFile note;
    note.openForReading(noteFile_);
    const bool parsed = ParseLengths(note.readLine(), before, after);
    note.close();
    // Only a file the card stopped part way in is cut: one that is shorter,
    // or holds the whole card or more, was not left by that card.
    if (parsed && posix::Stat(cardFile_, status) && status.st_size >= before &&
        status.st_size < after)
        posix::TruncatePath(cardFile_, before);
    posix::RemoveIfPresent(noteFile_);
}
