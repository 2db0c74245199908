#pragma once

#include <QObject>

#include <string>

class CardListModel;
class FoundCardsModel;
class QListView;

// Which card the list's chosen entry stands for, whether or not the list is
// narrowed. The chosen card stays chosen when the list is read anew, while its
// header is still there; nothing is read for it.
class ChosenCard final : public QObject
{
    Q_OBJECT
public:
    // The list shows found's cards from now on.
    ChosenCard(QListView* list, FoundCardsModel* found);

    QListView* list() const { return list_; }
    // The card list's row of the chosen entry, or -1.
    int row() const;
    // Chooses the card at row without reading it, since the editor may hold
    // what the user is typing.
    void chooseQuietly(int row);
    // Brings the card at row into view, if it is shown.
    void scrollTo(int row);

signals:
    // An entry is to be read: a new one was chosen, by a press or a key, or
    // the one already chosen was clicked again.
    void picked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListView* list_;
    FoundCardsModel* found_;
    CardListModel* cards_;
    // The chosen card's header while the list is read anew.
    std::string headerWhileRead_;
    // Whether the mouse press of the click under way chose a new entry, which
    // was picked then; the click itself then picks nothing more.
    bool pressChoseEntry_ = false;
};
