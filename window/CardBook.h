#pragma once

#include "store/HeaderLines.h"
#include "store/RemovedCards.h"
#include "store/ReplacedBody.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class FileWatcher;
class CardListModel;
class CardStore;
class DeletedCardKeeper;

// The cards of the one card file: the store, the list the window shows, the
// watcher that tells another program's changes, and what this run's deletes
// and saves took, kept in step. Every call that changes the file first makes anew a
// card file another program took away, and afterwards tells the watcher the
// file is the program's own doing. A call that fails throws InOutError; the
// list then shows what the file holds.
class CardBook final : public QObject
{
    Q_OBJECT
public:
    // The card file is the one a CardStore on dataFolder keeps.
    explicit CardBook(const std::string& dataFolder, QObject* parent = nullptr);
    ~CardBook() override;

    // The card list, every header in file order.
    CardListModel* cards() const { return cards_; }
    // Full path of the card file.
    const std::string& fileName() const;
    // Told of every delete from now on; what it takes is given back when the
    // delete is taken back.
    void setKeeper(DeletedCardKeeper* keeper) { keeper_ = keeper; }

    // Lists every card the file holds, making the file when missing.
    void open();
    // Writes a new card and lists it last; returns its row.
    int add(const std::string& id, const std::string& dateStamp,
            const std::vector<std::string>& noteLines);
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
    // Writes the note lines as the body of the card at row; the list stays
    // as it is. Returns false, writing nothing, when the body already is
    // those lines.
    bool save(int row, const std::vector<std::string>& noteLines);

    // What takeBack() takes back next: this run's last delete or save.
    enum class Change { Nothing, Delete, Save };
    Change nextTakeBack() const;
    bool canTakeBack() const { return !changes_.empty(); }
    // Takes back the last delete or save: the file gets back the bytes it
    // had, or, when another program changed it since, the cards go back in
    // their places or the body goes back to its card. Returns the first row
    // of the cards put back, or the row of the card saved, or -1 when there
    // was nothing to take back.
    int takeBack();
    // The body of every card in list order, for finding cards by their text.
    HeaderLines everyCardBody();
    // Lists anew what the file holds, as after another program changed it.
    void readAgain();

signals:
    // The file's cards were listed anew: another program changed the file,
    // or took it away and it was made again.
    void readAnew();
    // Another program changed the file; readAgain() lists what it holds.
    void changedElsewhere();

private:
    // Runs one routine that changes the file.
    template <class Routine> auto change(Routine routine);
    void remakeIfGone();
    // Take back the last change, which the caller then drops; return takeBack()'s row.
    int takeBackDelete(const RemovedCards& deleted, const std::function<void()>& giveBack);
    int takeBackSave(const ReplacedBody& saved);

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
    std::vector<std::variant<Deleted, ReplacedBody>> changes_;
    DeletedCardKeeper* keeper_ = nullptr;
};
