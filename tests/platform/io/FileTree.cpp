/*
 * Keeps folders and files as numbered nodes in one vector, where folder entries map names to node
 * numbers. Path lookups split the path into parts and walk those entries from the root or a given
 * folder. Changes arrive as FileOp values through apply(), which can replay them on an older copy
 * of the tree because the numbers stay the same. Node references do not survive a growing vector,
 * so code that adds nodes indexes again afterwards.
 */
#include "tests/platform/io/FileTree.h"

#include <cerrno>

// Works on the text alone, without asking whether a part exists: "/a/../b" gives b even when there
// is no a. A ".." with nothing before it is dropped, so a path cannot climb above the root.
std::vector<std::string> PathParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    return parts;
}

FileTree::FileTree()
{
    addNode(true, 0755);
}

std::size_t FileTree::addNode(bool folder, mode_t mode)
{
    nodes_.push_back({folder, mode, {}, {}});
    return nodes_.size() - 1;
}

// A replay may start from a tree older than the node it changes. The vector then grows to hold
// that number, and nodes skipped on the way are empty files until some change says otherwise. The
// folder flag is only ever raised here, so passing false leaves a known folder as it is.
void FileTree::ensureNode(std::size_t n, bool folder)
{
    if (n >= nodes_.size())
        nodes_.resize(n + 1);
    if (folder)
        nodes_[n].folder = true;
}

int FileTree::lookupParentFrom(std::size_t from, const std::string& path, std::size_t& folder,
                               std::string& name) const
{
    const std::vector<std::string> parts = PathParts(path);
    // An absolute path starts at the root whatever from is, as with openat().
    folder = path.empty() || path.front() != '/' ? from : Root;
    if (parts.empty()) {
        // The path named the starting folder itself, as "/" does; callers recognise this by the
        // empty name.
        name.clear();
        return 0;
    }
    // Stops before the last part, which need not exist: for "/a/b/c" it walks a and b and hands
    // back c.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const Node& at = nodes_[folder];
        if (!at.folder)
            return ENOTDIR;
        const auto entry = at.entries.find(parts[i]);
        if (entry == at.entries.end())
            return ENOENT;
        folder = entry->second;
    }
    name = parts.back();
    return nodes_[folder].folder ? 0 : ENOTDIR;
}

int FileTree::lookupParent(const std::string& path, std::size_t& folder, std::string& name) const
{
    return lookupParentFrom(Root, path, folder, name);
}

int FileTree::lookup(const std::string& path, std::size_t& node) const
{
    std::size_t folder = Root;
    std::string name;
    if (const int err = lookupParent(path, folder, name))
        return err;
    if (name.empty()) {
        node = folder;
        return 0;
    }
    const auto& entries = nodes_[folder].entries;
    const auto entry = entries.find(name);
    if (entry == entries.end())
        return ENOENT;
    node = entry->second;
    return 0;
}

void FileTree::WriteInto(std::string& file, off_t offset, const std::string& bytes)
{
    const auto at = static_cast<std::size_t>(offset);
    // Writing "xy" at offset 4 into "ab" first grows the file to 6 bytes, so bytes 2 and 3 become
    // NUL.
    if (file.size() < at + bytes.size())
        file.resize(at + bytes.size(), '\0');
    file.replace(at, bytes.size(), bytes);
}

void FileTree::apply(const FileOp& op)
{
    switch (op.kind) {
    case FileOp::Kind::Write:
        ensureNode(op.node, false);
        WriteInto(nodes_[op.node].bytes, op.offset, op.bytes);
        return;
    case FileOp::Kind::Truncate:
        ensureNode(op.node, false);
        nodes_[op.node].bytes.resize(static_cast<std::size_t>(op.length), '\0');
        return;
    case FileOp::Kind::Link:
        ensureNode(op.node, op.makesFolder);
        ensureNode(op.folder, true);
        nodes_[op.folder].entries[op.name] = op.node;
        return;
    case FileOp::Kind::Unlink:
        ensureNode(op.folder, true);
        nodes_[op.folder].entries.erase(op.name);
        return;
    case FileOp::Kind::Rename: {
        ensureNode(op.folder, true);
        ensureNode(op.toFolder, true);
        auto& from = nodes_[op.folder].entries;
        const auto entry = from.find(op.name);
        // Replayed without the change that made the entry, a rename finds
        // nothing to move, as the disk would.
        if (entry == from.end())
            return;
        // The number is copied out first, since erase() ends the iterator's life.
        const std::size_t moved = entry->second;
        from.erase(entry);
        nodes_[op.toFolder].entries[op.toName] = moved;
        return;
    }
    case FileOp::Kind::Sync:
        return;
    }
}

void FileTree::makeFolders(const std::string& path)
{
    std::size_t folder = Root;
    for (const std::string& part : PathParts(path)) {
        auto& entries = nodes_[folder].entries;
        const auto entry = entries.find(part);
        if (entry != entries.end()) {
            folder = entry->second;
            continue;
        }
        const std::size_t made = addNode(true, 0700);
        // addNode() may have moved the vector's storage, so the entries reference above is no
        // longer usable here.
        nodes_[folder].entries[part] = made;
        folder = made;
    }
}

void FileTree::putFile(const std::string& path, const std::string& bytes)
{
    std::size_t folder = Root;
    std::string name;
    if (lookupParent(path, folder, name) != 0) {
        std::vector<std::string> parts = PathParts(path);
        // There is a last part to drop, because a path without parts makes lookupParent() succeed.
        parts.pop_back();
        std::string parent;
        for (const std::string& part : parts)
            parent += "/" + part;
        makeFolders(parent);
        // Needed again: the failed lookup stopped part way and did not set name.
        lookupParent(path, folder, name);
    }
    const auto& entries = nodes_[folder].entries;
    const auto entry = entries.find(name);
    // Looked up first: a new node may move every node.
    const std::size_t file = entry != entries.end() ? entry->second : addNode(false, 0600);
    nodes_[folder].entries[name] = file;
    nodes_[file].bytes = bytes;
}

bool FileTree::fileBytes(const std::string& path, std::string& bytes) const
{
    std::size_t node = Root;
    if (lookup(path, node) != 0 || nodes_[node].folder)
        return false;
    bytes = nodes_[node].bytes;
    return true;
}

std::vector<std::string> FileTree::names(const std::string& path) const
{
    std::size_t node = Root;
    std::vector<std::string> found;
    if (lookup(path, node) != 0 || !nodes_[node].folder)
        return found;
    for (const auto& entry : nodes_[node].entries)
        found.push_back(entry.first);
    return found;
}

std::string FileTree::describe() const
{
    std::string out;
    describeFolder(Root, "", out);
    return out;
}

// The map yields names in sorted order, so the order in which files were made does not show. Each
// size stands before its bytes, so contents that look like an entry line cannot pass for one.
// Modes and node numbers are left out.
void FileTree::describeFolder(std::size_t folder, const std::string& path, std::string& out) const
{
    for (const auto& [name, n] : nodes_[folder].entries) {
        const std::string inner = path + "/" + name;
        const Node& at = nodes_[n];
        if (at.folder) {
            out += "d " + inner + "\n";
            describeFolder(n, inner, out);
        } else {
            out += "f " + inner + " " + std::to_string(at.bytes.size()) + "\n";
            out += at.bytes;
            out += "\n";
        }
    }
}
