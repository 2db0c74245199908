#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

class QAbstractItemView;

// Two cards behind the line a new file starts with.
extern const QByteArray TwoCards;
class TViewableForm;

// A data folder of the test's own, with the card file a reminder window
// opens from it.
class WindowCards final
{
public:
    std::string dataFolder() const { return folder_.path().toStdString(); }
    QString cardFilePath() const;
    // Writes bytes as the card file, making its folders; false on failure.
    bool write(const QByteArray& bytes) const;
    // The card file's bytes, or NoCardFile.
    QByteArray bytes() const;

private:
    QTemporaryDir folder_;
};

// The reminder window on the cards under dataFolder, hidden; it owns its
// card book, as main's stack does for the program's window.
std::unique_ptr<TViewableForm> MakeWindow(const std::string& dataFolder);

// The reminder window on these cards, shown and active; null when it never
// became active.
std::unique_ptr<TViewableForm> ShowWindowOn(const WindowCards& cards);

// The card list's entries as shown, and those chosen.
QStringList Entries(const QAbstractItemView& list);
QStringList Chosen(const QAbstractItemView& list);
// Clicks the entry at row, as a person does.
void ClickRow(QAbstractItemView& list, int row);
