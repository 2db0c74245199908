/*
 * Answers the program's file system calls from a FileTree in memory instead of the disk. Each
 * public call notes its name through called(), finds its node by path or descriptor, and returns
 * its result or -1 with errno set. Calls that alter names, bytes or lengths build a FileOp and
 * pass it to change(), which applies it to the live tree and, while recording, keeps it with the
 * index of its call. treeAfterCalls() replays that list to show the tree as it stood between two
 * calls.
 */
#include "tests/platform/io/MemoryFileSystem.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace
{

// Lets a failing call set errno and return in one statement; callers returning ssize_t get the -1
// converted.
int Fail(int err)
{
    errno = err;
    return -1;
}

} // namespace

// Registers this object for its whole lifetime; the destructor passes null, so the pointer does
// not outlive it.
MemoryFileSystem::MemoryFileSystem()
{
    posix::SetFileSystem(this);
}

MemoryFileSystem::~MemoryFileSystem()
{
    posix::SetFileSystem(nullptr);
}

// nextFd_ is left counting, so a descriptor opened before the reset stays unknown and gets EBADF
// instead of reaching a newly opened file.
void MemoryFileSystem::reset(const FileTree& tree)
{
    tree_ = tree;
    open_.clear();
    locks_.clear();
    clearRecord();
}

void MemoryFileSystem::clearRecord()
{
    calls_.clear();
    changes_.clear();
}

// With calls at 3, the changes of calls 0, 1 and 2 are applied. The loop may stop at the first
// later change because changes are kept in call order. start must be the tree from when the record
// began, or the node numbers in the changes would mean other nodes.
FileTree MemoryFileSystem::treeAfterCalls(const FileTree& start, std::size_t calls) const
{
    FileTree tree = start;
    for (const FileOp& op : changes_) {
        if (op.call >= calls)
            break;
        tree.apply(op);
    }
    return tree;
}

void MemoryFileSystem::called(const char* name)
{
    if (recording_)
        calls_.emplace_back(name);
}

void MemoryFileSystem::change(FileOp op)
{
    tree_.apply(op);
    if (recording_) {
        // Relies on called() having run first in the same public call: its name is then the last
        // in the list, and its index is size minus 1.
        op.call = calls_.size() - 1;
        changes_.push_back(std::move(op));
    }
}

MemoryFileSystem::OpenFile* MemoryFileSystem::openFile(int fd)
{
    const auto found = open_.find(fd);
    if (found == open_.end()) {
        errno = EBADF;
        return nullptr;
    }
    return &found->second;
}

int MemoryFileSystem::open(const char* path, int flags, mode_t mode)
{
    called("open");
    return openIn(FileTree::Root, path, flags, mode);
}

int MemoryFileSystem::openat(int folder, const char* name, int flags, mode_t mode)
{
    called("openat");
    std::size_t from = FileTree::Root;
    if (const int err = startOf(folder, from))
        return Fail(err);
    return openIn(from, name, flags, mode);
}

// Returns the errno instead of -1, so callers pass it to Fail(). AT_FDCWD stands for the root, as
// no current folder is kept.
int MemoryFileSystem::startOf(int folder, std::size_t& from)
{
    from = FileTree::Root;
    if (folder == AT_FDCWD)
        return 0;
    const OpenFile* file = openFile(folder);
    if (file == nullptr)
        return EBADF;
    if (!tree_.node(file->node).folder)
        return ENOTDIR;
    from = file->node;
    return 0;
}

// Shared by open() and openat(), which differ only in the starting folder. The checks run in
// order, so a refused open hands out no descriptor.
int MemoryFileSystem::openIn(std::size_t from, const char* path, int flags, mode_t mode)
{
    std::size_t folder = FileTree::Root;
    std::string name;
    if (const int err = tree_.lookupParentFrom(from, path, folder, name))
        return Fail(err);
    const int access = flags & O_ACCMODE;
    const bool writes = access == O_WRONLY || access == O_RDWR;
    // Holds when the path has no last part, as with "/": the folder itself is opened.
    std::size_t node = folder;
    if (!name.empty()) {
        const auto& entries = tree_.node(folder).entries;
        const auto entry = entries.find(name);
        if (entry == entries.end()) {
            if ((flags & O_CREAT) == 0)
                return Fail(ENOENT);
            // The node goes into the live tree at once, but only the Link is recorded. A replay on
            // an older tree makes the node itself when it meets that number.
            node = tree_.addNode(false, mode & 07777);
            FileOp made;
            made.kind = FileOp::Kind::Link;
            made.node = node;
            made.folder = folder;
            made.name = name;
            change(std::move(made));
        } else {
            if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
                return Fail(EEXIST);
            node = entry->second;
        }
    }
    const bool isFolder = tree_.node(node).folder;
    if ((flags & O_DIRECTORY) != 0 && !isFolder)
        return Fail(ENOTDIR);
    if (isFolder && writes)
        return Fail(EISDIR);
    // An empty file records no truncation, so an open yields at most one change: a Link for a new
    // file or a Truncate for an old one.
    if ((flags & O_TRUNC) != 0 && writes && !tree_.node(node).bytes.empty())
        truncateNode(node, 0);
    const int fd = nextFd_++;
    open_[fd] = {node, 0, access != O_WRONLY, writes};
    return fd;
}

int MemoryFileSystem::close(int fd)
{
    called("close");
    if (openFile(fd) == nullptr)
        return -1;
    open_.erase(fd);
    // A lock goes with the descriptor that took it, so closing another descriptor of the same file
    // leaves it held. erase() returns the next iterator, which keeps the loop valid.
    for (auto lock = locks_.begin(); lock != locks_.end();)
        lock = lock->second == fd ? locks_.erase(lock) : std::next(lock);
    return 0;
}

ssize_t MemoryFileSystem::readAt(const OpenFile& file, void* buffer, std::size_t size, off_t offset)
{
    if (!file.reads)
        return Fail(EBADF);
    const FileTree::Node& node = tree_.node(file.node);
    if (node.folder)
        return Fail(EISDIR);
    const auto at = static_cast<std::size_t>(offset);
    // Reading at or past the end gives 0 bytes, and the early return also keeps the subtraction
    // below from wrapping. With 10 bytes, a read of 4 at offset 8 gets 2.
    if (at >= node.bytes.size())
        return 0;
    const std::size_t got = std::min(size, node.bytes.size() - at);
    std::memcpy(buffer, node.bytes.data() + at, got);
    return static_cast<ssize_t>(got);
}

ssize_t MemoryFileSystem::read(int fd, void* buffer, std::size_t size)
{
    called("read");
    OpenFile* file = openFile(fd);
    if (file == nullptr)
        return -1;
    const ssize_t got = readAt(*file, buffer, size, file->offset);
    if (got > 0)
        file->offset += got;
    return got;
}

// Unlike read(), takes its position from the caller and leaves the descriptor's own offset where
// it was.
ssize_t MemoryFileSystem::pread(int fd, void* buffer, std::size_t size, off_t offset)
{
    called("pread");
    const OpenFile* file = openFile(fd);
    if (file == nullptr)
        return -1;
    if (offset < 0)
        return Fail(EINVAL);
    return readAt(*file, buffer, size, offset);
}

// Writes the whole size or fails before changing anything; there are no short writes. An offset
// past the end, reached by lseek(), leaves NUL bytes in the gap.
ssize_t MemoryFileSystem::write(int fd, const void* data, std::size_t size)
{
    called("write");
    OpenFile* file = openFile(fd);
    if (file == nullptr)
        return -1;
    if (!file->writes)
        return Fail(EBADF);
    FileOp written;
    written.kind = FileOp::Kind::Write;
    written.node = file->node;
    written.offset = file->offset;
    written.bytes.assign(static_cast<const char*>(data), size);
    change(std::move(written));
    file->offset += static_cast<off_t>(size);
    return static_cast<ssize_t>(size);
}

off_t MemoryFileSystem::lseek(int fd, off_t offset, int whence)
{
    called("lseek");
    OpenFile* file = openFile(fd);
    if (file == nullptr)
        return -1;
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = file->offset;
    else if (whence == SEEK_END)
        base = static_cast<off_t>(tree_.node(file->node).bytes.size());
    else if (whence != SEEK_SET)
        return Fail(EINVAL);
    // Only a position before the start is refused. With 10 bytes, SEEK_END and -3 give 7, while
    // SEEK_END and 5 give 15, which is allowed.
    if (base + offset < 0)
        return Fail(EINVAL);
    file->offset = base + offset;
    return file->offset;
}

// Serves both truncate calls and O_TRUNC; callers have already checked access and length. A length
// beyond the end pads the file with NUL bytes.
void MemoryFileSystem::truncateNode(std::size_t node, off_t length)
{
    FileOp cut;
    cut.kind = FileOp::Kind::Truncate;
    cut.node = node;
    cut.length = length;
    change(std::move(cut));
}

int MemoryFileSystem::ftruncate(int fd, off_t length)
{
    called("ftruncate");
    const OpenFile* file = openFile(fd);
    if (file == nullptr)
        return -1;
    if (!file->writes || length < 0)
        return Fail(EINVAL);
    truncateNode(file->node, length);
    return 0;
}

int MemoryFileSystem::truncate(const char* path, off_t length)
{
    called("truncate");
    std::size_t node = FileTree::Root;
    if (const int err = tree_.lookup(path, node))
        return Fail(err);
    if (tree_.node(node).folder)
        return Fail(EISDIR);
    if (length < 0)
        return Fail(EINVAL);
    truncateNode(node, length);
    return 0;
}

// The tree stays as it is, but the Sync is recorded among the other changes, so its place shows
// which of them came before it.
int MemoryFileSystem::fsync(int fd)
{
    called("fsync");
    const OpenFile* file = openFile(fd);
    if (file == nullptr)
        return -1;
    FileOp synced;
    synced.kind = FileOp::Kind::Sync;
    synced.node = file->node;
    change(std::move(synced));
    return 0;
}

int MemoryFileSystem::fchmod(int fd, mode_t mode)
{
    called("fchmod");
    const OpenFile* file = openFile(fd);
    if (file == nullptr)
        return -1;
    // Set on the node directly and not through change(), so a tree replayed from the record does
    // not show it.
    tree_.node(file->node).mode = mode & 07777;
    return 0;
}

void MemoryFileSystem::fillStatus(std::size_t node, struct stat* status) const
{
    const FileTree::Node& at = tree_.node(node);
    *status = {};
    // One above the node number, so the root does not get inode 0. Names linked to one node report
    // the same inode.
    status->st_ino = node + 1;
    status->st_nlink = 1;
    // Files appear to belong to the user running the test, so ownership checks against the
    // effective user see a match.
    status->st_uid = ::geteuid();
    status->st_mode = (at.folder ? S_IFDIR : S_IFREG) | at.mode;
    status->st_size = static_cast<off_t>(at.bytes.size());
    status->st_blksize = 4096;
}

int MemoryFileSystem::fstat(int fd, struct stat* status)
{
    called("fstat");
    const OpenFile* file = openFile(fd);
    if (file == nullptr)
        return -1;
    fillStatus(file->node, status);
    return 0;
}

int MemoryFileSystem::stat(const char* path, struct stat* status)
{
    called("stat");
    return statNode(path, status);
}

int MemoryFileSystem::lstat(const char* path, struct stat* status)
{
    called("lstat");
    return statNode(path, status);
}

// The flags go unused: the tree holds only files and folders, so there is no symbolic link to
// follow or not. For the same reason stat() and lstat() share statNode().
int MemoryFileSystem::fstatat(int folder, const char* name, struct stat* status, int)
{
    called("fstatat");
    std::size_t from = FileTree::Root;
    std::size_t parent = FileTree::Root;
    std::string leaf;
    if (const int err = startOf(folder, from))
        return Fail(err);
    if (const int err = tree_.lookupParentFrom(from, name, parent, leaf))
        return Fail(err);
    std::size_t node = parent;
    if (!leaf.empty()) {
        const auto& entries = tree_.node(parent).entries;
        const auto entry = entries.find(leaf);
        if (entry == entries.end())
            return Fail(ENOENT);
        node = entry->second;
    }
    fillStatus(node, status);
    return 0;
}

int MemoryFileSystem::statNode(const char* path, struct stat* status)
{
    std::size_t node = FileTree::Root;
    if (const int err = tree_.lookup(path, node))
        return Fail(err);
    fillStatus(node, status);
    return 0;
}

int MemoryFileSystem::mkdir(const char* path, mode_t mode)
{
    called("mkdir");
    std::size_t folder = FileTree::Root;
    std::string name;
    if (const int err = tree_.lookupParent(path, folder, name))
        return Fail(err);
    // An empty name means the root, which exists already.
    if (name.empty() || tree_.node(folder).entries.count(name) != 0)
        return Fail(EEXIST);
    FileOp made;
    made.kind = FileOp::Kind::Link;
    made.node = tree_.addNode(true, mode & 07777);
    made.makesFolder = true;
    made.folder = folder;
    made.name = name;
    change(std::move(made));
    return 0;
}

// Finds the deepest mount that contains path, or an empty string when none does. Whole parts are
// compared, so a mount at "/m/a" covers "/m/a/x" but not "/m/ab"; with "/m" mounted too, "/m/a/x"
// still belongs to "/m/a".
std::string MemoryFileSystem::mountOf(const std::string& path) const
{
    const std::vector<std::string> parts = PathParts(path);
    std::string found;
    std::size_t deepest = 0;
    for (const std::string& mount : mounts_) {
        const std::vector<std::string> mountParts = PathParts(mount);
        if (mountParts.size() > deepest && mountParts.size() <= parts.size() &&
            std::equal(mountParts.begin(), mountParts.end(), parts.begin())) {
            found = mount;
            deepest = mountParts.size();
        }
    }
    return found;
}

int MemoryFileSystem::rename(const char* from, const char* to)
{
    called("rename");
    // Tested before either path is looked up, so a move across mounts gives EXDEV even when the
    // source is missing.
    if (mountOf(from) != mountOf(to))
        return Fail(EXDEV);
    FileOp moved;
    moved.kind = FileOp::Kind::Rename;
    std::size_t node = FileTree::Root;
    if (const int err = tree_.lookup(from, node))
        return Fail(err);
    if (const int err = tree_.lookupParent(from, moved.folder, moved.name))
        return Fail(err);
    if (const int err = tree_.lookupParent(to, moved.toFolder, moved.toName))
        return Fail(err);
    if (moved.name.empty() || moved.toName.empty())
        return Fail(EBUSY);
    const auto& target = tree_.node(moved.toFolder).entries;
    const auto replaced = target.find(moved.toName);
    if (replaced != target.end()) {
        // Both names already lead to the same node, so POSIX asks for success with nothing done,
        // and both names stay.
        if (replaced->second == node)
            return 0;
        // A folder cannot take the place of a file (ENOTDIR), nor a file that of a folder
        // (EISDIR).
        if (tree_.node(replaced->second).folder != tree_.node(node).folder)
            return Fail(tree_.node(node).folder ? ENOTDIR : EISDIR);
    }
    change(std::move(moved));
    return 0;
}

// Gives the node a second name without copying bytes, so a write through either name shows in
// both. Unlike rename(), it refuses a target that exists.
int MemoryFileSystem::link(const char* from, const char* to)
{
    called("link");
    if (mountOf(from) != mountOf(to))
        return Fail(EXDEV);
    FileOp linked;
    linked.kind = FileOp::Kind::Link;
    if (const int err = tree_.lookup(from, linked.node))
        return Fail(err);
    if (tree_.node(linked.node).folder)
        return Fail(EPERM);
    if (const int err = tree_.lookupParent(to, linked.folder, linked.name))
        return Fail(err);
    if (linked.name.empty() || tree_.node(linked.folder).entries.count(linked.name) != 0)
        return Fail(EEXIST);
    change(std::move(linked));
    return 0;
}

// Removes the name alone. The node keeps its number and bytes, so descriptors already open on it
// go on reading and writing.
int MemoryFileSystem::unlink(const char* path)
{
    called("unlink");
    FileOp removed;
    removed.kind = FileOp::Kind::Unlink;
    std::size_t node = FileTree::Root;
    if (const int err = tree_.lookup(path, node))
        return Fail(err);
    if (tree_.node(node).folder)
        return Fail(EISDIR);
    // Cannot fail here, since lookup() has just walked the same path; the root was turned away
    // above as a folder, so the name is not empty.
    tree_.lookupParent(path, removed.folder, removed.name);
    change(std::move(removed));
    return 0;
}

int MemoryFileSystem::realpath(const char* path, std::string& resolved)
{
    // Walks the tree itself because PathParts() would drop a missing part along with the ".."
    // after it.
    called("realpath");
    // Part by part, as the system does: a ".." after a missing part fails.
    std::vector<std::pair<std::string, std::size_t>> walked;
    std::size_t at = FileTree::Root;
    const std::string whole = path;
    std::size_t start = 0;
    while (start <= whole.size()) {
        std::size_t slash = whole.find('/', start);
        if (slash == std::string::npos)
            slash = whole.size();
        const std::string part = whole.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (!tree_.node(at).folder)
            return Fail(ENOTDIR);
        if (part == "..") {
            if (!walked.empty())
                walked.pop_back();
            // One step back is the node walked before, or the root when none is left: after
            // "/a/b/.." this is a again.
            at = walked.empty() ? FileTree::Root : walked.back().second;
            continue;
        }
        const auto& entries = tree_.node(at).entries;
        const auto entry = entries.find(part);
        if (entry == entries.end())
            return Fail(ENOENT);
        at = entry->second;
        walked.emplace_back(part, at);
    }
    // Written only after the walk succeeded, so a failure leaves the caller's string untouched.
    resolved.clear();
    for (const auto& step : walked)
        resolved += "/" + step.first;
    if (resolved.empty())
        resolved = "/";
    return 0;
}

// Locks belong to nodes, so two names of one file share a lock. One descriptor holds it at a time,
// for shared requests too, and a clash returns EWOULDBLOCK at once without waiting. Locking again
// through the holder succeeds.
int MemoryFileSystem::flock(int fd, int operation)
{
    called("flock");
    const OpenFile* file = openFile(fd);
    if (file == nullptr)
        return -1;
    const auto held = locks_.find(file->node);
    if ((operation & LOCK_UN) != 0) {
        if (held != locks_.end() && held->second == fd)
            locks_.erase(held);
        return 0;
    }
    if (held != locks_.end() && held->second != fd)
        return Fail(EWOULDBLOCK);
    locks_[file->node] = fd;
    return 0;
}

int MemoryFileSystem::listFolder(const char* path, std::vector<std::string>& names)
{
    // Recorded under the name of the system call that begins a listing, which is what tests of
    // call order will find.
    called("opendir");
    std::size_t node = FileTree::Root;
    if (const int err = tree_.lookup(path, node))
        return Fail(err);
    if (!tree_.node(node).folder)
        return Fail(ENOTDIR);
    // Cleared only after both checks, so a failed listing keeps the caller's names. The map gives
    // them sorted, without "." and "..".
    names.clear();
    for (const auto& entry : tree_.node(node).entries)
        names.push_back(entry.first);
    return 0;
}
