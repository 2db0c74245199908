#pragma once

class RewriteOutput;
class TextFile;
struct FileChanges;

// Copies in to out with every change of an earlier rewrite taken back, so out
// holds the bytes the file had before it. Returns false when in is no longer
// what that rewrite left, as when another program changed it since: out is
// then not to be used.
bool TakeBackChanges(const FileChanges& changes, TextFile& in, RewriteOutput& out);
