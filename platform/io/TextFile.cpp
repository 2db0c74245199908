#include "platform/io/TextFile.h"

#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "platform/io/TextFileBytes.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <utility>

namespace
{

// How far from the end a Ctrl-Z still counts as an editor's end-of-file mark.
constexpr off_t EndMarkReach = 128;

// The file's bytes move between the kernel and the buffer in whole pages
// where they can: a page read or written in two calls costs the kernel about
// as much again as one in a single call, far more than copying here.
constexpr off_t Page = 4096;

// How many of size bytes at offset run up to the last page boundary among
// them; all of them when none is.
std::size_t UpToPageEnd(off_t offset, std::size_t size)
{
    const off_t end = (offset + static_cast<off_t>(size)) / Page * Page;
    return end > offset ? static_cast<std::size_t>(end - offset) : size;
}

} // namespace

TextFile::~TextFile()
{
    if (fd_ >= 0)
        posix::CloseQuietly(fd_);
}

void TextFile::open(const std::string& path, int flags, Mode mode)
{
    if (fd_ >= 0) {
        posix::CloseQuietly(fd_);
        fd_ = -1;
    }
    mode_ = Mode::Closed;
    pos_ = end_ = 0;
    seenEnd_ = false;
    readOffset_ = 0;
    bufferOffset_ = 0;
    writeOffset_ = 0;
    writtenBack_ = 0;
    endMarkOffset_ = -1;
    endsMidLine_ = false;
    lengthAtOpen_ = 0;
    cutAtOpen_ = false;
    if (bufferSize_ != BufferSize) {
        buffer_.reset(new char[BufferSize]);
        bufferSize_ = BufferSize;
    }
    struct stat status = {};
    // A file made here holds the user's notes, or their lengths: only the
    // user may read it.
    fd_ = posix::OpenPlainFile(path, flags, 0600, &status);
    permissions_ = status.st_mode & 07777;
    sizeAtOpen_ = status.st_size;
    mode_ = mode;
}

void TextFile::openForReading(const std::string& path)
{
    open(path, O_RDONLY, Mode::Reading);
}

void TextFile::openForReadingIfWritable(const std::string& path)
{
    open(path, O_RDWR, Mode::Reading);
}

void TextFile::createNew(const std::string& path)
{
    open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, Mode::Writing);
}

void TextFile::openForAppending(const std::string& path, off_t knownEndMark)
{
    // Read access too: the bytes before the cut are looked at for a line end.
    open(path, O_RDWR, Mode::Writing);
    // A mark further up than the tail would leave appended lines after text
    // no reader sees; its offset from a whole read saves scanning the file.
    if (knownEndMark < 0 || !cutAtKnownMark(knownEndMark))
        cutAtMarkNearTheEnd();
}

bool TextFile::cutAtKnownMark(off_t mark)
{
    // The two bytes before the mark tell whether a line end precedes it.
    const off_t start = std::max<off_t>(0, mark - 2);
    char around[3];
    const auto wanted = static_cast<std::size_t>(mark - start + 1);
    if (posix::ReadAt(fd_, around, wanted, start) != wanted || around[wanted - 1] != EndOfFile)
        return false;
    posix::Truncate(fd_, mark);
    posix::SeekTo(fd_, mark);
    cutAtOpen_ = true;
    noteEnd(mark, around, wanted - 1);
    return true;
}

void TextFile::cutAtMarkNearTheEnd()
{
    off_t length = posix::SeekToEnd(fd_);
    // Two bytes more than the mark's reach, to see the line end before a cut.
    const off_t start = std::max<off_t>(0, length - EndMarkReach - 2);
    char tail[EndMarkReach + 2];
    const std::size_t got =
        posix::ReadAt(fd_, tail, static_cast<std::size_t>(length - start), start);
    const std::size_t reachStart = got > static_cast<std::size_t>(EndMarkReach)
                                       ? got - static_cast<std::size_t>(EndMarkReach)
                                       : 0;
    std::size_t kept = got;
    if (const void* mark = std::memchr(tail + reachStart, EndOfFile, got - reachStart)) {
        kept = static_cast<std::size_t>(static_cast<const char*>(mark) - tail);
        length = start + static_cast<off_t>(kept);
        posix::Truncate(fd_, length);
        posix::SeekTo(fd_, length);
        cutAtOpen_ = true;
    }
    noteEnd(length, tail, kept);
}

// The file now ends at length, and before[0, kept) are its last bytes.
void TextFile::noteEnd(off_t length, const char* before, std::size_t kept)
{
    const bool endsWithCr = kept >= 1 && before[kept - 1] == CarriageReturn;
    const bool endsWithCrLf =
        kept >= 2 && before[kept - 2] == CarriageReturn && before[kept - 1] == LineFeed;
    endsMidLine_ = length > 0 && !endsWithCr && !endsWithCrLf;
    lengthAtOpen_ = length;
    writeOffset_ = length;
    writtenBack_ = length;
}

void TextFile::throwWrongMode(Mode mode) const
{
    if (mode_ == Mode::Closed)
        throw InOutError(InOutError::NotOpen);
    throw InOutError(mode == Mode::Reading ? InOutError::NotOpenForInput
                                           : InOutError::NotOpenForOutput);
}

bool TextFile::fillMore()
{
    if (seenEnd_)
        return false;
    char* data = buffer_.get();
    if (pos_ > 0) {
        std::memmove(data, data + pos_, end_ - pos_);
        bufferOffset_ += static_cast<off_t>(pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == bufferSize_) {
        std::unique_ptr<char[]> larger(new char[2 * bufferSize_]);
        std::memcpy(larger.get(), data, end_);
        buffer_ = std::move(larger);
        bufferSize_ *= 2;
        data = buffer_.get();
    }
    char* fresh = data + end_;
    const std::size_t got = posix::Read(fd_, fresh, UpToPageEnd(readOffset_, bufferSize_ - end_));
    std::size_t kept = got;
    if (const void* mark = std::memchr(fresh, EndOfFile, got)) {
        kept = static_cast<std::size_t>(static_cast<const char*>(mark) - fresh);
        endMarkOffset_ = readOffset_ + static_cast<off_t>(kept);
        seenEnd_ = true;
    }
    readOffset_ += static_cast<off_t>(got);
    if (got == 0)
        seenEnd_ = true;
    end_ += kept;
    return kept > 0;
}

std::string_view TextFile::readLineAtBufferEnd()
{
    // Bytes from pos_ to scanned are known to hold no CR.
    std::size_t scanned = pos_;
    for (;;) {
        const char* data = buffer_.get();
        const auto* cr =
            static_cast<const char*>(std::memchr(data + scanned, CarriageReturn, end_ - scanned));
        if (cr == nullptr && seenEnd_) {
            // The last line, without its end, or the empty line past the end.
            const std::string_view line(data + pos_, end_ - pos_);
            pos_ = end_;
            return line;
        }
        if (cr != nullptr) {
            const auto at = static_cast<std::size_t>(cr - data);
            if (at + 2 < end_ || seenEnd_) {
                std::size_t next = at + 1;
                if (next < end_ && data[next] == LineFeed)
                    ++next;
                const std::string_view line(data + pos_, at - pos_);
                pos_ = next;
                return line;
            }
            scanned = at;
        } else {
            scanned = end_;
        }
        const std::size_t taken = pos_;
        fillMore();
        scanned -= taken - pos_;
    }
}

std::string_view TextFile::wholeLinesAhead()
{
    require(Mode::Reading);
    for (;;) {
        const char* data = buffer_.get();
        if (seenEnd_)
            return {data + pos_, end_ - pos_};
        // The last CR with a byte to spare after its line end, so the end
        // test after the lines are taken has something left to look at.
        if (end_ - pos_ >= 3) {
            if (const void* found = ::memrchr(data + pos_, CarriageReturn, end_ - 2 - pos_)) {
                std::size_t next =
                    static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1;
                next += data[next] == LineFeed ? 1 : 0;
                return {data + pos_, next - pos_};
            }
        }
        fillMore();
    }
}

std::string_view TextFile::readWholeLines()
{
    const std::string_view lines = wholeLinesAhead();
    pos_ += lines.size();
    return lines;
}

std::string TextFile::hiddenTail()
{
    require(Mode::Reading);
    std::string tail;
    if (endMarkOffset_ < 0)
        return tail;
    char chunk[4096];
    off_t offset = endMarkOffset_;
    while (const std::size_t got = posix::ReadAt(fd_, chunk, sizeof chunk, offset)) {
        tail.append(chunk, got);
        offset += static_cast<off_t>(got);
    }
    return tail;
}

bool TextFile::atEndAfterRefill()
{
    require(Mode::Reading);
    return pos_ == end_ && !fillMore();
}

void TextFile::copyRestTo(TextFile& out, const std::function<void(std::string_view)>& seen)
{
    require(Mode::Reading);
    out.require(Mode::Writing);
    const std::string_view buffered(buffer_.get() + pos_, end_ - pos_);
    out.writeBytes(buffered);
    seen(buffered);
    pos_ = end_;
    // Past a Ctrl-Z seen already, the bytes it hides are for the caller.
    if (seenEnd_)
        return;
    // The file's own offsets are left to the reads: the writes stay whole
    // buffers at whole-buffer offsets, which the kernel handles best.
    for (;;) {
        char* fresh = out.buffer_.get() + out.end_;
        const std::size_t got = posix::Read(fd_, fresh, out.bufferSize_ - out.end_);
        if (got == 0)
            break;
        seen({fresh, got});
        readOffset_ += static_cast<off_t>(got);
        out.end_ += got;
        if (out.end_ == out.bufferSize_)
            out.writeWholePages();
    }
    bufferOffset_ = readOffset_;
    pos_ = end_ = 0;
    seenEnd_ = true;
}

void TextFile::writeLine(std::string_view line)
{
    constexpr char lineEnd[] = {CarriageReturn, LineFeed};
    writeBytes(line);
    writeBytes(std::string_view(lineEnd, sizeof lineEnd));
}

void TextFile::writeBytes(std::string_view bytes)
{
    require(Mode::Writing);
    // Even a long run, such as a rewrite copies, goes through the buffer, so
    // every write but the last ends on a page boundary.
    while (!bytes.empty()) {
        const std::size_t taken = std::min(bufferSize_ - end_, bytes.size());
        std::memcpy(buffer_.get() + end_, bytes.data(), taken);
        end_ += taken;
        bytes.remove_prefix(taken);
        if (end_ == bufferSize_)
            writeWholePages();
    }
}

void TextFile::writeWholePages()
{
    const std::size_t whole = UpToPageEnd(writeOffset_, end_);
    posix::WriteAll(fd_, buffer_.get(), whole);
    writeOffset_ += static_cast<off_t>(whole);
    end_ -= whole;
    std::memmove(buffer_.get(), buffer_.get() + whole, end_);
    // A long file goes to the disk while the rest is made, so its sync
    // waits for the last stretch only.
    if (writeOffset_ - writtenBack_ >= WritebackStep)
        startWritebackOfWritten();
}

void TextFile::startWritebackOfWritten()
{
    posix::StartWriteback(fd_, writtenBack_, writeOffset_ - writtenBack_);
    writtenBack_ = writeOffset_;
}

void TextFile::startWriteback()
{
    flush();
    startWritebackOfWritten();
}

void TextFile::setPermissions(mode_t mode)
{
    require(Mode::Writing);
    posix::SetPermissions(fd_, mode);
}

void TextFile::flush()
{
    require(Mode::Writing);
    posix::WriteAll(fd_, buffer_.get(), end_);
    writeOffset_ += static_cast<off_t>(end_);
    end_ = 0;
}

void TextFile::sync()
{
    flush();
    posix::Sync(fd_);
}

void TextFile::close()
{
    if (mode_ == Mode::Closed)
        throw InOutError(InOutError::NotOpen);
    if (mode_ == Mode::Writing)
        flush();
    const int fd = fd_;
    fd_ = -1;
    mode_ = Mode::Closed;
    posix::Close(fd);
}
