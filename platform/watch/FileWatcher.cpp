/*
 * Turns file system events into two signals by comparing stamps of the card file. Each event
 * restarts one timer, so settle() runs only after 250 ms of quiet, then renews the watches and
 * compares with known_. After its own write the program must call ownChange() before that, or the
 * write counts as foreign.
 */
#include "platform/watch/FileWatcher.h"

#include "platform/io/Folders.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <utility>

namespace
{
constexpr std::chrono::milliseconds SettleTime{250};

QString PathText(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}
} // namespace

FileWatcher::FileWatcher(std::string cardFile, QObject* parent)
    : QObject(parent), cardFile_(std::move(cardFile))
{
    settling_.setSingleShot(true);
    settling_.setInterval(SettleTime);
    connect(&settling_, &QTimer::timeout, this, &FileWatcher::settle);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settling_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settling_,
            qOverload<>(&QTimer::start));
    ownChange();
}

void FileWatcher::ownChange()
{
    known_ = StampOf(cardFile_);
    watch();
}

// A link in the card file's place is followed, so the folder of the file it
// leads to is watched as well.
void FileWatcher::watch()
{
    const QString file = PathText(cardFile_);
    QStringList paths{file, PathText(FolderOf(cardFile_))};
    const QFileInfo info(file);
    if (info.isSymLink())
        paths << info.canonicalFilePath() << info.canonicalPath();
    for (const QString& path : paths) {
        if (!path.isEmpty() && QFileInfo::exists(path) && !watcher_.files().contains(path) &&
            !watcher_.directories().contains(path))
            watcher_.addPath(path);
    }
}

void FileWatcher::settle()
{
    // Replacing a file drops the watch on it, so it is added again first.
    watch();
    emit folderChanged();
    const FileStamp now = StampOf(cardFile_);
    // A missing file leaves known_ as it was, so one that returns with the same stamp stays
    // silent.
    if (now.length < 0 || now == known_)
        return;
    known_ = now;
    emit changedElsewhere();
}
