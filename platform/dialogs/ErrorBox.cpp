#include "ErrorBox.h"

#include "ShowMessage.h"

void ShowErrorBox(const std::exception& error, QWidget* parent)
{
    ShowMessageWithIcon(QMessageBox::Critical, QString::fromLocal8Bit(error.what()) + u'.', parent);
}
