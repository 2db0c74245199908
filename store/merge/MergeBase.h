#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The base a merge sets a conflict copy against: the card file as this
// program last wrote or read it. It is a private copy, kept with the stamp
// of the file version it copies, so bringing a base that is current up to
// date costs one stat, and an addition appends its lines to both.
//
// Keeping it never fails a routine of the card file: a base that cannot be
// written loses its stamp instead, so it is copied anew at the next chance,
// and a merge meanwhile meets an older base, which at worst keeps a card
// both sides changed as twins or keeps one that was deleted.
class MergeBase final
{
public:
    // Kept at path, its stamp at path + ".stamp"; none is kept when path is
    // empty.
    explicit MergeBase(std::string path);

    // After file was read whole or replaced: makes the base a copy of it,
    // unless it already is one.
    void follow(const std::string& file) noexcept;
    // Whether the base is a copy of file as it stands now.
    bool current(const std::string& file);
    // After lines were appended to file, whose copy the base was before:
    // appends them, each with CR LF, to the base too.
    void appendLines(const std::string& file, const std::vector<std::string_view>& lines) noexcept;
    // The base's bytes; none when there is none yet, or none is kept.
    std::optional<std::string> read() const;

private:
    struct Stamp {
        unsigned long long file = 0;
        long long length = -1;
        long long changedNs = 0;
        bool operator==(const Stamp& other) const
        {
            return file == other.file && length == other.length && changedNs == other.changedNs;
        }
    };

    static std::optional<Stamp> stampOf(const std::string& file);
    const std::optional<Stamp>& kept();
    void keepStamp(const std::string& file);
    void forget() noexcept;

    std::string path_;
    std::string stampPath_;
    // The stamp on disk, once read.
    std::optional<Stamp> stamp_;
    bool stampRead_ = false;
};
