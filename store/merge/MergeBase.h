#pragma once

#include "platform/io/FileStamp.h"
#include "store/merge/BaseCards.h"
#include "store/rewrite/FileChanges.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The base a merge sets a conflict copy against: the cards of the last
// version of the card file this computer knows another computer had as
// well. That is the version it last read after another program wrote it (a
// sync tool bringing the other computer's changes, or the file as found at
// the first start), or the other computer's version it merged last. Only
// each card's key and body hashes are kept (BaseCards), in a file named by
// their checksum, <path>.<checksum>.
//
// Which versions of the card file the base belongs to is told by content:
// the file at path lists them by length and hash of every byte, each with
// the cards it has for a base, and whether this program wrote it. The
// program's own writes do not move the base: a version only this computer
// had would make the other computer's copy look as though it deleted every
// card added here since. A write is listed before the card file changes,
// beside the version it replaces, so whatever a power cut leaves of the card
// file is a version the list knows.
//
// Every change of the list is durable before the card file changes. New
// cards are written under another name, synced, renamed to their own name,
// and the folder synced; then the list the same way, renamed over the old
// list. A write of this program's own only adds its version: one line after
// the list's others, synced, with no name to change and so no folder to
// sync; a cut part way through it leaves a line that fails its checksum,
// which ends the list. Without the files' syncs a cut could keep a name without its bytes:
// an empty list, or empty cards. Without the first folder sync the list's
// rename could reach the disk before the cards' and name cards not there;
// without the second, the card file's rename (in another folder) could
// reach it before the list's. The old list stays until the new one is whole
// on disk, and a list or cards that fail their checksum are not taken.
//
// Keeping the base never fails a routine of the card file: a base that
// cannot be written is removed, and the next merge takes the union of the
// two files, as the first merge on a computer does.
class MergeBase final
{
public:
    // Kept at path and beside it; none is kept when path is empty.
    explicit MergeBase(std::string path);

    bool kept() const { return !path_.empty(); }

    // Whether a listed version has that length: when none has, the file
    // about to be read is another program's, and its cards are best hashed
    // as it is read.
    bool listsLength(std::uint64_t length) noexcept;
    // After the card file was read whole, print holding its bytes (and
    // cards their pieces, when hashed as they were read): when no listed
    // version is this one, another program wrote it, and the base becomes
    // its cards.
    void read(const std::string& file, const FingerprintBuilder& print,
              std::optional<BaseCards> cards) noexcept;
    // The fingerprint builder of the card file, when it is still the
    // version this program last read or wrote.
    std::optional<FingerprintBuilder> current(const std::string& file) const;
    // Before this program turns the card file's current version into next.
    void willWrite(const FileFingerprint& next) noexcept;
    // After this program wrote the card file, print holding its bytes.
    void wrote(const std::string& file, const FingerprintBuilder& print) noexcept;

    // The base for merging a copy into the card file as before: the cards
    // listed with that version, else with the latest one; none when there
    // is no base yet, or none is kept.
    std::optional<BaseCards> cardsFor(const FileFingerprint& before);
    // Whether copy is a version this program wrote, such as its own file a
    // sync tool renamed aside as a conflict copy.
    bool isOwn(const FileFingerprint& copy);
    // Before a merge (or its taking back) turns the card file from before
    // into after, with next as its base (none: no base), when the base was
    // cards; a copy of this program's own stays listed as its own.
    void willMerge(const FileFingerprint& before, const std::optional<BaseCards>& cards,
                   const std::optional<FileFingerprint>& ownCopy, const FileFingerprint& after,
                   const std::optional<BaseCards>& next) noexcept;

private:
    struct Version {
        FileFingerprint file;
        // The base's checksum; 0 for none.
        std::uint64_t cards = 0;
        bool own = false;
    };

    static std::string lineOf(const Version& version);
    // Whether fields are a version's, without the line's checksum.
    static bool parse(std::string_view fields, Version& version);
    static void trim(std::vector<Version>& versions);
    void readList(const std::string& text);
    void readWholeList(const std::string& text);
    std::vector<Version>& versions();
    const Version* versionOf(const FileFingerprint& file);
    std::string cardsPath(std::uint64_t id) const;
    // Lists versions, after writing cards when given, durably; the cards no
    // longer listed are removed afterwards.
    void keep(std::vector<Version> versions, const BaseCards* cards);
    // Adds the last of versions, as line, to the list on disk, durably.
    void append(std::vector<Version> versions, const std::string& line);
    // Takes versions for the list's, once they are on disk.
    void settle(std::vector<Version> versions);
    void forget() noexcept;

    std::string path_;
    std::optional<std::vector<Version>> versions_;
    // The length of the list on disk, when it is whole and was written or
    // read by this format: only then is a version added after its lines.
    std::optional<std::size_t> listBytes_;
    // The card file as last read or written: its stamp and its bytes' hash,
    // so an add can tell the hash of the file it makes.
    struct Current {
        FileStamp stamp;
        FingerprintBuilder print;
    };
    std::optional<Current> current_;
};
