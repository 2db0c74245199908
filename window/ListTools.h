#pragma once

#include <QObject>

#include <string>

class CardBook;
class ChosenCard;
class FindField;
class QPlainTextEdit;
class QPoint;
class QWidget;

// What the card list offers beyond the designed window: its menu, find,
// saving the editor's lines into the chosen card, taking back this run's
// last change, and following the card file as other programs change it.
class ListTools final : public QObject
{
    Q_OBJECT
public:
    // Follows book's file from now on, whether the window is ever shown or
    // not; form holds the keys and parents the error boxes.
    ListTools(CardBook* book, QWidget* form);

    // Gives the tools to the window's controls, once they are made.
    void attach(ChosenCard* chosen, FindField* find, QPlainTextEdit* editor);

signals:
    // "Remind Me..." was chosen for the card with this header.
    void remindMeRequested(const std::string& header);
    // What the chosen card says changed: a save of it was taken back.
    void chosenCardChanged();

private:
    void showMenu(const QPoint& at);
    void openFind();
    void findTyped(const QString& text);
    void readBodiesToFind();
    void saveChanges();
    void takeBackChange();
    void followCardFile();

    CardBook* book_;
    QWidget* form_;
    ChosenCard* chosen_ = nullptr;
    FindField* find_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
};
