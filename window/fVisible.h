#pragma once

#include "RemovedCards.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CardFileWatcher;
class CardFinder;
class CardListModel;
class CardStore;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class TLabel3D;
class TTileImage;
class TTransparentButton;
class TktBevelButton;

// The reminder window: the card list, the note editor, the ID field and the
// buttons that list, read, write and delete cards. The cards are loaded when
// the window is made; its controls only when it is first shown, so a run that
// never opens the window draws nothing.
class TViewableForm final : public QWidget
{
    Q_OBJECT
public:
    // Makes the window hidden and opens the card file under dataFolder; a
    // failure is shown in the error box and the window is made all the same.
    explicit TViewableForm(const std::string& dataFolder, QWidget* parent = nullptr);
    ~TViewableForm() override;

    // Shows, raises and activates the window: centred on the screen the first
    // time, where it was left afterwards.
    void Show();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void orderTabs();
    void connectHandlers();

    // Several handlers keep the names of controls the window had before, so
    // each says which control it serves.
    void FormCreate();
    void FormActivate();
    void Edit1Click();              // the ID field, clicked or entered
    void BitBtn3Click();            // "Create Mib"
    void ListBox1Click();           // the card list, an entry chosen or clicked
    void BitBtn4Click();            // "Delete Mib"
    void BitBtn1Click();            // "Hide Mib"
    void BitBtn2Click();            // "Exit Mib"
    void TransparentButton1Click(); // the hand pointing left
    void TransparentButton2Click(); // the hand pointing up
    void TransparentButton3Click(); // the hand pointing right
    void TransparentButton4Click(); // the question mark

    // Runs one card routine; a failure is shown in the error box and ends
    // the handler there. Returns whether the routine succeeded.
    bool runCardRoutine(const std::function<void()>& routine);
    void refreshDateStamp();
    void removeEntries(const std::vector<std::size_t>& positions);
    // The chosen entry's row in the card list, or -1.
    int selectedRow() const;
    void chooseQuietly(int row);
    void setNoteAlignment(Qt::Alignment alignment);

    // Beyond the designed window: finding cards, taking a delete back, and
    // following the card file when another program changes it.
    void connectListTools();
    void showListMenu(const QPoint& at);
    void openFind();
    void findTyped(const QString& text);
    void readBodiesToFind();
    void closeFind();
    // Escape closes the find field; so does leaving it empty.
    bool handleFindFieldEvent(const QEvent& event);
    void undoDelete();
    void followCardFile();
    void remakeVanishedCardFile();

    std::unique_ptr<CardStore> store_;
    CardListModel* cards_;
    CardFileWatcher* watcher_;
    CardFinder* finder_ = nullptr;
    QLineEdit* findField_ = nullptr;
    // What each delete of this run took, the last one last; kept in memory
    // only, so nothing deleted is written anywhere else.
    std::vector<RemovedCards> deleted_;
    bool shownBefore_ = false;
    bool activatedBefore_ = false;
    // Whether the program's focus was last in this window, so an activation
    // that finds it still here came back from another application.
    bool focusLastHere_ = false;
    // Whether the mouse press of the click under way chose a new entry, which
    // was read then; the click itself then reads nothing more.
    bool pressChoseEntry_ = false;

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
