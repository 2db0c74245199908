/*
 * Keeps track of the list's chosen entry as a row of the card list and emits picked() once per
 * choice. A press clears pressChoseEntry_, a selection change sets it and emits, and the click
 * that follows emits only if it is still clear. Around a model reset the chosen header is saved
 * and then looked up again.
 */
#include "window/ChosenCard.h"

#include "window/CardListModel.h"
#include "window/FoundCardsModel.h"

#include <QEvent>
#include <QListView>
#include <QSignalBlocker>

ChosenCard::ChosenCard(QListView* list, FoundCardsModel* found)
    : QObject(list), list_(list), found_(found), cards_(found->cards())
{
    // Must come before the connections below, since setModel() gives the view a new selection
    // model.
    list->setModel(found);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        pressChoseEntry_ = true;
        emit picked();
    });
    connect(list, &QAbstractItemView::clicked, this, [this] {
        if (!pressChoseEntry_)
            emit picked();
    });
    list->viewport()->installEventFilter(this);
    connect(cards_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const int chosen = row();
        headerWhileRead_ = chosen >= 0 ? std::string(cards_->header(chosen)) : std::string();
    });
    connect(cards_, &QAbstractItemModel::modelReset, this, [this] {
        // found connected to this signal in its own constructor, so its rows are already rebuilt
        // when this runs and can be mapped to.
        const int again = headerWhileRead_.empty() ? -1 : cards_->rowOf(headerWhileRead_);
        if (again >= 0)
            chooseQuietly(again);
    });
}

bool ChosenCard::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the viewport alone, which still has events while the list
    // is being destroyed, when the list must not be asked for it.
    if (event->type() == QEvent::MouseButtonPress)
        pressChoseEntry_ = false;
    return QObject::eventFilter(watched, event);
}

int ChosenCard::row() const
{
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : found_->cardRow(selected.first());
}

void ChosenCard::chooseQuietly(int row)
{
    // Blocking keeps picked() from being emitted, but the view hears nothing either, hence the
    // explicit scroll and repaint below.
    const QSignalBlocker quiet(list_->selectionModel());
    const QModelIndex shown = found_->mapFromSource(cards_->index(row));
    list_->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(shown);
    list_->viewport()->update();
}

void ChosenCard::scrollTo(int row)
{
    list_->scrollTo(found_->mapFromSource(cards_->index(row)));
}
