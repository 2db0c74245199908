#include "store/add/UnfinishedAdd.h"

#include "platform/io/ByteHash.h"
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

// What a note checks the card's bytes by. Version 1.0.0 wrote the two
// lengths only, and builds before XXH3 the CRC-32C of the card's bytes;
// their notes are still read, as a start after an update may meet one.
enum class Check { LengthOnly, Crc32c, Xxh3 };

struct Note {
    off_t before = 0;
    off_t after = 0;
    Check check = Check::Xxh3;
    std::uint64_t checksum = 0;
};

// Sets an XXH3 hash apart from an earlier CRC-32C, which stands bare.
constexpr std::string_view Xxh3Mark = "xxh3:";

// Reads "<before> <after> xxh3:<hash in hex>", or what earlier versions
// wrote: "<before> <after> <CRC-32C in hex>" or the two lengths alone; false
// for anything else, such as a note whose bytes never reached the disk.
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
        note.check = Check::LengthOnly;
        return true;
    }
    if (*after.ptr != ' ')
        return false;
    std::string_view checksum(after.ptr + 1, static_cast<std::size_t>(end - after.ptr - 1));
    note.check = Check::Crc32c;
    if (checksum.substr(0, Xxh3Mark.size()) == Xxh3Mark) {
        note.check = Check::Xxh3;
        checksum.remove_prefix(Xxh3Mark.size());
    }
    const auto read = std::from_chars(checksum.data(), end, note.checksum, 16);
    return read.ec == std::errc() && read.ptr == end;
}

std::string NoteText(off_t before, off_t after, std::uint64_t checksum)
{
    char hex[16];
    const auto written = std::to_chars(hex, hex + sizeof hex, checksum, 16);
    return std::to_string(before) + " " + std::to_string(after) + " " + std::string(Xxh3Mark) +
           std::string(hex, written.ptr);
}

// Hands take the file's bytes from before to after, a buffer at a time.
void ReadBetween(int fd, off_t before, off_t after,
                 const std::function<void(std::string_view bytes)>& take)
{
    std::vector<char> buffer(TextFile::BufferSize);
    for (off_t at = before; at < after;) {
        const auto wanted = static_cast<std::size_t>(
            std::min<off_t>(after - at, static_cast<off_t>(buffer.size())));
        const std::size_t got = posix::ReadAt(fd, buffer.data(), wanted, at);
        if (got == 0)
            break;
        take(std::string_view(buffer.data(), got));
        at += static_cast<off_t>(got);
    }
}

// Whether the card's bytes in the file open at fd are the ones the note
// checks them against.
bool ChecksumMatches(int fd, const Note& note)
{
    switch (note.check) {
    case Check::LengthOnly:
        return true;
    case Check::Crc32c: {
        std::uint32_t crc = 0;
        ReadBetween(fd, note.before, note.after,
                    [&](std::string_view bytes) { crc = Crc32c(bytes, crc); });
        return crc == note.checksum;
    }
    case Check::Xxh3: {
        ByteHash hash;
        ReadBetween(fd, note.before, note.after, [&](std::string_view bytes) { hash.add(bytes); });
        return hash.value() == note.checksum;
    }
    }
    return false;
}

// Whether the card the note speaks of is all there in the file open at fd.
bool HoldsTheWholeCard(int fd, off_t size, const Note& note)
{
    return size >= note.after && ChecksumMatches(fd, note);
}

} // namespace

UnfinishedAdd::UnfinishedAdd(const std::string& cardFile)
    : cardFile_(cardFile), noteFile_(JoinPath(FolderOf(cardFile), "." + NameOf(cardFile) + ".add"))
{
}

void UnfinishedAdd::begin(off_t lengthBefore, off_t lengthAfter, std::uint64_t checksum)
{
    posix::RemoveIfPresent(noteFile_);
    TextFile note;
    note.createNew(noteFile_);
    note.writeLine(NoteText(lengthBefore, lengthAfter, checksum));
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
