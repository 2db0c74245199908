#pragma once

#include "platform/io/PackedTexts.h"
#include "store/MergedCopy.h"
#include "store/RemovedCards.h"
#include "store/ReplacedBody.h"

#include <QObject>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

class FileWatcher;
class CardListModel;
class CardStore;
class DeletedCardKeeper;

// The cards of the one card file: the store, the list the window shows, the
// watcher that reports another program's changes, and what this run's deletes
// and saves took, kept in step. Every call that changes the file first makes anew a
// card file another program took away, and afterwards lets the watcher know the
// file is the program's own doing. A call that fails throws InOutError; the
// list then shows what the file holds.
class CardBook final : public QObject
{
    Q_OBJECT
public:
    // The card file is the one a CardStore on dataFolder keeps. With a
    // stateFolder, conflict copies sync tools leave of the file are merged
    // into it, and their base and the merged copies are kept privately
    // under <stateFolder>/olm/tindalor.
    explicit CardBook(const std::string& dataFolder, const std::string& stateFolder = {},
                      QObject* parent = nullptr);
    ~CardBook() override;

    // The card list, every header in file order.
    CardListModel* cards() const { return cards_; }
    // Full path of the card file.
    const std::string& fileName() const;
    // Where the base of reminders.txt is kept; empty when copies are not merged.
    const std::string& reminderBaseFile() const;
    // Told of every delete from now on; what it takes is given back when the
    // delete is taken back.
    void setKeeper(DeletedCardKeeper* keeper) { keeper_ = keeper; }

    // Merges the conflict copies beside the file, then lists every card the
    // file holds, making the file when missing.
    void open();
    // Merges each conflict copy of the file, and of reminders.txt, that lies
    // beside it, all of them one change to take back, reported in one merged(),
    // and copyLeft() for each copy left where it is; a copy left, or put
    // back, is not tried again during this run.
    void mergeConflictCopies();
    // Writes a new card and lists it last; returns its row.
    int add(const std::string& id, const std::string& dateStamp,
            const std::vector<std::string>& bodyLines);
    // Writes a new card as add() does, for a run that lists no cards and
    // merges no conflict copy; returns its header line.
    static std::string addUnlisted(const std::string& dataFolder, const std::string& stateFolder,
                                   const std::string& id, const std::string& dateStamp,
                                   const std::vector<std::string>& bodyLines);
    // Calls onStart once the file is open, then onLine for each line of the
    // body of the card at row.
    void readBody(int row, const std::function<void()>& onStart,
                  const std::function<void(const std::string& line)>& onLine);
    // The body lines of the first card with this header, none when the file
    // holds no such card. Only reads: a card file another program took away
    // is not made anew for it.
    std::vector<std::string> bodyOf(const std::string& header) const;
    // Deletes the card at row, and every other card with its header; returns
    // how many entries left the list.
    std::size_t remove(int row);
    // Writes the body lines as the body of the card at row; the list stays
    // as it is. Returns false, writing nothing, when the body already is
    // those lines.
    bool save(int row, const std::vector<std::string>& bodyLines);

    // What takeBack() takes back next: this run's last delete, save or merge.
    enum class Change { Nothing, Delete, Save, Merge };
    Change nextTakeBack() const;
    bool canTakeBack() const { return !changes_.empty(); }
    // Takes back the last delete or save: the file gets back the bytes it
    // had, or, when another program changed it since, the cards go back in
    // their places or the body goes back to its card. Returns the first row
    // of the cards put back, or the row of the card saved, or -1 when there
    // was nothing to take back.
    int takeBack();
    // The body of every card in list order, for finding cards by their text.
    PackedTexts everyCardBody();
    // Lists anew what the file holds, as after another program changed it.
    void readAgain();

signals:
    // The file's cards were listed anew: another program changed the file,
    // or took it away and it was made again.
    void relisted();
    // Another program changed the file; readAgain() lists what it holds.
    void changedElsewhere();
    // Conflict copies were merged: cards added, changed and removed, and
    // reminders added, changed or removed.
    void merged(std::size_t added, std::size_t changed, std::size_t removed, std::size_t reminders);
    // A conflict copy was left where it is: it is not a card file, or could
    // not be read or merged, for the reason given as an InOutError code (0:
    // not a card file).
    void copyLeft(const std::string& copyPath, int code);

private:
    // Runs one routine that changes the file.
    template <class Routine> auto change(Routine routine);
    void remakeIfGone();
    // Take back the last change, which the caller then drops; return takeBack()'s row.
    int takeBackDelete(const RemovedCards& deleted, const std::function<void()>& giveBack);
    int takeBackSave(const ReplacedBody& saved);
    int takeBackMerge(std::vector<MergedCopy>& merges);

    std::unique_ptr<CardStore> store_;
    CardListModel* cards_;
    FileWatcher* watcher_;
    // What a delete took: the cards, and how the keeper gives back what went
    // with them.
    struct Deleted {
        RemovedCards cards;
        std::function<void()> giveBack;
    };
    // What each delete or save of this run took, the last one last; kept in
    // memory only, so nothing deleted or overwritten is written anywhere else.
    // The copies one look at the folder merged are one change.
    using Merges = std::vector<MergedCopy>;
    std::vector<std::variant<Deleted, ReplacedBody, Merges>> changes_;
    // Where merged copies are kept; empty when copies are not merged.
    std::string keptFolder_;
    // Copies not to be tried again this run.
    std::set<std::string> leftCopies_;
    // Whether open() listed the cards, so a merge lists them anew.
    bool opened_ = false;
    DeletedCardKeeper* keeper_ = nullptr;
};
