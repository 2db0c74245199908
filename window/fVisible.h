#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CardStore;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class TLabel3D;
class TTileImage;
class TTransparentButton;
class TktBevelButton;

// The reminder window: the card list, the note editor, the ID field and the
// buttons that list, read, write and delete cards.
class TViewableForm final : public QWidget
{
    Q_OBJECT
public:
    // Builds the window hidden and opens the card file under dataFolder; a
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

    void FormCreate();
    void FormActivate();
    void Edit1Click();
    void BitBtn3Click();
    void ListBox1Click();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void TransparentButton1Click();
    void TransparentButton2Click();
    void TransparentButton3Click();
    void TransparentButton4Click();

    // Runs one card routine; a failure is shown in the error box and ends
    // the handler there. Returns whether the routine succeeded.
    bool runCardRoutine(const std::function<void()>& routine);
    void refreshDateStamp();
    void appendEntry(const std::string& header);
    void removeEntries(const std::vector<std::size_t>& positions);
    static std::string headerOf(const QListWidgetItem& entry);
    QListWidgetItem* selectedEntry() const;
    void setNoteAlignment(Qt::Alignment alignment);

    std::unique_ptr<CardStore> store_;
    bool shownBefore_ = false;
    bool activatedBefore_ = false;
    // Whether the program's focus was last in this window, so an activation
    // that finds it still here came back from another application.
    bool focusLastHere_ = false;

    TTileImage* TileImage1 = nullptr;
    TLabel3D* Label3D1 = nullptr;
    TLabel3D* Label3D2 = nullptr;
    TLabel3D* Label3D3 = nullptr;
    TktBevelButton* ktBevelButton1 = nullptr;
    TktBevelButton* ktBevelButton2 = nullptr;
    TktBevelButton* ktBevelButton3 = nullptr;
    TktBevelButton* ktBevelButton4 = nullptr;
    TTransparentButton* TransparentButton1 = nullptr;
    TTransparentButton* TransparentButton2 = nullptr;
    TTransparentButton* TransparentButton3 = nullptr;
    TTransparentButton* TransparentButton4 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};
