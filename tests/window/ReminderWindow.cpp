/*
 * Builds the reminder window for tests and reads or clicks its list through the general item view
 * interface.
 */
#include "tests/window/ReminderWindow.h"

#include "tests/store/CardFolder.h"
#include "window/CardBook.h"
#include "window/CardRoutine.h"
#include "window/fVisible.h"

#include <QAbstractItemView>
#include <QTest>

// The header's extern declaration gives this const external linkage; without it the array would be
// private to this file.
const QByteArray TwoCards = " \r\n"
                            "[Anna] 2001/05/14\r\n"
                            "Call about the car\r\n"
                            "Bring the papers\r\n"
                            "[Bob] 2001/05/15\r\n"
                            "Birthday on Friday\r\n";

std::unique_ptr<TViewableForm> MakeWindow(const std::string& dataFolder)
{
    auto* book = new CardBook(dataFolder);
    RunCardRoutine([book] { book->open(); }, nullptr);
    auto form = std::make_unique<TViewableForm>(book);
    // Until this line nothing owns the book. As a child it is deleted by the form's base
    // destructor, after the form's own destructor body has run.
    book->setParent(form.get());
    return form;
}

std::unique_ptr<TViewableForm> ShowWindowOn(const CardFolder& folder)
{
    auto form = MakeWindow(folder.data());
    form->Show();
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    return form;
}

QStringList Entries(const QAbstractItemView& list)
{
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts << list.model()->index(row, 0).data().toString();
    return texts;
}

QStringList Chosen(const QAbstractItemView& list)
{
    QStringList texts;
    // Qt does not sort the selected indexes, so several chosen rows may come in another order than
    // shown.
    for (const QModelIndex& index : list.selectionModel()->selectedIndexes())
        texts << index.data().toString();
    return texts;
}

void ClickRow(QAbstractItemView& list, int row)
{
    // visualRect is in viewport coordinates, so the click goes to the viewport; the row must be
    // scrolled into view.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(row, 0)).center());
}
