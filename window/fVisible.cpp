/*
 * Runs the reminder window, turning clicks, keys and focus changes into calls on the card book.
 * The constructor makes only the frame and the list tools; the first setVisible(true) then makes
 * the controls, chains their tab order, connects the handlers and gives the keys, in that order.
 * Reading and deleting start from the row chosen_ reports, while creating starts from the ID field
 * and the note editor. Work on the book that may fail goes through RunCardRoutine, and the hidden
 * Edit2 holds the date stamp that a new card receives.
 */
#include "window/fVisible.h"

#include "platform/controls/TLabel3D.h"
#include "platform/controls/TTileImage.h"
#include "platform/controls/TTransparentButton.h"
#include "platform/controls/TktBevelButton.h"
#include "platform/dialogs/ShowMessage.h"
#include "resources/Pictures.h"
#include "window/ActivationWithinProgram.h"
#include "window/CardBook.h"
#include "window/CardListModel.h"
#include "window/CardRoutine.h"
#include "window/CardText.h"
#include "window/ChosenCard.h"
#include "window/ClicksOrEnters.h"
#include "window/ControlLabel.h"
#include "window/DateStamp.h"
#include "window/EnteredNote.h"
#include "window/FindField.h"
#include "window/FoundCardsModel.h"
#include "window/ListTools.h"
#include "window/PaperPalette.h"
#include "window/PlacedControls.h"
#include "window/ReminderMark.h"
#include "window/ShownControlsOnly.h"
#include "window/ShownText.h"
#include "window/UniformListView.h"
#include "window/WindowKeys.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>

#include <optional>

namespace
{
// The places in createControls are pixels inside this size: ktBevelButton4 ends at 536 + 77 = 613
// of 620 across, ktBevelButton2 at 280 + 27 = 307 of 309 down. Changing it means laying out the
// controls anew.
constexpr QSize ClientSize(620, 309);
constexpr int ListRowHeight = 13;

const QString ContactMessage = QStringLiteral("OLM can be reached at \"olm@example.com\"");
} // namespace

// The control pointers stay null after this, until the window is first shown, so a method that
// uses them must call Show() first or run only in a shown window.
TViewableForm::TViewableForm(CardBook* book, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      book_(book)
{
    setWindowTitle(QStringLiteral("OLM' Desktop Tindalor"));
    setFixedSize(ClientSize);
    setPalette(PaperPalette());
    setBackgroundRole(QPalette::Button);
    // FormActivate writes to Edit2, so this signal must not arrive before the first showing has
    // made the controls.
    connect(new ActivationWithinProgram(this), &ActivationWithinProgram::activated, this,
            &TViewableForm::FormActivate);
    FormCreate();
}

TViewableForm::~TViewableForm() = default;

// The order matters: FindField takes Label3D2, ChosenCard takes ListBox1, and the tools take all
// of these with Memo1, so each must exist before it is handed on. tools_ itself comes from
// FormCreate.
void TViewableForm::createControls()
{
    OfferShownControlsOnly(this);
    QFont windowFont;
    // Where the classic face is missing, Liberation Sans keeps its widths, so
    // the captions fit the places the layout gives them.
    windowFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    // Pixels, not points, keep the text in step with the fixed pixel places whatever the screen's
    // resolution.
    windowFont.setPixelSize(11);
    setFont(windowFont);

    // Made first because later siblings are stacked above earlier ones; made last, the paper would
    // cover the other controls.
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
    // Reading and deleting both act on the one row that chosen_ reports.
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not own its delegate, so ListBox1 is made the parent to have it deleted with the
    // list.
    ListBox1->setItemDelegate(new ReminderMark(ListRowHeight, ListBox1));

    Edit1 = Place(new QLineEdit(this), "Edit1", {44, 0, 233, 21},
                  QStringLiteral("Enter a unique ID (upto 40 characters long)"));
    Edit1->setMaxLength(IdMaxLength);
    Edit2 = Place(new QLineEdit(this), "Edit2", {320, 0, 85, 21});
    // Hidden explicitly, so showing the window does not bring it up with the other children.
    Edit2->hide();

    Memo1 = Place(new QPlainTextEdit(this), "Memo1", {4, 40, 385, 205});
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the editor instead of typing a tab, or keyboard users could not get out of it
    // that way.
    Memo1->setTabChangesFocus(true);

    // The list side is built as a chain: the model over the book, the choice over list and model,
    // then the find field over both.
    auto* found = new FoundCardsModel(book_, this);
    chosen_ = new ChosenCard(ListBox1, found);
    find_ = new FindField(found, chosen_, Label3D2, this);
    tools_->attach(chosen_, find_, Memo1);

    LabelControl(Label3D1, Edit1);
    LabelControl(Label3D2, ListBox1);
    // WORKAROUND: list views leave their hint out of what they give assistive technology.
    ListBox1->setAccessibleDescription(ListBox1->toolTip());
    LabelControl(Label3D3, Memo1);
    // These buttons show only a glyph, so without a name there would be no caption to read out.
    TransparentButton1->setAccessibleName(QStringLiteral("Left justify"));
    TransparentButton2->setAccessibleName(QStringLiteral("Center"));
    TransparentButton3->setAccessibleName(QStringLiteral("Right justify"));
    TransparentButton4->setAccessibleName(QStringLiteral("Contact"));
}

// Each call places its second widget after its first, so the calls link up as Edit1, Edit2, find_,
// ListBox1, Memo1. Tab passes over Edit2 because it is hidden.
void TViewableForm::orderTabs()
{
    QWidget::setTabOrder(Edit1, Edit2);
    // The find field, while it is open, comes before the cards it finds.
    QWidget::setTabOrder(Edit2, find_);
    QWidget::setTabOrder(find_, ListBox1);
    QWidget::setTabOrder(ListBox1, Memo1);
}

// Must run once only: connecting again would make each click run its handler twice, creating or
// deleting two cards.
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
    connect(chosen_, &ChosenCard::picked, this, &TViewableForm::ListBox1Click);
    // A change of the chosen card made by the tools is read into the editor just as a pick in the
    // list is.
    connect(tools_, &ListTools::chosenCardChanged, this, &TViewableForm::ListBox1Click);
    Edit1->installEventFilter(this);
}

void TViewableForm::Show()
{
    // show() alone would leave a window that is already visible behind the others.
    show();
    raise();
    activateWindow();
}

// Every way of showing the window passes here, QWidget::show() as much as
// Show(), so none finds the controls missing.
void TViewableForm::setVisible(bool visible)
{
    if (visible && !shownBefore_) {
        // Set before the controls are made, so a nested call cannot make them a second time.
        shownBefore_ = true;
        createControls();
        orderTabs();
        connectHandlers();
        giveKeys();
        Edit1->setFocus();
        // Done only this once, so later showings leave the window where the user moved it. On a
        // screen 1920 wide, the left edge lands at (1920 - 620) / 2 = 650.
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->geometry()));
    }
    QWidget::setVisible(visible);
}

void TViewableForm::NewCard()
{
    // Comes first because the first showing is what makes Edit1 and Memo1.
    Show();
    Edit1->clear();
    Edit1->setFocus(Qt::OtherFocusReason);
    // Called directly, since Edit1 may have the focus already and then no entering event would
    // clear the note.
    Edit1Click();
}

void TViewableForm::ShowCard(const std::string& header)
{
    Show();
    const int row = book_->cards()->rowOf(header);
    if (row < 0)
        return;
    // Closed before choosing, so that a search still open cannot keep the card out of the list.
    find_->close();
    chosen_->chooseQuietly(row);
    ListBox1->setFocus(Qt::MouseFocusReason);
    // The choice is made quietly, so the card has to be read by this call.
    ListBox1Click();
}

// Watches without consuming: Edit1 still receives the click or focus event after the note has been
// cleared.
bool TViewableForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && ClicksOrEnters(*Edit1, *event))
        Edit1Click();
    return QWidget::eventFilter(watched, event);
}

// The program body opened the book, which listed its cards; from the
// window's making on, the list follows the file.
void TViewableForm::FormCreate()
{
    tools_ = new ListTools(book_, this);
    // Connects signal to signal, so the header is passed on unchanged.
    connect(tools_, &ListTools::remindMeRequested, this, &TViewableForm::remindMeRequested);
}

// At the first showing, and whenever the focus comes from another of the
// program's windows; not when coming back from another application.
void TViewableForm::FormActivate()
{
    refreshDateStamp();
}

// Clears the note for a new card. Since entering Edit1 leads here, do not move the focus there
// while the note's text is still needed.
void TViewableForm::Edit1Click()
{
    Memo1->clear();
}

// Each early return comes before the fields are cleared, so a missing ID, a refused note or a
// failed save leaves the typed ID and text in place to be corrected.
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
    // Edit2 is read inside the routine, after the refresh above, so the card gets the fresh stamp.
    if (!RunCardRoutine([&] { book_->add(id, TextForCardFile(Edit2->text()), *lines); }, this))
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
    RunCardRoutine(
        [&] {
            // The first callback empties the editor and the second adds one line at a time.
            // Clearing inside the read, not ahead of it, leaves the old note standing until
            // readBody asks.
            book_->readBody(
                row,
                [this] {
                    Memo1->clear();
                    // Paints at once; a plain update would wait until control is back in the event
                    // loop.
                    Memo1->viewport()->repaint();
                },
                [this](const std::string& line) { Memo1->appendPlainText(ShownText(line)); });
        },
        this);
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
    // Stays 0 unless remove returns a count, so after a failure the entry is still chosen and can
    // be tried again.
    std::size_t removed = 0;
    RunCardRoutine([&] { removed = book_->remove(row); }, this);
    if (removed > 0)
        ListBox1->selectionModel()->clear();
}

// The window does not set WA_DeleteOnClose, so closing only hides it, and its controls and typed
// text are still there at the next Show().
void TViewableForm::BitBtn1Click()
{
    close();
}

void TViewableForm::BitBtn2Click()
{
    // Ends the program's event loop, not just this window.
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
    // Changes a copy of the current option and sets it back, so its other settings, such as
    // wrapping, are kept.
    QTextOption option = Memo1->document()->defaultTextOption();
    option.setAlignment(alignment);
    Memo1->document()->setDefaultTextOption(option);
}

// Needs the controls and find_, so it runs after createControls. The keys that also mean something
// in a text field or list are limited to the places named with them.
void TViewableForm::giveKeys()
{
    auto* keys = new WindowKeys(this);
    keys->give(ktBevelButton1, Qt::Key_Escape, {}, [this] {
        // An open find field is closed first, also when the focus has left it.
        const bool findOpen = !find_->isHidden();
        // findOpen is taken before this call, which would otherwise always leave the field hidden.
        // With a search open, the first Escape closes it and the second hides the window.
        find_->close();
        return findOpen;
    });
    keys->give(ktBevelButton2, Qt::CTRL | Qt::Key_Return, {Edit1, Memo1});
    // Only with the focus in the list, so Delete in the ID field or the note still removes a
    // character and not a card.
    keys->give(ktBevelButton3, Qt::Key_Delete, {ListBox1});
    keys->give(ktBevelButton4, Qt::CTRL | Qt::Key_Q);
    keys->give(TransparentButton1, Qt::CTRL | Qt::Key_L, {Memo1});
    keys->give(TransparentButton2, Qt::CTRL | Qt::Key_E, {Memo1});
    keys->give(TransparentButton3, Qt::CTRL | Qt::Key_R, {Memo1});
    keys->give(TransparentButton4, Qt::Key_F1);
    keys->openMenuByKeys(ListBox1);
}
