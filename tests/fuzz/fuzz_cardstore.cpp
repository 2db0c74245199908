// Builds a card file from the fuzzer's input and runs the card routines on
// it, checking each result against a plain model of the file's lines: every
// listed header reads back its body, a deletion keeps every line of no
// removed card (bar empty and single-space lines) and nothing else,
// restoring what a deletion removed gives back the very bytes, a save
// changes one body alone and taking it back gives back the very bytes, an
// addition appends exactly the card, a failure injected at any file call
// leaves the old file or the new one, and a power cut part way through an
// addition leaves the old cards or the card added. The files live in a file
// system held in memory, so no run waits on the disk. The file's lines are
// read as lines of the reminder file too (ReminderLineChecks), as one
// arrives from another machine through a synced folder.
//
// Input: four control bytes, then the card file's bytes.
//   0: bits 0-2 the card to add (Additions), bits 3-4 where a failure is
//      injected (none, the deletion and the save, the addition, all), bit 5
//      a power cut during an addition, bit 6 under the weak model rather
//      than the ordered one
//   1: the card to delete: an index into the list, or past it a header the
//      file does not hold; the card to save, an index modulo the list's
//      length, with the note of the card to add
//   2: the file call that fails, counted from the routine's first; or the
//      point of the addition's call list where the power is cut
//   3: when not 0, a line put before the file's bytes so that they start
//      this many bytes before the end of the file layer's first buffer

#include "platform/io/InOutError.h"
#include "platform/io/TextFile.h"
#include "store/CardStore.h"
#include "tests/fuzz/ReminderLineChecks.h"
#include "tests/platform/io/FaultSeam.h"
#include "tests/platform/io/MemoryFileSystem.h"
#include "tests/platform/io/PowerCut.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

struct Addition {
    std::string id;
    std::string date;
    Lines note;
};

const Addition Additions[] = {
    {"N", "9", {"n"}},
    {"A", "1", {"a", "see [x]", "after"}},
    {"x]y[", "2024/01/01", {" ", "b", "", "not stored"}},
    {"", "", {"\n", "lf\nin", "\x1b\x7f"}},
    {"bad\r", "1", {"x"}},
    {"Z", "1", {"x", "y\x1az"}},
    {"L", "7", {std::string(70000, 'q'), "tail"}},
    {"M", "8", Lines(300, "m")},
};

constexpr std::size_t MostReads = 16;

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void Require(bool holds, const char* what)
{
    if (!holds)
        Broken(what);
}

// ---- the model: the format's rules over the whole file at once

Lines SplitLines(const std::string& bytes)
{
    const std::string visible = bytes.substr(0, bytes.find('\x1a'));
    Lines lines;
    std::size_t pos = 0;
    while (pos < visible.size()) {
        const std::size_t cr = visible.find('\r', pos);
        if (cr == std::string::npos) {
            lines.push_back(visible.substr(pos));
            break;
        }
        lines.push_back(visible.substr(pos, cr - pos));
        pos = cr + 1;
        if (pos < visible.size() && visible[pos] == '\n')
            ++pos;
    }
    return lines;
}

bool Listed(const std::string& line)
{
    return !line.empty() && line[0] == '[';
}

bool EndsBody(const std::string& line)
{
    return line.find('[') != std::string::npos;
}

// Reads lines one by one; past the end it yields empty lines.
class Reader
{
public:
    explicit Reader(const Lines& lines) : lines_(lines) {}
    std::string next() { return next_ < lines_.size() ? lines_[next_++] : (++next_, ""); }
    bool atEnd() const { return next_ >= lines_.size(); }

private:
    const Lines& lines_;
    std::size_t next_ = 0;
};

Lines ListOf(const Lines& lines)
{
    Lines listed;
    for (const std::string& line : lines)
        if (Listed(line))
            listed.push_back(line);
    return listed;
}

Lines BodyOf(const Lines& lines, const std::string& header)
{
    Reader in(lines);
    std::string line = in.next();
    while (line != header) {
        line = in.next();
        if (in.atEnd())
            break;
    }
    Lines body;
    for (;;) {
        line = in.next();
        if (EndsBody(line))
            break;
        body.push_back(line);
        if (in.atEnd())
            break;
    }
    return body;
}

constexpr std::size_t NotThere = std::size_t(-1);

// Where the lines of card end when they start at the listed header with that
// place in the list; NotThere when they do not.
std::size_t CardEnd(const Lines& lines, std::size_t place, const Lines& card)
{
    std::size_t listed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Listed(lines[i]) && listed++ == place)
            return lines.size() - i >= card.size() &&
                           std::equal(card.begin(), card.end(), lines.begin() + long(i))
                       ? i + card.size()
                       : NotThere;
    return NotThere;
}

struct Deletion {
    std::string bytes;
    std::vector<std::size_t> removed;
};

Deletion DeletionOf(const Lines& lines, const std::string& header)
{
    Deletion result;
    Reader in(lines);
    std::size_t listed = 0;
    const auto next = [&] {
        std::string line = in.next();
        listed += Listed(line) ? 1 : 0;
        return line;
    };
    Lines kept;
    do {
        std::string line = next();
        if (line == header) {
            if (Listed(line))
                result.removed.push_back(listed - 1);
            do
                line = next();
            while (!EndsBody(line) && !in.atEnd());
            if (!EndsBody(line))
                break;
        }
        kept.push_back(line);
    } while (!in.atEnd());
    for (const std::string& line : kept)
        if (!line.empty() && line != " ")
            result.bytes += line + "\r\n";
    return result;
}

bool Breaks(const std::string& text)
{
    return text.find('\r') != std::string::npos || text.find('\x1a') != std::string::npos;
}

Lines StoredNote(const Addition& addition)
{
    Lines note;
    for (const std::string& line : addition.note) {
        if (line.empty())
            break;
        note.push_back(line);
    }
    return note;
}

std::string HeaderOf(const Addition& addition)
{
    return "[" + addition.id + "] " + addition.date;
}

// The file once opened for appending by a store that has read it: cut at
// its first Ctrl-Z, wherever that is.
std::string CutForAppending(std::string bytes)
{
    const std::size_t mark = bytes.find('\x1a');
    if (mark != std::string::npos)
        bytes.resize(mark);
    return bytes;
}

std::string AdditionOf(const std::string& bytes, const Addition& addition)
{
    std::string result = CutForAppending(bytes);
    const bool endsMidLine =
        !result.empty() && result.back() != '\r' &&
        !(result.size() >= 2 && result.compare(result.size() - 2, 2, "\r\n") == 0);
    if (endsMidLine)
        result += "\r\n";
    result += HeaderOf(addition) + "\r\n";
    for (const std::string& line : StoredNote(addition))
        result += line + "\r\n";
    return result;
}

// ---- the card folder, in memory

constexpr std::size_t MostPowerCutStates = 16;

struct Folder {
    std::string data;
    std::string program;
    std::string card;
};

const Folder TheFolder = {"/data", "/data/olm/tindalor", "/data/olm/tindalor/cards.txt"};

// Serves every file call of the process from the first input on.
MemoryFileSystem& Disk()
{
    static MemoryFileSystem disk;
    return disk;
}

// The card folders, holding a card file of these bytes.
FileTree TreeWith(const std::string& bytes)
{
    FileTree tree;
    tree.putFile(TheFolder.card, bytes);
    return tree;
}

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    Require(Disk().tree().fileBytes(path, bytes), "the card file is there");
    return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    Disk().tree().putFile(path, bytes);
}

void CheckNothingLeftBeside(const Folder& folder)
{
    for (const std::string& name : Disk().tree().names(folder.program))
        Require(name.rfind(".cards.txt.", 0) != 0, "nothing is left beside");
}

// ---- the routines

// A routine given text that would break the file throws its code and writes
// nothing.
template <class Routine>
void CheckRefused(const Routine& routine, const Folder& folder, const std::string& original)
{
    try {
        routine();
        Broken("text with CR or Ctrl-Z is refused");
    } catch (const InOutError& error) {
        Require(error.code() == InOutError::RefusedText, "refused with its code");
    }
    Require(ReadAll(folder.card) == original, "refused text writes nothing");
}

// What a reader of a card with this note gets: its lines up to one holding "[".
Lines ReadableNote(const Lines& note)
{
    Lines body;
    for (const std::string& line : note) {
        if (EndsBody(line))
            break;
        body.push_back(line);
    }
    return body;
}

struct Plan {
    const Addition* addition;
    std::uint8_t deleteChoice;
    long failingCall; // 0 for none
    bool failDeletion;
    bool failAddition;
    bool powerCut;
    bool weakModel;
};

void CheckDeletion(const Folder& folder, const std::string& original, const Lines& listed,
                   const Plan& plan)
{
    const Lines lines = SplitLines(original);
    const std::size_t choice = plan.deleteChoice % (listed.size() + 1);
    const std::string target = choice < listed.size() ? listed[choice] : "[not in the file] 0";
    const Deletion expected = DeletionOf(lines, target);

    CardStore store(folder.data);
    store.OpenCardFile([](const std::string&) {});
    if (plan.failDeletion && plan.failingCall > 0) {
        FaultSeam::failAt(plan.failingCall, plan.failingCall % 2 ? EIO : ENOSPC);
        try {
            store.DeleteCard(target);
            FaultSeam::reset();
            Require(ReadAll(folder.card) == expected.bytes, "a deletion the fault missed");
            return;
        } catch (const InOutError&) {
            FaultSeam::reset();
        }
        const std::string left = ReadAll(folder.card);
        Require(left == original || left == expected.bytes, "a failed deletion leaves old or new");
        CheckNothingLeftBeside(folder);
        if (left != original)
            return;
    }
    RemovedCards taken;
    const std::vector<std::size_t> removed = store.DeleteCard(target, &taken);
    Require(removed == expected.removed, "a deletion reports the cards it removes");
    Require(ReadAll(folder.card) == expected.bytes, "a deletion keeps every other line");
    CheckNothingLeftBeside(folder);

    const std::vector<std::size_t> places = store.TakeBackDelete(taken).places;
    Require(places == removed, "restored cards take their old places");
    Require(taken.cards.empty() || ReadAll(folder.card) == original,
            "a restore gives the file back byte for byte");
    const Lines back = SplitLines(ReadAll(folder.card));
    Require(ListOf(back) == listed, "restoring gives the list back");
    for (std::size_t i = 0; i < taken.cards.size(); ++i) {
        const Lines& card = taken.cards[i].lines;
        const std::size_t end = CardEnd(lines, removed[i], card);
        Require(end != NotThere && (end == lines.size() || EndsBody(lines[end])),
                "a deletion gives back each card whole");
        Require(CardEnd(back, places[i], card) != NotThere, "a restored card holds its lines");
    }
    CheckNothingLeftBeside(folder);
}

bool IsRefused(const Addition& addition)
{
    const Lines note = StoredNote(addition);
    return Breaks(HeaderOf(addition)) || std::any_of(note.begin(), note.end(), Breaks);
}

void CheckAddition(const Folder& folder, const std::string& original, const Lines& listed,
                   const Plan& plan)
{
    const Addition& addition = *plan.addition;
    CardStore store(folder.data);
    store.OpenCardFile([](const std::string&) {});
    const auto add = [&] { return store.AddCard(addition.id, addition.date, addition.note); };

    const Lines note = StoredNote(addition);
    if (IsRefused(addition)) {
        CheckRefused(add, folder, original);
        return;
    }

    if (plan.failAddition && plan.failingCall > 0) {
        FaultSeam::failAt(plan.failingCall, plan.failingCall % 2 ? ENOSPC : EIO);
        try {
            add();
            FaultSeam::reset();
            Require(ReadAll(folder.card) == AdditionOf(original, addition),
                    "an addition the fault missed");
            return;
        } catch (const InOutError&) {
            FaultSeam::reset();
        }
        const std::string left = ReadAll(folder.card);
        Require(left == original || left == CutForAppending(original) ||
                    left == AdditionOf(original, addition),
                "a failed addition leaves old or new");
        CheckNothingLeftBeside(folder);
        if (left == AdditionOf(original, addition))
            return;
    }
    const std::string before = ReadAll(folder.card);
    Require(add() == HeaderOf(addition), "an addition returns its header");
    const std::string after = ReadAll(folder.card);
    Require(after == AdditionOf(before, addition), "an addition appends exactly the card");
    CheckNothingLeftBeside(folder);

    // The new card is listed after the old ones and, unless an identical
    // header comes first, reads back its note up to a line holding "[".
    const std::string header = HeaderOf(addition);
    Lines relisted;
    store.OpenCardFile([&](const std::string& line) { relisted.push_back(line); });
    Lines expected = listed;
    expected.push_back(header);
    Require(relisted == expected, "the added card is listed last");
    if (std::find(listed.begin(), listed.end(), header) != listed.end())
        return;
    Lines body;
    store.ReadCardBody(
        header, [] {}, [&](const std::string& line) { body.push_back(line); });
    Require(body == ReadableNote(note), "the added card reads back its note");
}

// The body of the card at place in the list, as a reader of that card sees it.
Lines BodyAt(const Lines& lines, std::size_t place)
{
    std::size_t listed = 0;
    std::size_t at = 0;
    for (; at < lines.size(); ++at)
        if (Listed(lines[at]) && listed++ == place)
            break;
    Lines body;
    for (++at; at < lines.size() && !EndsBody(lines[at]); ++at)
        body.push_back(lines[at]);
    return body;
}

// A save changes the chosen card's body alone: the list stays, the card
// reads back its note, every other card its body, and taking the save back
// gives the file back byte for byte. A failure leaves the old file or the
// new one.
void CheckSave(const Folder& folder, const std::string& original, const Lines& listed,
               const Plan& plan)
{
    if (listed.empty())
        return;
    const std::size_t choice = plan.deleteChoice % listed.size();
    const Lines note = StoredNote(*plan.addition);
    CardStore store(folder.data);
    store.OpenCardFile([](const std::string&) {});
    ReplacedBody replaced;
    const auto save = [&] {
        return store.SaveCard(choice, listed[choice], plan.addition->note, &replaced);
    };
    if (std::any_of(note.begin(), note.end(), Breaks)) {
        CheckRefused(save, folder, original);
        return;
    }
    const Lines noteBody = ReadableNote(note);
    if (plan.failDeletion && plan.failingCall > 0) {
        FaultSeam::failAt(plan.failingCall, plan.failingCall % 2 ? ENOSPC : EIO);
        try {
            save();
        } catch (const InOutError&) {
        }
        FaultSeam::reset();
        const std::string left = ReadAll(folder.card);
        const Lines leftLines = SplitLines(left);
        Require(left == original ||
                    (ListOf(leftLines) == listed && BodyAt(leftLines, choice) == noteBody),
                "a failed save leaves the old file or the new one");
        CheckNothingLeftBeside(folder);
        WriteAll(folder.card, original);
    }

    const bool saved = save();
    const Lines before = SplitLines(original);
    const Lines after = SplitLines(ReadAll(folder.card));
    CheckNothingLeftBeside(folder);
    Require(ListOf(after) == listed, "a save keeps the list");
    Require(BodyAt(after, choice) == noteBody, "the saved card reads back its note");
    Require(saved || ReadAll(folder.card) == original, "a save that writes nothing keeps the file");
    for (std::size_t i = 0; i < listed.size() && i < MostReads; ++i)
        Require(i == choice || BodyAt(after, i) == BodyAt(before, i),
                "a save keeps every other card's body");
    if (saved)
        store.TakeBackSave(replaced);
    Require(ReadAll(folder.card) == original, "taking a save back gives the file back");
}

// Every state a power cut at the chosen point of an addition's call list
// may leave opens with the old cards or with the card added, and with the
// card once the addition returned.
void CheckPowerCutDuringAddition(const Folder& folder, const std::string& original,
                                 const Plan& plan)
{
    const Addition& addition = *plan.addition;
    if (IsRefused(addition))
        return;
    MemoryFileSystem& disk = Disk();
    disk.reset(TreeWith(original));
    FileTree start;
    {
        CardStore store(folder.data);
        store.OpenCardFile([](const std::string&) {});
        start = disk.tree();
        disk.setRecording(true);
        store.AddCard(addition.id, addition.date, addition.note);
        disk.setRecording(false);
    }
    const std::vector<FileOp> changes = disk.changes();
    const std::size_t calls = disk.calls().size();
    const std::size_t point = static_cast<std::size_t>(plan.failingCall) % (calls + 1);
    std::size_t issued = 0;
    while (issued < changes.size() && changes[issued].call < point)
        ++issued;

    const std::string added = AdditionOf(original, addition);
    const PowerCut cut(start, changes,
                       plan.weakModel ? PowerCutModel::Weak : PowerCutModel::Ordered);
    std::set<std::string> seen;
    std::mt19937 random(static_cast<std::mt19937::result_type>(point));
    for (const FileTree& state : cut.statesAfter(issued, MostPowerCutStates, seen, random)) {
        disk.reset(state);
        CardStore store(folder.data);
        store.OpenCardFile([](const std::string&) {});
        const std::string left = ReadAll(folder.card);
        Require(left == original || left == CutForAppending(original) || left == added,
                "a power cut leaves the old cards or the card added");
        Require(point < calls || left == added, "an addition that returned outlives a power cut");
        CheckNothingLeftBeside(folder);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const Folder& folder = TheFolder;
    const Plan plan{&Additions[data[0] & 7],
                    data[1],
                    data[2] == 0 ? 0 : long(data[2]),
                    (data[0] & 0x08) != 0,
                    (data[0] & 0x10) != 0,
                    (data[0] & 0x20) != 0,
                    (data[0] & 0x40) != 0};
    std::string original;
    if (data[3] != 0) {
        const std::size_t lineLength = TextFile::BufferSize - data[3] - 2;
        original = std::string(lineLength, 'p') + "\r\n";
    }
    original.append(reinterpret_cast<const char*>(data) + 4, size - 4);

    Disk().setRecording(false);
    Disk().reset(TreeWith(original));

    const Lines lines = SplitLines(original);
    const Lines listed = ListOf(lines);
    CheckReminderLines(lines, Require);
    {
        CardStore store(folder.data);
        Lines got;
        store.OpenCardFile([&](const std::string& header) { got.push_back(header); });
        Require(got == listed, "the list holds every line starting with [");
        for (std::size_t i = 0; i < listed.size() && i < MostReads; ++i) {
            Lines body;
            bool started = false;
            store.ReadCardBody(
                listed[i], [&] { started = true; },
                [&](const std::string& line) {
                    Require(started, "body lines come after the start");
                    body.push_back(line);
                });
            Require(body == BodyOf(lines, listed[i]), "a listed card reads back its body");
        }
    }

    CheckDeletion(folder, original, listed, plan);
    Disk().reset(TreeWith(original));
    CheckSave(folder, original, listed, plan);
    Disk().reset(TreeWith(original));
    CheckAddition(folder, original, listed, plan);
    if (plan.powerCut)
        CheckPowerCutDuringAddition(folder, original, plan);
    return 0;
}
