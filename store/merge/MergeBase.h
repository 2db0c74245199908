#pragma once

#include "platform/io/FileStamp.h"

#include <optional>
#include <string>
#include <string_view>

// The base a merge sets a conflict copy against: the last version of the
// card file this computer knows another computer had as well. That is the
// version it last read after another program wrote it (a sync tool bringing
// the other computer's changes, or the file as found at the first start), or
// the other computer's version it merged last. It is kept as a private copy.
//
// The program's own writes do not move the base: a version only this
// computer had would make the other computer's copy look as though it
// deleted every card added here since. They are noted by their stamp
// alone, a stat and a short write, so a later read knows them.
//
// Keeping the base never fails a routine of the card file: a base that
// cannot be written is removed with its stamps, and the next merge takes the
// union of the two files, as the first merge on a computer does.
class MergeBase final
{
public:
    // Kept at path, the stamps at path + ".stamp"; none is kept when path
    // is empty.
    explicit MergeBase(std::string path);

    // After this program wrote file: notes the version as its own.
    void wroteOwn(const std::string& file) noexcept;
    // After file was read: when another program wrote this version, and the
    // base is not a copy of it already, the base becomes one.
    void read(const std::string& file) noexcept;
    // After a merge: the base becomes these bytes, the other computer's
    // version of the file.
    void take(std::string_view bytes) noexcept;
    // Whether file, as it stands, is the version this program wrote last,
    // such as its own file a sync tool renamed aside as a conflict copy.
    bool isOwn(const std::string& file);
    // Puts back a base read earlier by bytes(); none removes the base.
    void restore(const std::optional<std::string>& bytes) noexcept;
    // The base's bytes; none when there is none yet, or none is kept.
    std::optional<std::string> bytes() const;

private:
    using Stamp = FileStamp;
    struct Stamps {
        // The version the base copies, and the version this program wrote last.
        std::optional<Stamp> copied;
        std::optional<Stamp> own;
    };

    static std::optional<Stamp> stampOf(const std::string& file);
    Stamps& stamps();
    void keepStamps();
    void forget() noexcept;

    std::string path_;
    std::string stampPath_;
    // The stamps on disk, once read.
    std::optional<Stamps> stamps_;
    bool folderMade_ = false;
};
