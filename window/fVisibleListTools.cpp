// The card list's tools beyond the designed window: a find field in the place
// of the list's caption, taking back a delete, and following the card file
// when another program changes it. None of them moves or renames a control.

#include "fVisible.h"

#include "CardFileWatcher.h"
#include "CardFinder.h"
#include "CardListModel.h"
#include "CardStore.h"
#include "CardTexts.h"
#include "FileStamp.h"
#include "TLabel3D.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QShortcut>

namespace
{
// Over the list's caption, clear of the question mark at the right.
constexpr QRect FindFieldPlace(400, 20, 185, 19);
} // namespace

void TViewableForm::connectListTools()
{
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &TViewableForm::openFind);
    // The editors keep their own Ctrl+Z.
    auto* undo = new QShortcut(QKeySequence::Undo, ListBox1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(undo, &QShortcut::activated, this, &TViewableForm::undoDelete);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox1, &QWidget::customContextMenuRequested, this, &TViewableForm::showListMenu);
}

void TViewableForm::showListMenu(const QPoint& at)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Find..."), QKeySequence::Find, this, &TViewableForm::openFind);
    QAction* undo = menu.addAction(QStringLiteral("Undo Delete"), QKeySequence::Undo, this,
                                   &TViewableForm::undoDelete);
    undo->setEnabled(!deleted_.empty());
    menu.exec(ListBox1->viewport()->mapToGlobal(at));
}

void TViewableForm::openFind()
{
    if (!findField_) {
        findField_ = new QLineEdit(this);
        findField_->setObjectName(QStringLiteral("FindField"));
        findField_->setGeometry(FindFieldPlace);
        findField_->setAccessibleName(QStringLiteral("Find"));
        findField_->setClearButtonEnabled(true);
        findField_->installEventFilter(this);
        connect(findField_, &QLineEdit::textEdited, this, &TViewableForm::findTyped);
    }
    // Read now, so each character typed is answered at once.
    readBodiesToFind();
    Label3D2->hide();
    findField_->show();
    findField_->setFocus(Qt::ShortcutFocusReason);
    findField_->selectAll();
}

void TViewableForm::findTyped(const QString& text)
{
    readBodiesToFind();
    finder_->find(text);
    const int chosen = selectedRow();
    if (chosen >= 0)
        ListBox1->scrollTo(finder_->mapFromSource(cards_->index(chosen)));
}

void TViewableForm::readBodiesToFind()
{
    // A file that cannot be read still lets headers be found.
    if (finder_->needsBodies())
        runCardRoutine([this] { finder_->setBodies(ReadEveryCardBody(store_->fileName())); });
}

void TViewableForm::closeFind()
{
    if (!findField_ || findField_->isHidden())
        return;
    const int chosen = selectedRow();
    // Before the field goes, or the focus would pass on to the ID field,
    // which clears the editor.
    if (findField_->hasFocus())
        ListBox1->setFocus(Qt::OtherFocusReason);
    findField_->clear();
    finder_->find({});
    findField_->hide();
    Label3D2->show();
    if (chosen >= 0)
        chooseQuietly(chosen);
}

bool TViewableForm::handleFindFieldEvent(const QEvent& event)
{
    if (event.type() == QEvent::KeyPress &&
        static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape) {
        closeFind();
        return true;
    }
    // Left empty, the field has done its work.
    if (event.type() == QEvent::FocusOut && findField_->text().isEmpty())
        QMetaObject::invokeMethod(this, &TViewableForm::closeFind, Qt::QueuedConnection);
    return false;
}

// Puts the cards of the last delete back in their places, in the file and in
// the list; a delete that cannot be taken back now stays to be tried again.
void TViewableForm::undoDelete()
{
    if (deleted_.empty())
        return;
    remakeVanishedCardFile();
    const RemovedCards& last = deleted_.back();
    const FileStamp before = StampOf(store_->fileName());
    std::vector<std::size_t> places;
    const bool restored = runCardRoutine([&] { places = store_->RestoreCards(last); });
    if (!restored) {
        // A failure after the new file took the old one's place leaves the
        // cards back in the file: the list follows it, and the cards must
        // not be put back a second time.
        if (StampOf(store_->fileName()) != before) {
            deleted_.pop_back();
            followCardFile();
        }
        watcher_->ownChange();
        return;
    }
    watcher_->ownChange();
    for (std::size_t card = 0; card < places.size(); ++card)
        cards_->insertAt(places[card], last.cards[card].lines.front());
    if (!places.empty())
        ListBox1->scrollTo(finder_->mapFromSource(cards_->index(int(places.front()))));
    deleted_.pop_back();
}

// The list shows what the file holds now; the chosen card stays chosen while
// its header is still there, and the editor and the ID field are left alone.
void TViewableForm::followCardFile()
{
    const int chosen = ListBox1 ? selectedRow() : -1;
    const std::string chosenHeader =
        chosen >= 0 ? std::string(cards_->header(chosen)) : std::string();
    const bool read = runCardRoutine(
        [&] { cards_->replaceAll([&](HeaderLines& headers) { store_->OpenCardFile(headers); }); });
    if (!read)
        return;
    if (chosen >= 0) {
        const int row = cards_->rowOf(chosenHeader);
        if (row >= 0)
            chooseQuietly(row);
    }
    if (findField_ && !findField_->text().isEmpty())
        findTyped(findField_->text());
}

// A card file another program took away is made anew by the next card
// routine, as at start-up, and the list shows what it holds from then on.
void TViewableForm::remakeVanishedCardFile()
{
    // A link left dangling in its place is reported by the routine itself.
    const std::string& cardFile = store_->fileName();
    if (StampOf(cardFile).length >= 0 ||
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(cardFile))).isSymLink())
        return;
    followCardFile();
    watcher_->ownChange();
}
