#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The simple message box: modal, captioned with the application title, no
// icon, one OK button that answers both Enter and Escape. Returns once closed.
void ShowMessage(const QString& text, QWidget* parent = nullptr);

// The same box with an icon beside the text.
void ShowMessageWithIcon(QMessageBox::Icon icon, const QString& text, QWidget* parent = nullptr);
