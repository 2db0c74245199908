#pragma once

#include <string>

// Paths and folders of the card file.

// folder + "/" + name, without doubling a slash already there.
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder part of path ("." when there is none).
std::string FolderOf(const std::string& path);
// The last part of path.
std::string NameOf(const std::string& path);
// Makes every missing folder along path, outermost first, each with mode
// 0700, and puts each on disk in its parent; what exists is left alone, its
// mode too.
void MakeFolderPath(const std::string& path);
// Puts the folder's entries on disk, such as a file just renamed into it.
void SyncFolder(const std::string& path);
