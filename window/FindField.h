#pragma once

#include <QLineEdit>

class ChosenCard;
class FoundCardsModel;

// The find field: opened over the card list's caption, it narrows the list to
// the cards that hold what is typed. Escape closes it, and so does leaving it
// empty; the list then shows every card with the chosen one kept.
class FindField final : public QLineEdit
{
    Q_OBJECT
public:
    // caption gives the field its place while it is open.
    FindField(FoundCardsModel* found, ChosenCard* chosen, QWidget* caption, QWidget* form);

    // Reads the bodies of the cards when the next narrowTo() needs them;
    // throws InOutError when the card file cannot be read.
    void readBodies();
    void open();
    void close();
    // Narrows the list to text, the chosen card kept in view.
    void narrowTo(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    FoundCardsModel* found_;
    ChosenCard* chosen_;
    QWidget* caption_;
};
