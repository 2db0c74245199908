#pragma once

#include "platform/io/TextFileBytes.h"

#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A buffered text file of bytes, read and written by lines.
//
// Reading: a line ends at CR, and an LF right after that CR goes with it; a
// lone LF is part of the line. A byte 26 (Ctrl-Z) ends the file. Lines have
// no length limit, and reading past the end yields an empty line.
// Writing: every line gets CR LF.
//
// Every operation throws InOutError when it fails. Lines still buffered when
// the object goes away without close() are dropped, so a failure path never
// writes behind the caller's back.
class TextFile final
{
public:
    static constexpr std::size_t BufferSize = 64 * 1024;
    // How much a long write hands to the disk at a time.
    static constexpr off_t WritebackStep = 2 * 1024 * 1024;

    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    void openForReading(const std::string& path);
    // Opens for reading with write access asked for as well, so a file that
    // may not be written is refused here, with the code that open gives.
    void openForReadingIfWritable(const std::string& path);
    // Makes path, which must not exist yet, readable and writable by the
    // user only, and opens it for writing.
    void createNew(const std::string& path);
    // Opens for writing at the end, first cutting the file at its end-of-file
    // mark: at knownEndMark when the byte there is still a Ctrl-Z (an offset
    // endMarkOffset() gave earlier), else at the first Ctrl-Z within the last
    // 128 bytes.
    void openForAppending(const std::string& path, off_t knownEndMark = -1);

    // The next line without its end. The view holds until the next
    // readLine(), readWholeLines() or close().
    std::string_view readLine()
    {
        require(Mode::Reading);
        // Most lines end inside the buffer with bytes to spare after their
        // end: then the end test that follows needs no refill, which would
        // move the bytes the view shows.
        const char* data = buffer_.get();
        const char* start = data + pos_;
        if (const auto* cr =
                static_cast<const char*>(std::memchr(start, CarriageReturn, end_ - pos_))) {
            const auto next = static_cast<std::size_t>(cr - data) + 1;
            if (next + 1 < end_) {
                pos_ = next + (data[next] == LineFeed ? 1 : 0);
                return {start, static_cast<std::size_t>(cr - start)};
            }
        }
        return readLineAtBufferEnd();
    }
    // As many whole lines as the buffer holds, each with its line end (only
    // the file's last line may lack one), for a caller that scans them
    // itself; empty only at the end. The view holds as readLine()'s does, and
    // the end test that follows it needs no refill.
    std::string_view readWholeLines();
    // The same lines, left to be read; take() then reads the first bytes of
    // them, which must end where a line does.
    std::string_view wholeLinesAhead();
    void take(std::size_t bytes) { pos_ += bytes; }
    // Once reading has reached a Ctrl-Z, its offset in the file; -1 before
    // that, or when the file has none.
    off_t endMarkOffset() const { return endMarkOffset_; }
    // Where in the file the next line starts, so a caller can tell which
    // bytes ended the line just read.
    off_t position() const { return bufferOffset_ + static_cast<off_t>(pos_); }
    // Once reading has reached a Ctrl-Z: the bytes from it to the file's
    // end, which no line shows; empty when there is no such byte.
    std::string hiddenTail();
    // True when no byte is left before the end or a Ctrl-Z.
    bool atEnd()
    {
        // Asked once a line, so the common answer comes without a call.
        return (mode_ == Mode::Reading && pos_ < end_) ? false : atEndAfterRefill();
    }

    // Writes every byte still to read into out, showing each stretch to seen
    // as it goes; reading is at its end afterwards. A Ctrl-Z reading met
    // already still ends the bytes, and hiddenTail() gives what it hides;
    // past that, a Ctrl-Z is copied with the rest and nothing is hidden.
    // Bytes not yet buffered are read straight into out's buffer.
    void copyRestTo(TextFile& out, const std::function<void(std::string_view)>& seen);

    void writeLine(std::string_view line);
    // Writes the bytes as they are, with no line end added.
    void writeBytes(std::string_view bytes);
    // After openForAppending: whether the file's last line lacks its line
    // end, so a line written now would be joined onto it.
    bool endsMidLine() const { return endsMidLine_; }
    // After openForAppending: the length the file had, after any cut.
    off_t lengthAtOpen() const { return lengthAtOpen_; }
    // After openForAppending: whether a Ctrl-Z and what followed were cut.
    bool cutAtOpen() const { return cutAtOpen_; }
    // After opening a file that existed: its permission bits, and its length
    // then.
    mode_t permissions() const { return permissions_; }
    off_t sizeAtOpen() const { return sizeAtOpen_; }
    void setPermissions(mode_t mode);

    void flush();
    // Flushes and starts putting what was written on disk without waiting,
    // so a sync after other work waits for less.
    void startWriteback();
    // Flushes and puts the file's contents on disk.
    void sync();
    void close();

private:
    enum class Mode { Closed, Reading, Writing };

    void open(const std::string& path, int flags, Mode mode);
    // Asked once a line, so the check stays inline and the throw does not.
    void require(Mode mode) const
    {
        if (mode_ != mode)
            throwWrongMode(mode);
    }
    [[noreturn]] void throwWrongMode(Mode mode) const;
    // Reads more after the bytes not yet taken, which move to the front;
    // false when nothing more comes before the end or a Ctrl-Z.
    bool fillMore();
    // Writes what the buffer holds up to its last page boundary in the file.
    void writeWholePages();
    void startWritebackOfWritten();
    std::string_view readLineAtBufferEnd();
    bool atEndAfterRefill();
    bool cutAtKnownMark(off_t mark);
    void cutAtMarkNearTheEnd();
    void noteEnd(off_t length, const char* before, std::size_t kept);

    int fd_ = -1;
    Mode mode_ = Mode::Closed;
    // Read ahead bytes from pos_ to end_, or bytes still to write up to end_.
    // It grows to hold a line longer than itself. Its bytes are left as
    // they come: each is read or written into before it is looked at.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    // Whether nothing more is read: the file's end or a Ctrl-Z is in view.
    bool seenEnd_ = false;
    // Where in the file the bytes read so far end, where the buffer's first
    // byte was, and the Ctrl-Z among them.
    off_t readOffset_ = 0;
    off_t bufferOffset_ = 0;
    // Where in the file the buffer's first byte to write goes.
    off_t writeOffset_ = 0;
    // Where in the file the bytes not yet started to the disk begin.
    off_t writtenBack_ = 0;
    off_t endMarkOffset_ = -1;
    bool endsMidLine_ = false;
    off_t lengthAtOpen_ = 0;
    bool cutAtOpen_ = false;
    mode_t permissions_ = 0;
    off_t sizeAtOpen_ = 0;
};
