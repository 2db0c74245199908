/*
 * Filters the card list by comparing case-folded text. The bodies come in through setBodies(),
 * which builds one searchable text per source row, and find() then folds the sought text the same
 * way and has each row judged again. Between readings the source model's signals keep those texts
 * aligned with its rows, and a reset drops them, after which needsBodies() asks for them again.
 */
#include "CardFinder.h"

#include "CardListModel.h"
#include "ShownText.h"

#include <algorithm>

CardFinder::CardFinder(CardListModel* cards, QObject* parent)
    : QSortFilterProxyModel(parent), cards_(cards)
{
    setSourceModel(cards);
    // A card that comes back is found by its header until the bodies are
    // read again; one that goes takes its text with it.
    connect(cards, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // Empty means the bodies are not read; adding a lone header here would make
                // needsBodies() say they were.
                if (texts_.empty())
                    return;
                for (int row = first; row <= last; ++row)
                    texts_.insert(texts_.begin() + row,
                                  ShownText(cards_->header(row)).toCaseFolded());
            });
    connect(cards, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // Qt's last row is inclusive while erase() stops before its end, hence the + 1.
                if (!texts_.empty())
                    texts_.erase(texts_.begin() + first, texts_.begin() + last + 1);
            });
    connect(cards, &QAbstractItemModel::modelReset, this, [this] { texts_.clear(); });
}

void CardFinder::setBodies(const std::vector<std::string>& bodies)
{
    const int rows = cards_->rowCount();
    texts_.clear();
    texts_.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const std::string_view header = cards_->header(row);
        const auto card = static_cast<std::size_t>(row);
        // A card without a matching body is still found by its header.
        const std::string_view body = card < bodies.size() ? bodies[card] : std::string_view();
        QString text;
        text.reserve(static_cast<qsizetype>(header.size() + 1 + body.size()));
        text += ShownText(header);
        // Line by line, as the editor shows them.
        for (std::size_t start = 0; start < body.size();) {
            // A last line without a newline ends at the body's size: "a\nb" gives 0 to 1, then 2
            // to 3, and start becomes 4, which ends the loop.
            const std::size_t end = std::min(body.find('\n', start), body.size());
            text += QLatin1Char('\n');
            text += ShownText(body.substr(start, end - start));
            start = end + 1;
        }
        texts_.push_back(std::move(text).toCaseFolded());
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
    // Until setBodies() has run texts_ is empty, and rows are judged by their headers alone.
    if (row < texts_.size())
        return texts_[row].contains(sought_);
    return ShownText(cards_->header(sourceRow)).toCaseFolded().contains(sought_);
}
