#pragma once

#include "tests/platform/io/FileTree.h"
#include "tests/platform/io/PowerCut.h"

#include <QMetaType>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(PowerCutModel)

// A routine's run, as the file system recorded it: the tree it started
// from, its changes and file calls, and the file it is about before and
// after.
struct RecordedRun {
    FileTree start;
    std::vector<FileOp> changes;
    std::size_t calls = 0;
    std::string before;
    std::string after;
};

// The bytes of the file at path in tree; empty when there is none.
std::string FileIn(const FileTree& tree, const std::string& path);

// The row name of a persistence model.
const char* ModelName(PowerCutModel model);

// The rows of a power-cut test: each routine, named by nameOf, under each
// model, in columns "routine" (its index) and "model".
void AddRoutineRows(std::size_t routines, const std::function<const char*(std::size_t)>& nameOf);

// The files of the given folders, each with its length and last bytes, line
// ends and NUL bytes shown.
std::string Sketch(const FileTree& tree, const std::vector<std::string>& folders);

// Judges the states a power cut may leave at every point of a routine's
// changes; tells each broken promise with how often it was broken, and the
// first state that broke one, sketched by its files in folders. judge
// returns the promises a state broke, in words, or nothing. Returns whether
// none was.
bool NoStateBreaks(const FileTree& start, const std::vector<FileOp>& changes, std::size_t calls,
                   PowerCutModel model, const std::vector<std::string>& folders,
                   const std::function<std::string(const FileTree& state, bool returned)>& judge);

// What a routine left against what it should have, item by item (cards, or
// reminder lines), each known by keyOf (its header): the kinds of
// difference, in words naming the item as noun ("loses a card"), or nothing.
std::string Differences(const std::multiset<std::string>& left,
                        const std::multiset<std::string>& expected,
                        const std::function<std::string(const std::string& item)>& keyOf,
                        const std::string& noun);

// Whether the copy that stood at copyPath, holding bytes, is gone from there
// and kept in keptFolder, under its name or that name numbered.
bool SetAside(const FileTree& tree, const std::string& copyPath, const std::string& bytes,
              const std::string& keptFolder);
