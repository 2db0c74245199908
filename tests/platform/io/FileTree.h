#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A change to a file tree, as a file system call made it: what a power cut
// may keep or lose. A Sync changes nothing; it marks what was on disk once
// it returned.
struct FileOp {
    enum class Kind { Write, Truncate, Link, Unlink, Rename, Sync };
    Kind kind = Kind::Sync;
    // Write, Truncate and Sync: the node changed or synced. Link: the node
    // given the name.
    std::size_t node = 0;
    // Link, Unlink, Rename: the folder and name of the entry (Rename: the
    // one renamed).
    std::size_t folder = 0;
    std::string name;
    // Rename: where it lands.
    std::size_t toFolder = 0;
    std::string toName;
    // Write: the bytes and where; Truncate: the new length.
    off_t offset = 0;
    std::string bytes;
    off_t length = 0;
    // Link: the node is a folder (it was made by mkdir).
    bool makesFolder = false;
    // The index of the call that made it in the file system's call list.
    std::size_t call = 0;
};

// A file tree held in memory: folders of named entries and files of bytes.
// Nodes are numbered, 0 being the root folder; a node no entry names any
// more stays, unreachable, so changes to it can still be replayed.
class FileTree final
{
public:
    struct Node {
        bool folder = false;
        mode_t mode = 0;
        std::string bytes;
        std::map<std::string, std::size_t> entries;
    };
    static constexpr std::size_t Root = 0;

    FileTree();

    // The node at an absolute path, or 0 and an errno (ENOENT, ENOTDIR).
    int lookup(const std::string& path, std::size_t& node) const;
    // The folder a path's last part would be in, and that part: 0, or the
    // errno of a missing or wrong folder on the way.
    int lookupParent(const std::string& path, std::size_t& folder, std::string& name) const;
    // The same, from the folder open at folder rather than the root, for a
    // relative name.
    int lookupParentFrom(std::size_t from, const std::string& path, std::size_t& folder,
                         std::string& name) const;

    Node& node(std::size_t n) { return nodes_[n]; }
    const Node& node(std::size_t n) const { return nodes_[n]; }
    std::size_t nodeCount() const { return nodes_.size(); }
    // A new node, not yet named by any entry.
    std::size_t addNode(bool folder, mode_t mode);

    void apply(const FileOp& op);
    // Writes bytes at offset, filling any gap with NUL bytes.
    static void WriteInto(std::string& file, off_t offset, const std::string& bytes);

    // For fixtures and checks: makes every folder along path (0700).
    void makeFolders(const std::string& path);
    // Makes the file at path (its folders too), or replaces its bytes.
    void putFile(const std::string& path, const std::string& bytes);
    // The bytes of the file at path; false when there is none.
    bool fileBytes(const std::string& path, std::string& bytes) const;
    // The names in the folder at path; empty when there is none.
    std::vector<std::string> names(const std::string& path) const;

    // Every path that can be reached with its kind and bytes, in one text:
    // equal for trees that hold the same files.
    std::string describe() const;

private:
    void ensureNode(std::size_t n, bool folder);
    void describeFolder(std::size_t folder, const std::string& path, std::string& out) const;

    std::vector<Node> nodes_;
};

// path's parts: "/a//b/./c" gives a, b, c; ".." drops the part before.
std::vector<std::string> PathParts(const std::string& path);
