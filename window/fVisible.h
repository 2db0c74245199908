#pragma once

// A key to the names this window keeps from its first design, which a
// reader holding that design finds every piece by:
//   fVisible       the module of the reminder window, TViewableForm
//   Mib            a card: an ID, the date it was made, a few lines of text
//   Edit1 / Edit2  the ID field / the hidden field that carries the date stamp
//   Memo1          the note editor; ListBox1 the card list
//   Label3D1..3    the engraved captions of the ID, the list and the note
//   ktBevelButton1..4  "Hide Mib", "Create Mib", "Delete Mib", "Exit Mib"
//   TransparentButton1..4  the hands (left, up, right) and the question mark
// The handlers are named after the controls the window had before, so their
// numbers do not follow the buttons': ktBevelButton1 runs BitBtn1Click,
// ktBevelButton2 BitBtn3Click, ktBevelButton3 BitBtn4Click and
// ktBevelButton4 BitBtn2Click. The tray side has its key in TrayT1.h.

#include <QWidget>

#include <string>

class CardBook;
class ChosenCard;
class FindField;
class ListTools;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class TLabel3D;
class TTileImage;
class TTransparentButton;
class TktBevelButton;

// The reminder window: the card list, the note editor, the ID field and the
// buttons that list, read, write and delete cards. It lists the cards of a
// book the program body opened; its controls are made only when it is first
// shown, so a run that never opens the window draws nothing.
class TViewableForm final : public QWidget
{
    Q_OBJECT
public:
    // Makes the window hidden on book, which the caller has opened.
    explicit TViewableForm(CardBook* book, QWidget* parent = nullptr);
    ~TViewableForm() override;

    // Shows, raises and activates the window: centred on the screen the first
    // time, where it was left afterwards.
    void Show();
    // Shows the window with the card of this header chosen and read, as a
    // click on it would; nothing is chosen when no card has it.
    void ShowCard(const std::string& header);
    // Shows the window ready for a new card: the ID field empty and focused,
    // the note editor empty, as a click into the ID field leaves them.
    void NewCard();
    // Makes the controls before the window is first shown, whichever call shows it.
    void setVisible(bool visible) override;

signals:
    // "Remind Me..." was chosen for the card with this header.
    void remindMeRequested(const std::string& header);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void orderTabs();
    void connectHandlers();
    // Beyond the designed window: a key beside each button.
    void giveKeys();

    void FormCreate();
    void FormActivate();
    void Edit1Click(); // the ID field, clicked or entered
    void BitBtn3Click();
    void ListBox1Click(); // the card list, an entry chosen or clicked
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void TransparentButton1Click();
    void TransparentButton2Click();
    void TransparentButton3Click();
    void TransparentButton4Click();

    void refreshDateStamp();
    void setNoteAlignment(Qt::Alignment alignment);

    CardBook* book_;
    ChosenCard* chosen_ = nullptr;
    FindField* find_ = nullptr;
    // Beyond the designed window: the list's menu, find, save, undo and
    // following the card file.
    ListTools* tools_ = nullptr;
    bool shownBefore_ = false;

    TTileImage* TileImage1 = nullptr;                 // the paper, under everything
    TLabel3D* Label3D1 = nullptr;                     // "Tel. Key"
    TLabel3D* Label3D2 = nullptr;                     // "Names  (Click to select)"
    TLabel3D* Label3D3 = nullptr;                     // "Your Reminder"
    TktBevelButton* ktBevelButton1 = nullptr;         // "Hide Mib"
    TktBevelButton* ktBevelButton2 = nullptr;         // "Create Mib"
    TktBevelButton* ktBevelButton3 = nullptr;         // "Delete Mib"
    TktBevelButton* ktBevelButton4 = nullptr;         // "Exit Mib"
    TTransparentButton* TransparentButton1 = nullptr; // left justify
    TTransparentButton* TransparentButton2 = nullptr; // centre
    TTransparentButton* TransparentButton3 = nullptr; // right justify
    TTransparentButton* TransparentButton4 = nullptr; // the contact message
    QListView* ListBox1 = nullptr;                    // the card list
    QLineEdit* Edit1 = nullptr;                       // the ID
    // Never shown: it carries the date stamp from one activation to Create.
    QLineEdit* Edit2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr; // the note
};
