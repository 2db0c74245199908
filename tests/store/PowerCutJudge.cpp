/*
 * Runs a judge over the file trees a power cut may leave at each stage of a recorded routine, and
 * offers helpers for wording what a tree got wrong. NoStateBreaks turns the call list into stages,
 * has PowerCut build states for each, and groups the failures by the judge's words, sketching one
 * example. Differences, SetAside and FileIn keep nothing between calls, so they can be used on one
 * tree after another.
 */
#include "tests/store/PowerCutJudge.h"

#include <QTest>
#include <QtGlobal>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace
{

// Distinct states opened per routine and model, at most, so the whole test
// takes seconds.
constexpr std::size_t MostStates = 1500;
// Per point of the call list, at least, however long the list.
constexpr std::size_t FewestStatesPerPoint = 24;

} // namespace

const char* ModelName(PowerCutModel model)
{
    return model == PowerCutModel::Ordered ? "ordered" : "weak";
}

void AddRoutineRows(std::size_t routines, const std::function<const char*(std::size_t)>& nameOf)
{
    QTest::addColumn<int>("routine");
    QTest::addColumn<PowerCutModel>("model");
    for (std::size_t r = 0; r < routines; ++r)
        for (const PowerCutModel model : {PowerCutModel::Ordered, PowerCutModel::Weak})
            QTest::addRow("%s, %s", nameOf(r), ModelName(model)) << static_cast<int>(r) << model;
}

std::string Sketch(const FileTree& tree, const std::vector<std::string>& folders)
{
    constexpr std::size_t Tail = 80;
    std::string sketch;
    for (const std::string& folder : folders)
        for (const std::string& name : tree.names(folder)) {
            std::string bytes;
            if (!tree.fileBytes(folder + "/" + name, bytes))
                continue;
            sketch += "  " + name + ", " + std::to_string(bytes.size()) + " bytes, ending \"";
            // The min keeps the start from wrapping below zero: a file of 200 bytes is shown from
            // byte 120, one of 30 bytes from byte 0.
            for (const char c : bytes.substr(bytes.size() - std::min(bytes.size(), Tail))) {
                if (c == '\r')
                    sketch += "\\r";
                else if (c == '\n')
                    sketch += "\\n";
                else if (c == '\0')
                    sketch += "\\0";
                else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
                    sketch += '.';
                else
                    sketch += c;
            }
            sketch += "\"\n";
        }
    return sketch;
}

bool NoStateBreaks(const FileTree& start, const std::vector<FileOp>& changes, std::size_t calls,
                   PowerCutModel model, const std::vector<std::string>& folders,
                   const std::function<std::string(const FileTree& state, bool returned)>& judge)
{
    // The points of the call list after which the changes differ, the
    // end of the routine last.
    std::vector<std::size_t> points;
    // With 3 calls and changes made by calls 0 and 2, the counts are 0, 1, 1, 2 and points becomes
    // 0, 1, 2. The end is added even when its count repeats, since it is judged as returned: a
    // single change by call 0 gives 0, 1, 1. The inner loop stops at the first later change, so
    // changes must be in the order of their calls.
    for (std::size_t point = 0; point <= calls; ++point) {
        std::size_t issued = 0;
        while (issued < changes.size() && changes[issued].call < point)
            ++issued;
        if (points.empty() || issued != points.back() || point == calls)
            points.push_back(issued);
    }
    // 10 points get 150 states each; from 63 points on the quotient drops below 24 and the floor
    // holds. The end is always in points, so this never divides by zero.
    const std::size_t perPoint = std::max(FewestStatesPerPoint, MostStates / points.size());

    const PowerCut cut(start, changes, model);
    // A fixed seed gives the same random sequence on every run, so a failure can be repeated.
    std::mt19937 random(20240601);
    std::set<std::string> seen;
    std::size_t states = 0;
    std::map<std::string, std::size_t> broken;
    std::string firstExample;
    for (std::size_t p = 0; p < points.size(); ++p) {
        const bool returned = p + 1 == points.size();
        // What the end may leave is judged again: by then the change
        // must be there.
        std::set<std::string> seenAtTheEnd;
        for (const FileTree& state :
             cut.statesAfter(points[p], perPoint, returned ? seenAtTheEnd : seen, random)) {
            ++states;
            const std::string why = judge(state, returned);
            if (why.empty())
                continue;
            // The whole text of why is the key, so reasons that quote different cards are counted
            // apart.
            if (broken[why]++ == 0 && firstExample.empty())
                firstExample = Sketch(state, folders);
        }
    }
    qInfo("%zu points of %zu calls, %zu states", points.size(), calls, states);
    for (const auto& [why, count] : broken)
        qWarning("%zu states: %s", count, why.c_str());
    if (!broken.empty())
        qWarning("the first such state:\n%s", firstExample.c_str());
    return broken.empty();
}

std::string Differences(const std::multiset<std::string>& left,
                        const std::multiset<std::string>& expected,
                        const std::function<std::string(const std::string& item)>& keyOf,
                        const std::string& noun)
{
    std::string kinds;
    const auto note = [&](const std::string& kind) {
        const std::string said = kind + " " + noun;
        if (kinds.find(said) == std::string::npos)
            kinds += kinds.empty() ? said : ", " + said;
    };
    std::multiset<std::string> leftKeys;
    std::multiset<std::string> expectedKeys;
    for (const std::string& item : left)
        leftKeys.insert(keyOf(item));
    for (const std::string& item : expected)
        expectedKeys.insert(keyOf(item));
    // With noun "card", left keys a, a against expected a, b yield "loses a card, doubles a card".
    // Twins pass through these loops more than once, but note says each kind once.
    for (const std::string& key : expectedKeys)
        if (leftKeys.count(key) < expectedKeys.count(key))
            note("loses a");
    for (const std::string& key : leftKeys) {
        if (expectedKeys.count(key) == 0)
            note("brings back a");
        else if (leftKeys.count(key) > expectedKeys.count(key))
            note("doubles a");
    }
    // Only when the keys agree, twins included, does an unequal set mean that an item changed
    // outside its key.
    if (kinds.empty() && left != expected)
        note("changes a");
    return kinds;
}

bool SetAside(const FileTree& tree, const std::string& copyPath, const std::string& bytes,
              const std::string& keptFolder)
{
    std::string there;
    if (tree.fileBytes(copyPath, there))
        return false;
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    const std::string name = copyPath.substr(copyPath.rfind('/') + 1);
    for (const std::string& kept : tree.names(keptFolder)) {
        std::string held;
        // The prefix test accepts "cards.txt" as well as "cards.txt.1"; the bytes then decide
        // whether it is this copy.
        if (kept.compare(0, name.size(), name) == 0 &&
            tree.fileBytes(keptFolder + "/" + kept, held) && held == bytes)
            return true;
    }
    return false;
}

std::string FileIn(const FileTree& tree, const std::string& path)
{
    std::string bytes;
    tree.fileBytes(path, bytes);
    return bytes;
}
