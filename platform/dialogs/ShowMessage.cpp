#include "platform/dialogs/ShowMessage.h"

#include <QCoreApplication>
#include <QPushButton>

void ShowMessage(const QString& text, QWidget* parent)
{
    ShowMessageWithIcon(QMessageBox::NoIcon, text, parent);
}

void ShowMessageWithIcon(QMessageBox::Icon icon, const QString& text, QWidget* parent)
{
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::NoButton, parent);
    // The text may come from the card file or the user: never read it as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}
