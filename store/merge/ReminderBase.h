#pragma once

#include <optional>
#include <string>
#include <string_view>

// The base a merge sets a conflict copy of reminders.txt against: the last
// version of that file this computer knows another computer had as well. It
// is small, so it is kept as a whole copy, with the hashes of the last two
// versions this program wrote, which are never taken for one the other
// computer had. Every instance reads both from disk anew, so the merge and
// the reminders agree on them.
//
// Each file is written whole under another name, put on disk, renamed over
// the old one and its folder put on disk, so a cut leaves the old version or
// the new one. The hashes are on disk before the reminder file changes, or
// a cut could keep this program's write without them and the next read take
// it for the other computer's; the base changes only once a merged file is
// on disk, and before a merge's taking back changes it, so a cut between
// the two leaves the base the file on disk grew from. Keeping the base never
// fails a routine of the reminder file: a base that cannot be written is
// removed, and the next merge takes the union of the two files, as the
// first merge on a computer does. Only a merge brings a base back then,
// never a read: the version read may be a write of this program's that
// could not be noted.
class ReminderBase final
{
public:
    // Kept at path, the hashes at path + ".own"; none is kept when path is
    // empty.
    explicit ReminderBase(std::string path);

    // Before this program writes bytes into the reminder file: notes them
    // as its own, on disk first, so a cut right after the write still tells
    // them apart.
    void writingOwn(std::string_view bytes) noexcept;
    // After the reminder file was read as bytes: when they are not a version
    // this program wrote, they came from the other computer (or stood there
    // at the first start), and the base becomes a copy of them.
    void read(std::string_view bytes) noexcept;
    // Whether bytes are a version this program wrote, such as its own file
    // a sync tool renamed aside as a conflict copy.
    bool isOwn(std::string_view bytes) const noexcept;
    // After a merge: the base becomes these bytes, the other computer's.
    void take(std::string_view bytes) noexcept;
    // Puts back a base read earlier by bytes(); none removes the base.
    void restore(const std::optional<std::string>& bytes) noexcept;
    // The base's bytes; none when there is none yet, or none is kept.
    std::optional<std::string> bytes() const noexcept;

    // Where the base of the reminders goes beside the card file's base.
    static std::string besideCardBase(const std::string& cardBase);

private:
    // Whether any write of this program's was noted, or a base dropped.
    bool ownNoted() const noexcept;
    void forget() noexcept;

    std::string path_;
    std::string ownPath_;
};
