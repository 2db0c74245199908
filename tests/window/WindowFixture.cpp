/*
 * Gives each test its own card folder, box catcher and window, and reaches the window's controls
 * by object name. A test calls setUp, then openForm, and tearDown at the end.
 */
#include "tests/window/WindowFixture.h"

#include "tests/platform/io/FaultSeam.h"
#include "window/fVisible.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

// Defined here, where TViewableForm is complete; the header just declares it, and unique_ptr needs
// the full type to delete it.
WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() = default;

void WindowFixture::setUp()
{
    cards_ = std::make_unique<CardFolder>();
    boxes_ = std::make_unique<ModalBoxCatcher>();
}

void WindowFixture::tearDown()
{
    // The window goes first, while the catcher and the card folder it may still need exist.
    form_.reset();
    FaultSeam::reset();
    boxes_.reset();
    cards_.reset();
}

void WindowFixture::openForm(const QByteArray& bytes)
{
    writeCardFile(bytes);
    form_ = ShowWindowOn(*cards_);
    // A failure leaves form_ null and returns to the test, which must stop before it asks for a
    // control.
    QVERIFY(form_);
}

QWidget* WindowFixture::control(const char* name) const
{
    auto* found = form_->findChild<QWidget*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QLineEdit* WindowFixture::idField() const
{
    return control<QLineEdit>("Edit1");
}

QListView* WindowFixture::list() const
{
    return control<QListView>("ListBox1");
}

QPlainTextEdit* WindowFixture::editor() const
{
    return control<QPlainTextEdit>("Memo1");
}

QStringList WindowFixture::entries() const
{
    return Entries(*list());
}

QStringList WindowFixture::chosen() const
{
    return Chosen(*list());
}

void WindowFixture::choose(int row) const
{
    ClickRow(*list(), row);
}

void WindowFixture::click(const char* button) const
{
    QTest::mouseClick(control<QAbstractButton>(button), Qt::LeftButton);
}

QStringList WindowFixture::messages() const
{
    QStringList texts;
    for (const CaughtBox& box : boxes_->boxes())
        texts << box.text;
    return texts;
}
