#include "window/fVisible.h"

#include "platform/controls/TLabel3D.h"
#include "platform/controls/TTileImage.h"
#include "platform/controls/TTransparentButton.h"
#include "platform/controls/TktBevelButton.h"
#include "platform/dialogs/ErrorBox.h"
#include "platform/dialogs/ShowMessage.h"
#include "resources/Pictures.h"
#include "window/CardBook.h"
#include "window/CardListModel.h"
#include "window/CardText.h"
#include "window/ChosenCard.h"
#include "window/ClicksOrEnters.h"
#include "window/ControlLabel.h"
#include "window/DateStamp.h"
#include "window/FindField.h"
#include "window/FoundCardsModel.h"
#include "window/PaperPalette.h"
#include "window/PlacedControls.h"
#include "window/ReminderMark.h"
#include "window/ShownControlsOnly.h"
#include "window/ShownText.h"
#include "window/UniformListView.h"
#include "window/WindowKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>
#include <QWindow>

#include <optional>

namespace
{
constexpr QSize ClientSize(620, 309);
constexpr int ListRowHeight = 13;

const QString ContactMessage = QStringLiteral("OLM can be reached at \"olm@example.com\"");

// The editor's lines to write as a card's note; none, once the user is told,
// when the note's first line is empty.
std::optional<std::vector<std::string>> EnteredNote(const QPlainTextEdit& memo, QWidget* form)
{
    std::vector<std::string> lines = DisplayedLines(memo);
    if (lines.empty() || lines.front().empty()) {
        ShowMessage(QStringLiteral("No data entered!!!"), form);
        return std::nullopt;
    }
    return lines;
}
} // namespace

TViewableForm::TViewableForm(CardBook* book, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      book_(book)
{
    setWindowTitle(QStringLiteral("OLM' Desktop Tindalor"));
    setFixedSize(ClientSize);
    setPalette(PaperPalette());
    setBackgroundRole(QPalette::Button);
    FormCreate();
    connect(book_, &CardBook::changedElsewhere, this, &TViewableForm::followCardFile);
}

TViewableForm::~TViewableForm() = default;

void TViewableForm::createControls()
{
    OfferShownControlsOnly(this);
    QFont windowFont;
    // Where the classic face is missing, Liberation Sans keeps its widths, so
    // the captions fit the places the layout gives them.
    windowFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    windowFont.setPixelSize(11);
    setFont(windowFont);

    TileImage1 = Place(new TTileImage(this), "TileImage1", QRect(QPoint(0, 0), ClientSize));
    TileImage1->setPictureSource(&PaperTexture);

    Label3D1 = Label(this, "Label3D1", QStringLiteral("Tel. Key"), {4, 4});
    Label3D2 = Label(this, "Label3D2", QStringLiteral("Names  (Click to select)"), {448, 24});
    Label3D3 = Label(this, "Label3D3", QStringLiteral("Your Reminder"), {116, 24});

    ktBevelButton1 =
        BevelButton(this, "ktBevelButton1", QStringLiteral("Hide Mib"), {12, 280, 90, 25},
                    QStringLiteral("This will only hide the Reminder (Not terminate it)"));
    ktBevelButton2 =
        BevelButton(this, "ktBevelButton2", QStringLiteral("Create Mib"), {187, 280, 90, 27},
                    QStringLiteral("First enter the Mib ID, Date and then data to add a Mib"));
    ktBevelButton3 =
        BevelButton(this, "ktBevelButton3", QStringLiteral("Delete Mib"), {361, 280, 90, 25},
                    QStringLiteral("First click on the Mib ID before deleting"));
    ktBevelButton4 = BevelButton(
        this, "ktBevelButton4", QStringLiteral("Exit Mib"), {536, 280, 77, 25},
        QStringLiteral("This will close this program and it will have to be loaded again!"));

    TransparentButton1 = GlyphButton(this, "TransparentButton1", Glyph::PointLeft,
                                     {108, 256, 25, 21}, QStringLiteral("Left Justify the text."));
    TransparentButton2 = GlyphButton(this, "TransparentButton2", Glyph::PointUp, {148, 256, 25, 21},
                                     QStringLiteral("Center the text."));
    TransparentButton3 = GlyphButton(this, "TransparentButton3", Glyph::PointRight,
                                     {188, 256, 25, 21}, QStringLiteral("Right Justify the text."));
    TransparentButton4 = GlyphButton(this, "TransparentButton4", Glyph::Question, {588, 4, 25, 21});
    TransparentButton4->setCursor(Qt::ArrowCursor);

    ListBox1 = Place(new UniformListView(this), "ListBox1", {400, 40, 205, 233},
                     QStringLiteral("This area is where previously entered mibs are displayed"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setItemDelegate(new ReminderMark(ListRowHeight, ListBox1));

    Edit1 = Place(new QLineEdit(this), "Edit1", {44, 0, 233, 21},
                  QStringLiteral("Enter a unique ID (upto 40 characters long)"));
    Edit1->setMaxLength(IdMaxLength);
    Edit2 = Place(new QLineEdit(this), "Edit2", {320, 0, 85, 21});
    Edit2->hide();

    Memo1 = Place(new QPlainTextEdit(this), "Memo1", {4, 40, 385, 205});
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true);

    auto* found = new FoundCardsModel(book_, this);
    chosen_ = new ChosenCard(ListBox1, found);
    find_ = new FindField(found, chosen_, Label3D2, this);

    LabelControl(Label3D1, Edit1);
    LabelControl(Label3D2, ListBox1);
    // WORKAROUND: list views leave their hint out of what they tell assistive technology.
    ListBox1->setAccessibleDescription(ListBox1->toolTip());
    LabelControl(Label3D3, Memo1);
    TransparentButton1->setAccessibleName(QStringLiteral("Left justify"));
    TransparentButton2->setAccessibleName(QStringLiteral("Center"));
    TransparentButton3->setAccessibleName(QStringLiteral("Right justify"));
    TransparentButton4->setAccessibleName(QStringLiteral("Contact"));
}

void TViewableForm::orderTabs()
{
    QWidget::setTabOrder(Edit1, Edit2);
    // The find field, while it is open, comes before the cards it finds.
    QWidget::setTabOrder(Edit2, find_);
    QWidget::setTabOrder(find_, ListBox1);
    QWidget::setTabOrder(ListBox1, Memo1);
}

void TViewableForm::connectHandlers()
{
    connect(ktBevelButton1, &QAbstractButton::clicked, this, &TViewableForm::BitBtn1Click);
    connect(ktBevelButton2, &QAbstractButton::clicked, this, &TViewableForm::BitBtn3Click);
    connect(ktBevelButton3, &QAbstractButton::clicked, this, &TViewableForm::BitBtn4Click);
    connect(ktBevelButton4, &QAbstractButton::clicked, this, &TViewableForm::BitBtn2Click);
    connect(TransparentButton1, &QAbstractButton::clicked, this,
            &TViewableForm::TransparentButton1Click);
    connect(TransparentButton2, &QAbstractButton::clicked, this,
            &TViewableForm::TransparentButton2Click);
    connect(TransparentButton3, &QAbstractButton::clicked, this,
            &TViewableForm::TransparentButton3Click);
    connect(TransparentButton4, &QAbstractButton::clicked, this,
            &TViewableForm::TransparentButton4Click);
    // A new entry is read as soon as it is chosen, by a press or a key; a
    // click on the entry already chosen reads it again.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        pressChoseEntry_ = true;
        ListBox1Click();
    });
    connect(ListBox1, &QAbstractItemView::clicked, this, [this] {
        if (!pressChoseEntry_)
            ListBox1Click();
    });
    ListBox1->viewport()->installEventFilter(this);
    Edit1->installEventFilter(this);
    connectListTools();
    // What the find field holds is sought again among the cards read anew.
    connect(book_, &CardBook::readAnew, this, [this] {
        if (!find_->text().isEmpty())
            findTyped(find_->text());
    });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused)
            focusLastHere_ = focused == windowHandle();
    });
}

void TViewableForm::Show()
{
    if (!shownBefore_) {
        createControls();
        orderTabs();
        connectHandlers();
        giveKeys();
        Edit1->setFocus();
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->geometry()));
        shownBefore_ = true;
    }
    show();
    raise();
    activateWindow();
}

void TViewableForm::NewCard()
{
    Show();
    Edit1->clear();
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1Click();
}

void TViewableForm::ShowCard(const std::string& header)
{
    Show();
    const int row = book_->cards()->rowOf(header);
    if (row < 0)
        return;
    find_->close();
    chosen_->chooseQuietly(row);
    ListBox1->setFocus(Qt::MouseFocusReason);
    ListBox1Click();
}

// The focus arriving from another of the program's windows, or the first
// showing, activates the form; coming back from another application does not.
// WORKAROUND: Qt announces the new focus window only after this event, so focusLastHere_
// still tells where the focus came from.
void TViewableForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (!activatedBefore_ || !focusLastHere_)
            FormActivate();
        activatedBefore_ = true;
    }
    QWidget::changeEvent(event);
}

bool TViewableForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && ClicksOrEnters(*Edit1, *event))
        Edit1Click();
    else if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress)
        pressChoseEntry_ = false;
    return QWidget::eventFilter(watched, event);
}

bool TViewableForm::runCardRoutine(const std::function<void()>& routine)
{
    try {
        routine();
        return true;
    } catch (const std::exception& error) {
        ShowErrorBox(error, this);
        return false;
    }
}

void TViewableForm::FormCreate()
{
    runCardRoutine([this] { book_->open(); });
}

void TViewableForm::FormActivate()
{
    refreshDateStamp();
}

void TViewableForm::Edit1Click()
{
    Memo1->clear();
}

void TViewableForm::BitBtn3Click()
{
    // The new card must be seen at the end of the whole list.
    find_->close();
    const std::string id = TextForCardFile(Edit1->text());
    if (id.empty()) {
        ShowMessage(QStringLiteral("Mib ID needed!!!"), this);
        return;
    }
    const std::optional<std::vector<std::string>> lines = EnteredNote(*Memo1, this);
    if (!lines)
        return;
    // A window left open past midnight must not stamp yesterday's date.
    refreshDateStamp();
    if (!runCardRoutine([&] { book_->add(id, TextForCardFile(Edit2->text()), *lines); }))
        return;
    Memo1->clear();
    Edit1->clear();
    Edit1->setFocus();
}

void TViewableForm::ListBox1Click()
{
    const int row = chosen_->row();
    if (row < 0)
        return;
    runCardRoutine([&] {
        book_->readBody(
            row,
            [this] {
                Memo1->clear();
                Memo1->viewport()->repaint();
            },
            [this](const std::string& line) { Memo1->appendPlainText(ShownText(line)); });
    });
}

void TViewableForm::BitBtn4Click()
{
    const int row = chosen_->row();
    if (row < 0)
        return;
    Memo1->clear();
    // The list would choose the removed entry's neighbour; nothing must be
    // read for that, and no entry stays chosen.
    const QSignalBlocker quiet(ListBox1->selectionModel());
    std::size_t removed = 0;
    runCardRoutine([&] { removed = book_->remove(row); });
    if (removed > 0)
        ListBox1->selectionModel()->clear();
}

void TViewableForm::BitBtn1Click()
{
    close();
}

void TViewableForm::BitBtn2Click()
{
    QCoreApplication::quit();
}

void TViewableForm::TransparentButton1Click()
{
    setNoteAlignment(Qt::AlignLeft);
}

void TViewableForm::TransparentButton2Click()
{
    setNoteAlignment(Qt::AlignHCenter);
}

void TViewableForm::TransparentButton3Click()
{
    setNoteAlignment(Qt::AlignRight);
}

void TViewableForm::TransparentButton4Click()
{
    ShowMessage(ContactMessage, this);
}

void TViewableForm::refreshDateStamp()
{
    Edit2->setText(TodaysDateStamp());
}

// The document's default option holds the alignment, so it applies to every
// line and outlives clearing the editor.
void TViewableForm::setNoteAlignment(Qt::Alignment alignment)
{
    QTextOption option = Memo1->document()->defaultTextOption();
    option.setAlignment(alignment);
    Memo1->document()->setDefaultTextOption(option);
}

void TViewableForm::connectListTools()
{
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &TViewableForm::openFind);
    // The editors keep their own Ctrl+Z.
    auto* undo = new QShortcut(QKeySequence::Undo, ListBox1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(undo, &QShortcut::activated, this, &TViewableForm::takeBackChange);
    for (QWidget* cardPart : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(ListBox1)}) {
        auto* save =
            new QShortcut(QKeySequence::Save, cardPart, nullptr, nullptr, Qt::WidgetShortcut);
        connect(save, &QShortcut::activated, this, &TViewableForm::saveChanges);
    }
    connect(find_, &QLineEdit::textEdited, this, &TViewableForm::findTyped);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox1, &QWidget::customContextMenuRequested, this, &TViewableForm::showListMenu);
}

void TViewableForm::giveKeys()
{
    auto* keys = new WindowKeys(this);
    keys->give(ktBevelButton1, Qt::Key_Escape, {}, [this] {
        // An open find field is closed first, also when the focus has left it.
        const bool findOpen = !find_->isHidden();
        find_->close();
        return findOpen;
    });
    keys->give(ktBevelButton2, Qt::CTRL | Qt::Key_Return, {Edit1, Memo1});
    keys->give(ktBevelButton3, Qt::Key_Delete, {ListBox1});
    keys->give(ktBevelButton4, Qt::CTRL | Qt::Key_Q);
    keys->give(TransparentButton1, Qt::CTRL | Qt::Key_L, {Memo1});
    keys->give(TransparentButton2, Qt::CTRL | Qt::Key_E, {Memo1});
    keys->give(TransparentButton3, Qt::CTRL | Qt::Key_R, {Memo1});
    keys->give(TransparentButton4, Qt::Key_F1);
    keys->openMenuByKeys(ListBox1);
}

namespace
{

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

void TViewableForm::showListMenu(const QPoint& at)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Find..."), QKeySequence::Find, this, &TViewableForm::openFind);
    menu.addAction(QStringLiteral("Save Changes"), QKeySequence::Save, this,
                   &TViewableForm::saveChanges)
        ->setEnabled(chosen_->row() >= 0);
    const int row = chosen_->row();
    menu.addAction(
            QStringLiteral("Remind Me..."), this,
            [this, row] { emit remindMeRequested(std::string(book_->cards()->header(row))); })
        ->setEnabled(row >= 0);
    menu.addAction(TakeBackCaption(book_->nextTakeBack()), QKeySequence::Undo, this,
                   &TViewableForm::takeBackChange)
        ->setEnabled(book_->canTakeBack());
    // Each entry shows its key, so the menu teaches them.
    for (QAction* action : menu.actions())
        action->setShortcutVisibleInContextMenu(true);
    menu.exec(ListBox1->viewport()->mapToGlobal(at));
}

void TViewableForm::openFind()
{
    // Read now, so each character typed is answered at once.
    readBodiesToFind();
    find_->open();
}

void TViewableForm::findTyped(const QString& text)
{
    readBodiesToFind();
    find_->narrowTo(text);
}

void TViewableForm::readBodiesToFind()
{
    // A file that cannot be read still lets headers be found.
    runCardRoutine([this] { find_->readBodies(); });
}

void TViewableForm::saveChanges()
{
    const int row = chosen_->row();
    if (row < 0)
        return;
    if (const auto lines = EnteredNote(*Memo1, this))
        runCardRoutine([&] { book_->save(row, *lines); });
}

void TViewableForm::takeBackChange()
{
    int row = -1;
    runCardRoutine([&] { row = book_->takeBack(); });
    if (row < 0)
        return;
    chosen_->scrollTo(row);
    // A save taken back changed what the chosen card says.
    if (row == chosen_->row())
        ListBox1Click();
}

void TViewableForm::followCardFile()
{
    runCardRoutine([this] { book_->readAgain(); });
}
