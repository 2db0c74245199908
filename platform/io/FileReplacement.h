#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

class TextFile;

// Replacing a file whole: the new contents are written under another name
// beside it, put on disk, and renamed over it, so a crash leaves the old file
// or the new one, never a part.

// The name a new file is written under before it takes target's place; fixed,
// so one left by a killed run is found and removed.
std::string NewFileFor(const std::string& target);

// Removes a file a routine made unless it was kept, so a failure leaves
// nothing behind.
class MadeFile final
{
public:
    explicit MadeFile(std::string path) : path_(std::move(path)) {}
    ~MadeFile();
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// Writes target anew through write, with these permission bits, and renames
// the new file over it. Returns the folder that now holds the new file, for
// the caller to put on disk with SyncFolder: a failure there comes after the
// new contents took their place. When write returns false, nothing is
// replaced and nothing is returned. Throws InOutError; before the rename,
// target is untouched.
std::optional<std::string> ReplaceFile(const std::string& target, mode_t permissions,
                                       const std::function<bool(TextFile& out)>& write);
