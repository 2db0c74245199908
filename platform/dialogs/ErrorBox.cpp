/*
 * Shows an exception's text, read as local 8-bit, with the critical icon.
 */
#include "platform/dialogs/ErrorBox.h"

#include "platform/dialogs/ShowMessage.h"

void ShowErrorBox(const std::exception& error, QWidget* parent)
{
    ShowMessageWithIcon(QMessageBox::Critical, QString::fromLocal8Bit(error.what()) + u'.', parent);
}
