#pragma once

#include "store/rewrite/FileChanges.h"

#include <sys/types.h>

#include <cstdint>
#include <string_view>

class TextFile;

// Whether a rewrite keeps what it changed, so it can be taken back.
enum class Recording { On, Off };

// The new file of a rewrite. Everything goes through here, so its length,
// its first Ctrl-Z and its fingerprint are known once it is written.
class RewriteOutput final
{
public:
    RewriteOutput(TextFile& file, Recording recording) : file_(file), recording_(recording) {}

    Recording recording() const { return recording_; }
    // A line's text, which never holds a Ctrl-Z, and the end it gets.
    void writeLine(std::string_view text, std::string_view end);
    // Whole lines of the old file as they were, line ends and all.
    void writeLines(std::string_view lines) { add(lines); }
    // Bytes of the old file as they were, which may hold a Ctrl-Z.
    void writeBytes(std::string_view bytes);
    // Every byte in has left to read, as it is.
    void writeRestOf(TextFile& in);

    // The bytes written so far.
    FileFingerprint fingerprint() const { return print_.result(); }
    const FingerprintBuilder& print() const { return print_; }
    // How many bytes were written so far.
    std::uint64_t length() const { return static_cast<std::uint64_t>(length_); }
    // Offset of the first Ctrl-Z written; -1: none.
    off_t endMark() const { return endMark_; }

private:
    void add(std::string_view bytes);
    // Takes note of bytes written, which may hold a Ctrl-Z.
    void note(std::string_view bytes);
    void count(std::string_view bytes);

    TextFile& file_;
    Recording recording_;
    FingerprintBuilder print_;
    off_t length_ = 0;
    off_t endMark_ = -1;
};
