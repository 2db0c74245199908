#pragma once

#include <QSortFilterProxyModel>
#include <QString>

#include <string>
#include <vector>

class CardListModel;

// The card list as the find field narrows it: only the cards whose header or
// body holds the text sought, as the window shows them, ignoring case.
// Without a text every card passes, in file order.
class CardFinder final : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit CardFinder(CardListModel* cards, QObject* parent = nullptr);

    // Whether the bodies must be read (again) before the next find().
    bool needsBodies() const { return texts_.empty() && sourceModel()->rowCount() > 0; }
    // The body of each card in list order, as the card store reads them.
    void setBodies(const std::vector<std::string>& bodies);
    // Narrows the list to text; an empty text shows every card.
    void find(const QString& text);
    bool finding() const { return !sought_.isEmpty(); }

    // The row of the card list behind a row shown, or -1.
    int cardRow(const QModelIndex& shown) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    CardListModel* cards_;
    // Per card: its header and body as shown, folded for a comparison that
    // ignores case; empty until the bodies are read, and again when the
    // whole list is read anew. A card beyond it is compared by its header.
    std::vector<QString> texts_;
    QString sought_;
};
