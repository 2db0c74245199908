#pragma once

#include "tests/platform/dialogs/ModalBoxCatcher.h"
#include "tests/store/CardFolder.h"
#include "tests/window/ReminderWindow.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class QLineEdit;
class QListView;
class QPlainTextEdit;
class QWidget;
class TViewableForm;

// The reminder window on a card file of the test's own, with every message
// box it opens caught, and its controls found by name.
class WindowFixture
{
protected:
    WindowFixture();
    ~WindowFixture();

    // For each test's init() and cleanup().
    void setUp();
    void tearDown();

    // Writes bytes as the card file and shows the window on it, active.
    void openForm(const QByteArray& bytes);

    QString cardFilePath() const { return cards_->cardPath(); }
    void writeCardFile(const QByteArray& bytes) const { cards_->write(bytes); }
    QByteArray cardFile() const { return cards_->bytes(); }

    // The control of that name; the test ends when there is none.
    QWidget* control(const char* name) const;
    template <class Control> Control* control(const char* name) const
    {
        return qobject_cast<Control*>(control(name));
    }
    QLineEdit* idField() const;
    QListView* list() const;
    QPlainTextEdit* editor() const;
    QStringList entries() const;
    QStringList chosen() const;
    // Clicks the list's entry at row, or a button, as a person does.
    void choose(int row) const;
    void click(const char* button) const;
    // The texts of the message boxes shown so far.
    QStringList messages() const;

    std::unique_ptr<CardFolder> cards_;
    std::unique_ptr<ModalBoxCatcher> boxes_;
    std::unique_ptr<TViewableForm> form_;
};
