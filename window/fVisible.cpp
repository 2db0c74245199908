#include "fVisible.h"

#include "CardFileWatcher.h"
#include "CardFinder.h"
#include "CardListModel.h"
#include "CardStore.h"
#include "CardText.h"
#include "ControlLabel.h"
#include "ErrorBox.h"
#include "FixedRowHeight.h"
#include "PaperPalette.h"
#include "Pictures.h"
#include "ShowMessage.h"
#include "ShownControlsOnly.h"
#include "ShownText.h"
#include "TLabel3D.h"
#include "TTileImage.h"
#include "TTransparentButton.h"
#include "TktBevelButton.h"
#include "UniformListView.h"

#include <QCoreApplication>
#include <QDate>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>
#include <QWindow>

namespace
{
constexpr QSize ClientSize(620, 309);
constexpr int ListRowHeight = 13;
// The hint speaks of 40 characters; the field has always taken 20.
constexpr int IdMaxLength = 20;

const QString ContactMessage = QStringLiteral("OLM can be reached at \"olm@example.com\"");

template <class Control>
Control* Place(Control* control, const char* name, const QRect& geometry, const QString& hint = {})
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    control->setToolTip(hint);
    return control;
}

// A label sizes itself to its caption in the window's font; only its place is set.
TLabel3D* Label(QWidget* form, const char* name, const QString& caption, const QPoint& place)
{
    auto* label = new TLabel3D(caption, form);
    label->setObjectName(QString::fromLatin1(name));
    label->move(place);
    return label;
}

TktBevelButton* BevelButton(QWidget* form, const char* name, const QString& caption,
                            const QRect& geometry, const QString& hint)
{
    auto* button = Place(new TktBevelButton(caption, form), name, geometry, hint);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TTransparentButton* GlyphButton(QWidget* form, const char* name, Glyph glyph, const QRect& geometry,
                                const QString& hint = {})
{
    auto* button = Place(new TTransparentButton(form), name, geometry, hint);
    button->setGlyph(GlyphStrip(glyph));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A click into the ID field, or the focus moving into it; not the focus
// coming back to it with its window or after a popup menu.
bool ClicksOrEnters(const QWidget& field, const QEvent& event)
{
    switch (event.type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    }
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        return mouse.button() == Qt::LeftButton &&
               field.rect().contains(mouse.position().toPoint());
    }
    default:
        return false;
    }
}
} // namespace

TViewableForm::TViewableForm(const std::string& dataFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      store_(std::make_unique<CardStore>(dataFolder)), cards_(new CardListModel(this))
{
    setWindowTitle(QStringLiteral("OLM' Desktop Tindalor"));
    setFixedSize(ClientSize);
    setPalette(PaperPalette());
    setBackgroundRole(QPalette::Button);
    FormCreate();
    watcher_ = new CardFileWatcher(store_->fileName(), this);
    connect(watcher_, &CardFileWatcher::changedElsewhere, this, &TViewableForm::followCardFile);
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
    ListBox1->setItemDelegate(new FixedRowHeight(ListRowHeight, ListBox1));
    finder_ = new CardFinder(cards_, ListBox1);
    ListBox1->setModel(finder_);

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

    LabelControl(Label3D1, Edit1);
    LabelControl(Label3D2, ListBox1);
    // List views leave their hint out of what they tell assistive technology.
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
    QWidget::setTabOrder(Edit2, ListBox1);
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
        Edit1->setFocus();
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->geometry()));
        shownBefore_ = true;
    }
    show();
    raise();
    activateWindow();
}

// The focus arriving from another of the program's windows, or the first
// showing, activates the form; coming back from another application does not.
// Qt announces the new focus window only after this event, so focusLastHere_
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
    if (watched == findField_)
        return handleFindFieldEvent(*event) || QWidget::eventFilter(watched, event);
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
    runCardRoutine([this] {
        cards_->appendAll([this](HeaderLines& headers) { store_->OpenCardFile(headers); });
    });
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
    closeFind();
    const std::string id = CardFileBytes(Edit1->text());
    if (id.empty()) {
        ShowMessage(QStringLiteral("Mib ID needed!!!"), this);
        return;
    }
    const std::vector<std::string> lines = DisplayedLines(*Memo1);
    if (lines.empty() || lines.front().empty()) {
        ShowMessage(QStringLiteral("No data entered!!!"), this);
        return;
    }
    // A window left open past midnight must not stamp yesterday's date.
    refreshDateStamp();
    remakeVanishedCardFile();
    const bool added = runCardRoutine(
        [&] { cards_->append(store_->AddCard(id, CardFileBytes(Edit2->text()), lines)); });
    watcher_->ownChange();
    if (!added)
        return;
    Memo1->clear();
    Edit1->clear();
    Edit1->setFocus();
}

void TViewableForm::ListBox1Click()
{
    remakeVanishedCardFile();
    const int row = selectedRow();
    if (row < 0)
        return;
    runCardRoutine([&] {
        store_->ReadCardBody(
            std::string(cards_->header(row)),
            [this] {
                Memo1->clear();
                Memo1->viewport()->repaint();
            },
            [this](const std::string& line) { Memo1->appendPlainText(ShownText(line)); });
    });
}

void TViewableForm::BitBtn4Click()
{
    remakeVanishedCardFile();
    const int row = selectedRow();
    if (row < 0)
        return;
    const std::string header(cards_->header(row));
    Memo1->clear();
    RemovedCards removed;
    const bool deleted =
        runCardRoutine([&] { removeEntries(store_->DeleteCard(header, &removed)); });
    watcher_->ownChange();
    if (deleted && !removed.cards.empty())
        deleted_.push_back(std::move(removed));
}

// Removing the chosen entry makes the list choose its neighbour; nothing must
// be read for that, and no entry stays chosen.
// Chooses the card at row without reading it, since the editor may hold
// what the user is typing.
void TViewableForm::chooseQuietly(int row)
{
    const QSignalBlocker quiet(ListBox1->selectionModel());
    const QModelIndex shown = finder_->mapFromSource(cards_->index(row));
    ListBox1->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
    ListBox1->scrollTo(shown);
    ListBox1->viewport()->update();
}

void TViewableForm::removeEntries(const std::vector<std::size_t>& positions)
{
    if (positions.empty())
        return;
    const QSignalBlocker quiet(ListBox1->selectionModel());
    cards_->removeRowsAt(positions);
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
    Edit2->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

int TViewableForm::selectedRow() const
{
    const QModelIndexList selected = ListBox1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : finder_->cardRow(selected.first());
}

// The document's default option holds the alignment, so it applies to every
// line and outlives clearing the editor.
void TViewableForm::setNoteAlignment(Qt::Alignment alignment)
{
    QTextOption option = Memo1->document()->defaultTextOption();
    option.setAlignment(alignment);
    Memo1->document()->setDefaultTextOption(option);
}
