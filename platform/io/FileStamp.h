#pragma once

#include <string>

// What tells one version of a file from another: which file holds the name
// (a rename over it changes this), its length and when it last changed.
struct FileStamp {
    unsigned long long file = 0;
    long long length = -1;
    long long changedNs = 0;
    bool operator==(const FileStamp& other) const
    {
        return file == other.file && length == other.length && changedNs == other.changedNs;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file path names, links followed; a length of -1 when there
// is none.
FileStamp StampOf(const std::string& path);
