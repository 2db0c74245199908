/*
 * A proxy over the card list that shows either every card, row for row, or only those search_
 * finds. While finding_ is set, shown_ holds the source rows of the found cards in ascending
 * order, and the mapping between rows relies on that order. find() rebuilds shown_ as one layout
 * change; insertions, removals and resets of the source are passed on in two halves, before and
 * after, with search_ updated to the new rows before it is asked about them.
 */
#include "window/FoundCardsModel.h"

#include "window/CardBook.h"
#include "window/CardListModel.h"

#include <algorithm>

FoundCardsModel::FoundCardsModel(CardBook* book, QObject* parent)
    : QAbstractProxyModel(parent), book_(book), cards_(book->cards()), search_(*cards_)
{
    CardListModel* cards = cards_;
    QAbstractProxyModel::setSourceModel(cards);
    connect(cards, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { cardsAboutToCome(first, last); });
    connect(cards, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { cardsCame(first, last); });
    connect(cards, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { cardsAboutToGo(first, last); });
    connect(cards, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { cardsWent(first, last); });
    connect(cards, &QAbstractItemModel::modelAboutToBeReset, this,
            &FoundCardsModel::beginResetModel);
    connect(cards, &QAbstractItemModel::modelReset, this, &FoundCardsModel::cardsRead);
    // Only the notes of every row change in place.
    connect(cards, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // The source's range is not mapped; every shown row is reported instead. With no
                // rows there would be no valid index to report.
                if (rowCount() > 0)
                    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), roles);
            });
}

void FoundCardsModel::readBodies()
{
    // Reads at most once until cardsRead() forgets the bodies. shown_ is not rebuilt here, so a
    // find() has to follow for the bodies to count.
    if (!search_.hasBodies() && cards_->rowCount() > 0)
        search_.setBodies(book_->everyCardBody());
}

QModelIndex FoundCardsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column != 0)
        return {};
    return createIndex(row, column);
}

QModelIndex FoundCardsModel::parent(const QModelIndex&) const
{
    return {};
}

int FoundCardsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return finding_ ? static_cast<int>(shown_.size()) : cards_->rowCount();
}

int FoundCardsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QModelIndex FoundCardsModel::mapToSource(const QModelIndex& shown) const
{
    if (!shown.isValid() || shown.model() != this)
        return {};
    return cards_->index(finding_ ? shown_[static_cast<std::size_t>(shown.row())] : shown.row());
}

QModelIndex FoundCardsModel::mapFromSource(const QModelIndex& card) const
{
    if (!card.isValid())
        return {};
    if (!finding_)
        return index(card.row(), 0);
    const std::size_t at = shownFrom(card.row());
    // The search gives the first shown card not below this one, which may be another card. With
    // shown_ {2, 5, 9}, card 5 is row 1, but card 6 lands on 9 and so has no row.
    if (at == shown_.size() || shown_[at] != card.row())
        return {};
    return index(static_cast<int>(at), 0);
}

int FoundCardsModel::cardRow(const QModelIndex& shown) const
{
    return shown.isValid() ? mapToSource(shown).row() : -1;
}

std::size_t FoundCardsModel::shownFrom(int card) const
{
    return static_cast<std::size_t>(std::lower_bound(shown_.begin(), shown_.end(), card) -
                                    shown_.begin());
}

void FoundCardsModel::find(const QString& text)
{
    search_.seek(text);
    // One change of layout, however many rows come or go, so the view and
    // its selection follow what stays without a signal per row.
    emit layoutAboutToBeChanged();
    // The rows must be turned into cards before finding_ and shown_ change, as cardRow() reads
    // both.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> cardsBefore;
    for (const QModelIndex& shown : before)
        cardsBefore.push_back(cardRow(shown));
    finding_ = !text.isEmpty();
    findAgain();
    QModelIndexList after;
    for (const int card : cardsBefore)
        after << mapFromSource(cards_->index(card));
    // A card no longer found maps to an invalid index, which drops it from the view's selection.
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void FoundCardsModel::findAgain()
{
    shown_.clear();
    // When not finding, shown_ stays empty and rows map one to one.
    if (finding_) {
        const int cards = cards_->rowCount();
        for (int card = 0; card < cards; ++card) {
            if (search_.holds(card))
                shown_.push_back(card);
        }
    }
}

void FoundCardsModel::cardsAboutToCome(int first, int last)
{
    // While finding, the rows to insert depend on headers that are not in the list yet, so
    // cardsCame() announces them.
    if (!finding_)
        beginInsertRows({}, first, last);
}

// A card that comes is found by its header until the bodies are read again.
void FoundCardsModel::cardsCame(int first, int last)
{
    const int count = last - first + 1;
    search_.insertCards(first, count);
    if (!finding_) {
        endInsertRows();
        return;
    }
    // Found cards from first onwards move up by count. With shown_ {2, 5, 9} and cards 5 to 6
    // coming, it becomes {2, 7, 11}; if only 6 is found, it goes in at row 1, giving {2, 6, 7,
    // 11}.
    const std::size_t at = shownFrom(first);
    for (auto later = shown_.begin() + static_cast<std::ptrdiff_t>(at); later != shown_.end();
         ++later)
        *later += count;
    std::vector<int> found;
    for (int card = first; card <= last; ++card) {
        if (search_.holds(card))
            found.push_back(card);
    }
    if (found.empty())
        return;
    const int row = static_cast<int>(at);
    beginInsertRows({}, row, row + static_cast<int>(found.size()) - 1);
    shown_.insert(shown_.begin() + row, found.begin(), found.end());
    endInsertRows();
}

void FoundCardsModel::cardsAboutToGo(int first, int last)
{
    if (!finding_) {
        beginRemoveRows({}, first, last);
        return;
    }
    // Shown rows goingFrom_ up to but not including goingTo_ will go, worked out before the source
    // changes. With shown_ {2, 5, 9} and cards 5 to 6 leaving, that is 1 to 2, so row 1 alone.
    goingFrom_ = shownFrom(first);
    goingTo_ = shownFrom(last + 1);
    // Equal ends mean no shown card leaves, and then no removal may be announced.
    if (goingFrom_ < goingTo_)
        beginRemoveRows({}, static_cast<int>(goingFrom_), static_cast<int>(goingTo_) - 1);
}

void FoundCardsModel::cardsWent(int first, int last)
{
    const int count = last - first + 1;
    search_.removeCards(first, count);
    if (!finding_) {
        endRemoveRows();
        return;
    }
    const auto from = shown_.begin() + static_cast<std::ptrdiff_t>(goingFrom_);
    const auto later = shown_.erase(from, shown_.begin() + static_cast<std::ptrdiff_t>(goingTo_));
    // Later cards close the gap: after 5 is erased from {2, 5, 9}, two cards gone turn 9 into 7.
    for (auto card = later; card != shown_.end(); ++card)
        *card -= count;
    // The same test as in cardsAboutToGo(), so each begin has its end.
    if (goingFrom_ < goingTo_)
        endRemoveRows();
}

// Read anew, the list keeps the text sought; the bodies are read again at
// the next find, and until then cards are found by their headers.
void FoundCardsModel::cardsRead()
{
    // Forgetting comes first, since the old bodies belong to the old rows, and endResetModel()
    // last, so that views find shown_ already rebuilt.
    search_.forgetBodies();
    findAgain();
    endResetModel();
}
