#include "window/FindField.h"

#include "window/CardListModel.h"
#include "window/FoundCardsModel.h"

#include <QKeyEvent>
#include <QListView>
#include <QSignalBlocker>

namespace
{
// Over the list's caption, clear of the question mark at the right.
constexpr QRect FindFieldPlace(400, 20, 185, 19);
} // namespace

FindField::FindField(CardListModel* cards, QListView* list, QWidget* caption, QWidget* form)
    : QLineEdit(form), cards_(cards), list_(list), caption_(caption),
      finder_(new FoundCardsModel(cards, this))
{
    setObjectName(QStringLiteral("FindField"));
    setGeometry(FindFieldPlace);
    setAccessibleName(QStringLiteral("Find"));
    setClearButtonEnabled(true);
    hide();
    list->setModel(finder_);
    // The card chosen stays chosen when the list is read anew, while its
    // header is still there; nothing is read for it.
    connect(cards, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const int chosen = chosenCard();
        chosenHeader_ = chosen >= 0 ? std::string(cards_->header(chosen)) : std::string();
    });
    connect(cards, &QAbstractItemModel::modelReset, this, [this] {
        const int row = chosenHeader_.empty() ? -1 : cards_->rowOf(chosenHeader_);
        if (row >= 0)
            chooseQuietly(row);
    });
}

bool FindField::needsBodies() const
{
    return finder_->needsBodies();
}

void FindField::setBodies(HeaderLines bodies)
{
    finder_->setBodies(std::move(bodies));
}

void FindField::open()
{
    caption_->hide();
    show();
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void FindField::close()
{
    if (isHidden())
        return;
    const int chosen = chosenCard();
    // Before the field goes, or the focus would pass on to the ID field,
    // which clears the editor.
    if (hasFocus())
        list_->setFocus(Qt::OtherFocusReason);
    clear();
    finder_->find({});
    hide();
    caption_->show();
    if (chosen >= 0)
        chooseQuietly(chosen);
}

void FindField::narrowTo(const QString& text)
{
    finder_->find(text);
    const int chosen = chosenCard();
    if (chosen >= 0)
        scrollToCard(chosen);
}

int FindField::chosenCard() const
{
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : finder_->cardRow(selected.first());
}

void FindField::chooseQuietly(int row)
{
    const QSignalBlocker quiet(list_->selectionModel());
    const QModelIndex shown = finder_->mapFromSource(cards_->index(row));
    list_->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(shown);
    list_->viewport()->update();
}

void FindField::scrollToCard(int row)
{
    list_->scrollTo(finder_->mapFromSource(cards_->index(row)));
}

void FindField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QLineEdit::keyPressEvent(event);
}

void FindField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Left empty, the field has done its work.
    if (text().isEmpty())
        QMetaObject::invokeMethod(this, &FindField::close, Qt::QueuedConnection);
}
