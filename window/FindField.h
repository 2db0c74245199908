#pragma once

#include "store/HeaderLines.h"

#include <QLineEdit>

#include <string>
#include <vector>

class FoundCardsModel;
class CardListModel;
class QListView;

// The find field: opened over the card list's caption, it narrows the list to
// the cards that hold what is typed. Escape closes it, and so does leaving it
// empty; the list then shows every card with the chosen one kept. It also
// tells the window which card an entry of the list stands for.
class FindField final : public QLineEdit
{
    Q_OBJECT
public:
    // The list shows cards through the field from now on; caption gives the
    // field its place while it is open.
    FindField(CardListModel* cards, QListView* list, QWidget* caption, QWidget* form);

    // Whether the bodies must be read (again) before the next narrowTo().
    bool needsBodies() const;
    // The body of each card in list order, as the card store reads them.
    void setBodies(HeaderLines bodies);
    void open();
    void close();
    // Narrows the list to text, the chosen card kept in view.
    void narrowTo(const QString& text);

    // The card list's row of the chosen entry, or -1.
    int chosenCard() const;
    // Chooses the card at row without reading it, since the editor may hold
    // what the user is typing.
    void chooseQuietly(int row);
    void scrollToCard(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CardListModel* cards_;
    QListView* list_;
    QWidget* caption_;
    FoundCardsModel* finder_;
    // The chosen card's header while the list is read anew.
    std::string chosenHeader_;
};
