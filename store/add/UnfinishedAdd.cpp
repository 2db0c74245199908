#include "store/add/UnfinishedAdd.h"

#include "platform/io/Crc32c.h"
#include "platform/io/Folders.h"
#include "platform/io/PosixCalls.h"
#include "platform/io/TextFile.h"

#include <fcntl.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace
{

struct Note {
    off_t before = 0;
    off_t after = 0;
    std::uint32_t checksum = 0;
    // Version 1.0.0 wrote the two lengths only.
    bool checked = true;
};

// Reads "<before> <after> <checksum in hex>", or the two lengths alone;
// false for anything else, such as a note whose bytes never reached the disk.
bool ParseNote(std::string_view text, Note& note)
{
    const char* end = text.data() + text.size();
    const auto before = std::from_chars(text.data(), end, note.before);
    if (before.ec != std::errc() || before.ptr == end || *before.ptr != ' ')
        return false;
    const auto after = std::from_chars(before.ptr + 1, end, note.after);
    if (after.ec != std::errc() || note.before > note.after)
        return false;
    if (after.ptr == end) {
        note.checked = false;
        return true;
    }
    if (*after.ptr != ' ')
        return false;
    const auto checksum = std::from_chars(after.ptr + 1, end, note.checksum, 16);
    return checksum.ec == std::errc() && checksum.ptr == end;
}

std::string NoteText(const Note& note)
{
    char checksum[8];
    const auto written = std::to_chars(checksum, checksum + sizeof checksum, note.checksum, 16);
    return std::to_string(note.before) + " " + std::to_string(note.after) + " " +
           std::string(checksum, written.ptr);
}

// The checksum of the file's bytes from before to after.
std::uint32_t ChecksumOf(int fd, off_t before, off_t after)
{
    std::vector<char> buffer(TextFile::BufferSize);
    std::uint32_t crc = 0;
    for (off_t at = before; at < after;) {
        const auto wanted = static_cast<std::size_t>(
            std::min<off_t>(after - at, static_cast<off_t>(buffer.size())));
        const std::size_t got = posix::ReadAt(fd, buffer.data(), wanted, at);
        if (got == 0)
            break;
        crc = Crc32c(std::string_view(buffer.data(), got), crc);
        at += static_cast<off_t>(got);
    }
    return crc;
}

// Whether the card the note speaks of is all there in the file open at fd.
bool HoldsTheWholeCard(int fd, off_t size, const Note& note)
{
    return size >= note.after &&
           (!note.checked || ChecksumOf(fd, note.before, note.after) == note.checksum);
}

} // namespace

UnfinishedAdd::UnfinishedAdd(const std::string& cardFile)
    : cardFile_(cardFile), noteFile_(JoinPath(FolderOf(cardFile), "." + NameOf(cardFile) + ".add"))
{
}

void UnfinishedAdd::begin(off_t lengthBefore, off_t lengthAfter, std::uint32_t checksum)
{
    posix::RemoveIfPresent(noteFile_);
    TextFile note;
    note.createNew(noteFile_);
    note.writeLine(NoteText({lengthBefore, lengthAfter, checksum}));
    note.sync();
    note.close();
    // The note is new: its name is on disk only once its folder is.
    SyncFolder(FolderOf(noteFile_));
}

void UnfinishedAdd::end()
{
    posix::RemoveIfPresent(noteFile_);
    SyncFolder(FolderOf(noteFile_));
}

void UnfinishedAdd::cutBack(off_t lengthBefore)
{
    syncCardFileAfter([&](int, off_t) { posix::TruncatePath(cardFile_, lengthBefore); });
    end();
}

void UnfinishedAdd::repairLeftover()
{
    struct stat status = {};
    if (!posix::Stat(noteFile_, status))
        return;
    Note note;
    TextFile noteFile;
    noteFile.openForReading(noteFile_);
    const bool parsed = ParseNote(noteFile.readLine(), note);
    noteFile.close();
    // A note that cannot be read was never synced, so its append never
    // started: there is nothing to cut.
    if (parsed)
        syncCardFileAfter([&](int fd, off_t size) {
            // A file shorter than before was not left by this card: cutting
            // it "back" would make it longer.
            if (size >= note.before && !HoldsTheWholeCard(fd, size, note))
                posix::TruncatePath(cardFile_, note.before);
        });
    // Only once the card file is on disk as it should be.
    end();
}

void UnfinishedAdd::syncCardFileAfter(const std::function<void(int fd, off_t size)>& change)
{
    struct stat status = {};
    const int fd = posix::OpenPlainFile(cardFile_, O_RDONLY, 0, &status);
    try {
        change(fd, status.st_size);
        posix::Sync(fd);
    } catch (...) {
        posix::CloseQuietly(fd);
        throw;
    }
    posix::Close(fd);
}
