#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The conflict copy's own moves: read, set aside once merged, put back.
// Each throws InOutError when a file operation fails.

// The copy's bytes; none when it is not a card or reminder file: longer than
// the program takes, holding a byte 0, or not a plain file of the user's own
// (a link, even to one, a folder, a FIFO, a device, another user's file).
std::optional<std::string> ReadConflictCopy(const std::string& path);

// The names in folder, in byte order.
std::vector<std::string> FolderEntries(const std::string& folder);

// Moves the copy, which holds bytes, into keptFolder, made private when
// missing, under its own name or, when that is taken, the name with a
// number added; returns where it is now, once both folders are on disk. It
// is never deleted: on another file system it is copied, and removed only
// once the copy is on disk.
std::string KeepMergedCopy(const std::string& copyPath, std::string_view bytes,
                           const std::string& keptFolder);

// Moves the copy back to where it stood, as KeepMergedCopy moves it, when
// nothing took that name since; returns whether it went.
bool PutCopyBack(const std::string& keptPath, const std::string& copyPath);
