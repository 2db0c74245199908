#pragma once

#include "RemovedCards.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CardFileWatcher;
class CardListModel;
class CardStore;

// The cards of the one card file: the store, the list the window shows, the
// watcher that tells another program's changes, and what this run's deletes
// took, kept in step. Every call that changes the file first makes anew a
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

    // Lists every card the file holds, making the file when missing.
    void open();
    // Writes a new card and lists it last; returns its row.
    int add(const std::string& id, const std::string& dateStamp,
            const std::vector<std::string>& noteLines);
    // Calls onStart once the file is open, then onLine for each line of the
    // body of the card at row.
    void readBody(int row, const std::function<void()>& onStart,
                  const std::function<void(const std::string& line)>& onLine);
    // Deletes the card at row, and every other card with its header; returns
    // how many entries left the list.
    std::size_t remove(int row);
    bool canUndo() const { return !deleted_.empty(); }
    // Puts the cards of the last delete back in their places; returns the
    // first row they hold, or -1 when there was nothing to undo.
    int undo();
    // The body of every card in list order, for finding cards by their text.
    std::vector<std::string> everyCardBody();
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

    std::unique_ptr<CardStore> store_;
    CardListModel* cards_;
    CardFileWatcher* watcher_;
    // What each delete of this run took, the last one last; kept in memory
    // only, so nothing deleted is written anywhere else.
    std::vector<RemovedCards> deleted_;
};
