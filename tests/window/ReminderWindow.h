#pragma once

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <string>

class CardFolder;
class QAbstractItemView;
class TViewableForm;

// Two cards behind the line a new file starts with.
extern const QByteArray TwoCards;

// The reminder window on the cards under dataFolder, hidden; it owns its
// card book, which is opened first as main opens the program's, a failure
// shown in the error box.
std::unique_ptr<TViewableForm> MakeWindow(const std::string& dataFolder);

// The reminder window on the cards of folder, shown and active; null when it
// never became active.
std::unique_ptr<TViewableForm> ShowWindowOn(const CardFolder& folder);

// The card list's entries as shown, and those chosen.
QStringList Entries(const QAbstractItemView& list);
QStringList Chosen(const QAbstractItemView& list);
// Clicks the entry at row, as a person does.
void ClickRow(QAbstractItemView& list, int row);
