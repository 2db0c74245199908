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

// What a record checks the card's bytes by. Version 1.0.0 wrote the two
// lengths only, and builds before XXH3 the CRC-32C of the card's bytes;
// their records are still read, as a start after an update may meet one.
enum class Check { LengthOnly, Crc32c, Xxh3 };

struct Record {
    off_t before = 0;
    off_t after = 0;
    Check check = Check::Xxh3;
    std::uint64_t checksum = 0;
};

// Sets an XXH3 hash apart from an earlier CRC-32C, which stands bare.
constexpr std::string_view Xxh3Mark = "xxh3:";

// Reads "<before> <after> xxh3:<hash in hex>", or what earlier versions
// wrote: "<before> <after> <CRC-32C in hex>" or the two lengths alone; false
// for anything else, such as a record whose bytes never reached the disk.
bool ParseRecord(std::string_view text, Record& record)
{
    const char* end = text.data() + text.size();
    const auto before = std::from_chars(text.data(), end, record.before);
    if (before.ec != std::errc() || before.ptr == end || *before.ptr != ' ')
        return false;
    const auto after = std::from_chars(before.ptr + 1, end, record.after);
    if (after.ec != std::errc() || record.before > record.after)
        return false;
    if (after.ptr == end) {
        record.check = Check::LengthOnly;
        return true;
    }
    if (*after.ptr != ' ')
        return false;
    std::string_view checksum(after.ptr + 1, static_cast<std::size_t>(end - after.ptr - 1));
    record.check = Check::Crc32c;
    if (checksum.substr(0, Xxh3Mark.size()) == Xxh3Mark) {
        record.check = Check::Xxh3;
        checksum.remove_prefix(Xxh3Mark.size());
    }
    const auto read = std::from_chars(checksum.data(), end, record.checksum, 16);
    return read.ec == std::errc() && read.ptr == end;
}

std::string RecordText(off_t before, off_t after, std::uint64_t checksum)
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

// Whether the card's bytes in the file open at fd are the ones the record
// checks them against.
bool ChecksumMatches(int fd, const Record& record)
{
    switch (record.check) {
    case Check::LengthOnly:
        return true;
    case Check::Crc32c: {
        std::uint32_t crc = 0;
        ReadBetween(fd, record.before, record.after,
                    [&](std::string_view bytes) { crc = Crc32c(bytes, crc); });
        return crc == record.checksum;
    }
    case Check::Xxh3: {
        ByteHash hash;
        ReadBetween(fd, record.before, record.after,
                    [&](std::string_view bytes) { hash.add(bytes); });
        return hash.value() == record.checksum;
    }
    }
    return false;
}

// Whether the card the record speaks of is all there in the file open at fd.
bool HoldsTheWholeCard(int fd, off_t size, const Record& record)
{
    return size >= record.after && ChecksumMatches(fd, record);
}

} // namespace

UnfinishedAdd::UnfinishedAdd(const std::string& cardFile)
    : cardFile_(cardFile),
      recordFile_(JoinPath(FolderOf(cardFile), "." + NameOf(cardFile) + ".add"))
{
}

void UnfinishedAdd::begin(off_t lengthBefore, off_t lengthAfter, std::uint64_t checksum)
{
    posix::RemoveIfPresent(recordFile_);
    TextFile record;
    record.createNew(recordFile_);
    record.writeLine(RecordText(lengthBefore, lengthAfter, checksum));
    record.sync();
    record.close();
    // The record is new: its name is on disk only once its folder is.
    SyncFolder(FolderOf(recordFile_));
}

void UnfinishedAdd::end()
{
    posix::RemoveIfPresent(recordFile_);
    SyncFolder(FolderOf(recordFile_));
}

void UnfinishedAdd::cutBack(off_t lengthBefore)
{
    syncCardFileAfter([&](int, off_t) { posix::TruncatePath(cardFile_, lengthBefore); });
    end();
}

void UnfinishedAdd::repairLeftover()
{
    struct stat status = {};
    if (!posix::Stat(recordFile_, status))
        return;
    Record record;
    TextFile recordFile;
    recordFile.openForReading(recordFile_);
    const bool parsed = ParseRecord(recordFile.readLine(), record);
    recordFile.close();
    // A record that cannot be read was never synced, so its append never
    // started: there is nothing to cut.
    if (parsed)
        syncCardFileAfter([&](int fd, off_t size) {
            // A file shorter than before was not left by this card: cutting
            // it "back" would make it longer.
            if (size >= record.before && !HoldsTheWholeCard(fd, size, record))
                posix::TruncatePath(cardFile_, record.before);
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
