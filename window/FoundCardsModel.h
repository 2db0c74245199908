#pragma once

#include "window/CardMatcher.h"

#include <QAbstractProxyModel>
#include <QString>

#include <vector>

class CardBook;
class CardListModel;

// The card list as the find field narrows it: only the cards whose header or
// body holds the text sought, as the window shows them, ignoring case.
// Without a text every card passes, in file order, row for row: nothing is
// kept per card, so a view of a million cards costs no more than one of ten.
class FoundCardsModel final : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit FoundCardsModel(CardBook* book, QObject* parent = nullptr);

    // The card list it narrows.
    CardListModel* cards() const { return cards_; }
    // Reads the body of every card from the book when they are not read yet,
    // or the cards were read anew since; throws InOutError when the file
    // cannot be read, and headers are still found.
    void readBodies();
    // Narrows the list to text; an empty text shows every card. What stays
    // shown stays chosen.
    void find(const QString& text);
    bool finding() const { return finding_; }

    // The row of the card list behind a row shown, or -1.
    int cardRow(const QModelIndex& shown) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& shown) const override;
    QModelIndex mapFromSource(const QModelIndex& card) const override;

private:
    void cardsAboutToCome(int first, int last);
    void cardsCame(int first, int last);
    void cardsAboutToGo(int first, int last);
    void cardsWent(int first, int last);
    void cardsRead();
    // Takes every card that holds the text sought into shown_.
    void findAgain();
    // The place in shown_ of the first card at or after card.
    std::size_t shownFrom(int card) const;

    CardBook* book_;
    CardListModel* cards_;
    CardMatcher search_;
    bool finding_ = false;
    // While finding: the rows of the cards shown, ascending.
    std::vector<int> shown_;
    // The rows of shown_ that cards about to go take with them.
    std::size_t goingFrom_ = 0;
    std::size_t goingTo_ = 0;
};
