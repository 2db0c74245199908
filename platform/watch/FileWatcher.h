#pragma once

#include "platform/io/FileStamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <string>

// Tells when another program has changed, replaced or renamed over the card
// file. The file and its folder are both watched, since an editor or a sync
// tool that saves by renaming leaves a watch on the file itself behind. A
// change the program made itself, noted with ownChange(), is not signalled; nor is
// the file's going away, since a sync tool replaces a file in two steps.
class FileWatcher final : public QObject
{
    Q_OBJECT
public:
    explicit FileWatcher(std::string cardFile, QObject* parent = nullptr);

    // The file as it is now is the program's own doing.
    void ownChange();

signals:
    void changedElsewhere();
    // Something in the file's folder (or the linked file's) changed, such as
    // a file a sync tool put beside it; signalled after the same settling time.
    void folderChanged();

private:
    void watch();
    void settle();

    std::string cardFile_;
    FileStamp known_;
    QFileSystemWatcher watcher_;
    // Lets a burst of writes end before the file is read.
    QTimer settling_;
};
