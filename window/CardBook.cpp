#include "CardBook.h"

#include "CardFileWatcher.h"
#include "CardListModel.h"
#include "CardStore.h"
#include "InOutError.h"

CardBook::CardBook(const std::string& dataFolder, QObject* parent)
    : QObject(parent), store_(std::make_unique<CardStore>(dataFolder)),
      cards_(new CardListModel(this)), watcher_(new CardFileWatcher(store_->fileName(), this))
{
    connect(watcher_, &CardFileWatcher::changedElsewhere, this, &CardBook::changedElsewhere);
}

CardBook::~CardBook() = default;

template <class Routine> auto CardBook::change(Routine routine)
{
    // Told on the way out, whether the routine ended well or not.
    struct OwnChange {
        CardFileWatcher* watcher;
        ~OwnChange() { watcher->ownChange(); }
    } told{watcher_};
    remakeIfGone();
    return routine();
}

// A card file another program took away is made anew, as at start-up, and
// the list shows what it holds from then on.
void CardBook::remakeIfGone()
{
    if (store_->CardFileGone())
        readAgain();
}

void CardBook::open()
{
    cards_->appendAll([this](HeaderLines& headers) { store_->OpenCardFile(headers); });
}

void CardBook::readAgain()
{
    cards_->replaceAll([this](HeaderLines& headers) { store_->OpenCardFile(headers); });
    watcher_->ownChange();
    emit readAnew();
}

int CardBook::add(const std::string& id, const std::string& dateStamp,
                  const std::vector<std::string>& noteLines)
{
    return change([&] {
        cards_->append(store_->AddCard(id, dateStamp, noteLines));
        return cards_->rowCount() - 1;
    });
}

void CardBook::readBody(int row, const std::function<void()>& onStart,
                        const std::function<void(const std::string& line)>& onLine)
{
    // Taken first: a file made anew lists other cards at other rows.
    const std::string header(cards_->header(row));
    // Read, not changed; but a vanished file is made anew all the same.
    change([&] { store_->ReadCardBody(header, onStart, onLine); });
}

std::size_t CardBook::remove(int row)
{
    const std::string header(cards_->header(row));
    return change([&] {
        RemovedCards removed;
        const std::vector<std::size_t> positions = store_->DeleteCard(header, &removed);
        cards_->removeRowsAt(positions);
        if (!removed.cards.empty())
            deleted_.push_back(std::move(removed));
        return positions.size();
    });
}

int CardBook::undo()
{
    if (deleted_.empty())
        return -1;
    return change([&] {
        const RemovedCards& last = deleted_.back();
        // A failure before the new file took the old one's place throws
        // here, and the delete stays to be taken back later.
        RestoredCards restored = store_->RestoreCards(last);
        for (std::size_t card = 0; card < restored.places.size(); ++card)
            cards_->insertAt(restored.places[card], last.cards[card].lines.front());
        deleted_.pop_back();
        if (restored.unsyncedError != 0)
            throw InOutError(restored.unsyncedError);
        return restored.places.empty() ? -1 : int(restored.places.front());
    });
}

std::vector<std::string> CardBook::everyCardBody()
{
    return store_->ReadEveryCardBody();
}
