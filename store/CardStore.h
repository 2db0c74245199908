#pragma once

#include "platform/io/PackedTexts.h"
#include "store/MergedCopy.h"
#include "store/RemovedCards.h"
#include "store/ReplacedBody.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The card store: the one card file and the routines that work on it.
// Everything is bytes; nothing is converted or trimmed. Every routine throws
// InOutError when a file operation fails, and leaves the file whole.
class CardStore final
{
public:
    using LineSink = std::function<void(const std::string& line)>;

    // The card file is <dataFolder>/olm/tindalor/cards.txt. When
    // mergeBaseFile is given, a copy of the card file as this store last
    // wrote or read it is kept there, for merging conflict copies.
    explicit CardStore(std::string dataFolder, std::string mergeBaseFile = {});
    ~CardStore();
    CardStore(const CardStore&) = delete;
    CardStore& operator=(const CardStore&) = delete;

    // Makes the folders and the file when missing, then appends every header
    // line to headers in file order (what was listed stays listed on failure).
    void OpenCardFile(PackedTexts& headers);
    // The same, handing the header lines to onHeader one by one.
    void OpenCardFile(const LineSink& onHeader);

    // Writes "[" + id + "]" + " " + dateStamp and the body lines up to the
    // first empty one; returns the header line once it is on disk. Text that
    // holds a CR or a Ctrl-Z byte is refused with InOutError::RefusedText
    // before anything is written, since it would break the file for every
    // later reader.
    std::string AddCard(const std::string& id, const std::string& dateStamp,
                        const std::vector<std::string>& bodyLines);

    // Calls onStart once the file is open, then onBodyLine for each body line
    // of the first card whose header equals header, as it is read.
    void ReadCardBody(const std::string& header, const std::function<void()>& onStart,
                      const LineSink& onBodyLine);

    // Rewrites the file without the cards whose header equals header; returns
    // the positions (0-based, ascending, in the card list as it was before)
    // of the removed cards, once the new file is in place. When removed is
    // given, it receives those cards with their lines, for TakeBackDelete; on a
    // failure it is left as it was.
    std::vector<std::size_t> DeleteCard(const std::string& header, RemovedCards* removed = nullptr);

    // Takes a deletion back. When the file is still as that deletion left
    // it, it gets back every byte it had before, the lines the deletion
    // dropped elsewhere included. Else it is rewritten, as DeleteCard does,
    // with each removed card's lines before the header that now holds the
    // card's old place in the card list, or at the end of the file when the
    // list is shorter; every other line stays. No cards: nothing is done. A
    // failure before the new file takes the old one's place throws; a
    // failure to put the folder on disk after it did is told in the result
    // instead, since the cards are back and putting them back again would
    // add them twice.
    TakenBackCards TakeBackDelete(const RemovedCards& removed);

    // The body of every listed card, in list order, each its lines as the
    // file holds them, line ends and all, read in one pass for finding cards
    // by what they say.
    PackedTexts ReadEveryCardBody();

    // Whether nothing holds the card file's name any more, as when another
    // program took the file away. A link to nothing still holds it.
    bool CardFileGone() const;

    // Writes the body lines up to the first empty one as the body of the
    // card at position in the card list, whose header line is header (or,
    // when the list has not followed the file, of the card with that header
    // nearest to position). The header line, the card's place and every
    // other byte stay; the rewrite is as safe as a deletion's. Text is
    // refused as AddCard refuses it. Returns false, writing nothing, when the
    // body already is those lines or no card has that header. When replaced
    // is given, it receives what the save needs to be taken back.
    bool SaveCard(std::size_t position, const std::string& header,
                  const std::vector<std::string>& bodyLines, ReplacedBody* replaced = nullptr);

    // Takes a save back. When the file is still as that save left it, it
    // gets back every byte it had before; else the old lines are written
    // back as the body of that card, if a card has its header. Failures are
    // as TakeBackDelete has them: one after the new file took the old one's
    // place is returned as its InOutError code (0: none).
    int TakeBackSave(const ReplacedBody& replaced);

    // The conflict copies sync tools left of the card file and of
    // reminders.txt beside it, full paths in name order, from the folder
    // that holds the card file (the one a link in its place leads to).
    std::vector<std::string> ConflictCopies() const;

    // Merges the conflict copy at copyPath into the card file, card by card
    // against the merge base, in one replacement of the file; a copy of
    // reminders.txt goes into that file line by line against a base of its
    // own (MergeReminderFiles). Once that is
    // on disk, the copy is moved into keptFolder; it is never deleted. A copy
    // that is not a card file is left as it is. When the merge changes
    // nothing, the file is not written. Throws InOutError when a file
    // operation fails, leaving the file and the copy as they were, or, when
    // only the move failed, the file merged and the copy in its place,
    // which merging again changes nothing by.
    CopyVerdict MergeConflictCopy(const std::string& copyPath, const std::string& keptFolder,
                                  MergedCopy& merged);

    // Takes a merge back: the file gets back every byte it had when it is
    // still as the merge left it, else what the merge changed is taken out
    // of it card by card; the base is what it was, and the copy goes back in
    // its place if nothing took the name meanwhile.
    void TakeBackMerge(const MergedCopy& merged);

    // Full path of the card file.
    const std::string& fileName() const;
    // Where the base of reminders.txt is kept; empty when none is.
    const std::string& reminderBaseFile() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
