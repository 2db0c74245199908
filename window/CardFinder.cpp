#include "CardFinder.h"

#include "CardListModel.h"
#include "ShownText.h"

CardFinder::CardFinder(CardListModel* cards, QObject* parent)
    : QSortFilterProxyModel(parent), cards_(cards)
{
    setSourceModel(cards);
    const auto forget = [this] { texts_.clear(); };
    connect(cards, &QAbstractItemModel::rowsInserted, this, forget);
    connect(cards, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(cards, &QAbstractItemModel::modelReset, this, forget);
}

void CardFinder::setBodies(const std::vector<std::string>& bodies)
{
    const int rows = cards_->rowCount();
    texts_.clear();
    texts_.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        QString text = ShownText(cards_->header(row));
        if (static_cast<std::size_t>(row) < bodies.size())
            text += QLatin1Char('\n') + ShownText(bodies[static_cast<std::size_t>(row)]);
        texts_.push_back(text.toCaseFolded());
    }
}

void CardFinder::find(const QString& text)
{
    sought_ = text.toCaseFolded();
    invalidateRowsFilter();
}

int CardFinder::cardRow(const QModelIndex& shown) const
{
    return shown.isValid() ? mapToSource(shown).row() : -1;
}

bool CardFinder::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (sought_.isEmpty())
        return true;
    const auto row = static_cast<std::size_t>(sourceRow);
    if (row < texts_.size())
        return texts_[row].contains(sought_);
    return ShownText(cards_->header(sourceRow)).toCaseFolded().contains(sought_);
}
