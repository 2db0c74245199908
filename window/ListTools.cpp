/*
 * Turns keys, the list's menu and typing in the find field into work on the card book. Reading
 * bodies, saving, taking back and rereading the file run through RunCardRoutine with the form as
 * parent. The constructor uses only book_ and form_, so the file is followed at once; attach()
 * must come before the other actions, as the controls they use are null until then.
 */
#include "window/ListTools.h"

#include "window/CardBook.h"
#include "window/CardListModel.h"
#include "window/CardRoutine.h"
#include "window/ChosenCard.h"
#include "window/EnteredNote.h"
#include "window/FindField.h"

#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>

namespace
{

// Delete and Nothing share one caption: with nothing to take back the menu still shows an entry,
// which showMenu() enables only when canTakeBack() says so.
QString TakeBackCaption(CardBook::Change next)
{
    switch (next) {
    case CardBook::Change::Save:
        return QStringLiteral("Undo Save");
    case CardBook::Change::Merge:
        return QStringLiteral("Undo Merge");
    case CardBook::Change::Delete:
    case CardBook::Change::Nothing:
        break;
    }
    return QStringLiteral("Undo Delete");
}

} // namespace

ListTools::ListTools(CardBook* book, QWidget* form) : QObject(form), book_(book), form_(form)
{
    connect(book_, &CardBook::changedElsewhere, this, &ListTools::followCardFile);
}

void ListTools::attach(ChosenCard* chosen, FindField* find, QPlainTextEdit* editor)
{
    chosen_ = chosen;
    find_ = find;
    editor_ = editor;
    QListView* list = chosen_->list();
    auto* findKey = new QShortcut(QKeySequence::Find, form_);
    connect(findKey, &QShortcut::activated, this, &ListTools::openFind);
    // The editors keep their own Ctrl+Z.
    auto* undo = new QShortcut(QKeySequence::Undo, list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(undo, &QShortcut::activated, this, &ListTools::takeBackChange);
    // A widget shortcut fires only while its own widget has the focus, so the editor and the list
    // each need one.
    for (QWidget* cardPart : {static_cast<QWidget*>(editor_), static_cast<QWidget*>(list)}) {
        auto* save =
            new QShortcut(QKeySequence::Save, cardPart, nullptr, nullptr, Qt::WidgetShortcut);
        connect(save, &QShortcut::activated, this, &ListTools::saveChanges);
    }
    // textEdited comes only from the user's typing, not from setText(), so text set by code does
    // not narrow the list here.
    connect(find_, &QLineEdit::textEdited, this, &ListTools::findTyped);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, &ListTools::showMenu);
    // What the find field holds is sought again among the cards read anew.
    connect(book_, &CardBook::relisted, this, [this] {
        if (!find_->text().isEmpty())
            findTyped(find_->text());
    });
}

void ListTools::showMenu(const QPoint& at)
{
    QMenu menu(form_);
    menu.addAction(QStringLiteral("Find..."), QKeySequence::Find, this, &ListTools::openFind);
    menu.addAction(QStringLiteral("Save Changes"), QKeySequence::Save, this,
                   &ListTools::saveChanges)
        ->setEnabled(chosen_->row() >= 0);
    // The row is captured by value: the entry asks for the card that was chosen as the menu
    // opened.
    const int row = chosen_->row();
    menu.addAction(
            QStringLiteral("Remind Me..."), this,
            [this, row] { emit remindMeRequested(std::string(book_->cards()->header(row))); })
        ->setEnabled(row >= 0);
    menu.addAction(TakeBackCaption(book_->nextTakeBack()), QKeySequence::Undo, this,
                   &ListTools::takeBackChange)
        ->setEnabled(book_->canTakeBack());
    // Each entry shows its key, so the menu teaches them.
    for (QAction* action : menu.actions())
        action->setShortcutVisibleInContextMenu(true);
    menu.exec(chosen_->list()->viewport()->mapToGlobal(at));
}

void ListTools::openFind()
{
    // Read now, so each character typed is answered at once.
    readBodiesToFind();
    find_->open();
}

void ListTools::findTyped(const QString& text)
{
    readBodiesToFind();
    find_->narrowTo(text);
}

void ListTools::readBodiesToFind()
{
    // A file that cannot be read still lets headers be found.
    RunCardRoutine([this] { find_->readBodies(); }, form_);
}

void ListTools::saveChanges()
{
    // Without a chosen card there is nowhere to save to, so the editor is not even read. Ctrl+S
    // comes here directly, past the menu's greyed entry.
    const int row = chosen_->row();
    if (row < 0)
        return;
    if (const auto lines = EnteredNote(*editor_, form_))
        RunCardRoutine([&] { book_->save(row, *lines); }, form_);
}

void ListTools::takeBackChange()
{
    // Stays -1 unless takeBack() returns a row, so a routine that ends early leaves the list where
    // it was.
    int row = -1;
    RunCardRoutine([&] { row = book_->takeBack(); }, form_);
    if (row < 0)
        return;
    chosen_->scrollTo(row);
    // Compared after the scroll, so the signal goes out only when the card taken back is the
    // chosen one at that point.
    if (row == chosen_->row())
        emit chosenCardChanged();
}

void ListTools::followCardFile()
{
    RunCardRoutine([this] { book_->readAgain(); }, form_);
}
