#include "store/CardStore.h"

#include "platform/io/FileLock.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "platform/io/LineCursor.h"
#include "platform/io/PackedTexts.h"
#include "platform/io/PosixCalls.h"
#include "platform/io/TextFile.h"
#include "store/ReminderFile.h"
#include "store/add/CardAppend.h"
#include "store/add/UnfinishedAdd.h"
#include "store/format/CardFileBytes.h"
#include "store/merge/BaseCards.h"
#include "store/merge/BaseCardsStream.h"
#include "store/merge/ConflictCopyNames.h"
#include "store/merge/CopyFiles.h"
#include "store/merge/MergeBase.h"
#include "store/merge/ReminderBase.h"
#include "store/merge/ReminderMerge.h"
#include "store/merge/ThreeWayMerge.h"
#include "store/merge/WholeFile.h"
#include "store/rewrite/CardRewrite.h"
#include "store/rewrite/RecordedCopy.h"
#include "store/rewrite/RewriteOutput.h"
#include "store/rewrite/TakeBack.h"
#include "store/scan/CardPlace.h"
#include "store/scan/CardScan.h"
#include "store/scan/CardTexts.h"

#include <cerrno>
#include <limits>
#include <memory>
#include <utility>

namespace
{

// What a routine is about to do, for the sharing lock.
enum class Purpose { Reading, Writing };

// The new file is written whole under another name first, so a crash never
// leaves an empty or half-written card file behind.
void CreateCardFile(const std::string& fileName)
{
    const std::string newName = NewFileFor(fileName);
    posix::RemoveIfPresent(newName);
    TextFile file;
    file.createNew(newName);
    MadeFile made(newName);
    file.writeLine(FillerLine);
    file.sync();
    file.close();
    // Linked, not renamed: whatever took the name meanwhile is kept.
    try {
        posix::Link(newName, fileName);
    } catch (const InOutError& error) {
        // The name was free a moment ago, so what holds it is a link to a
        // file that is not there: say so rather than give a bare errno.
        if (error.code() == InOutError::codeForErrno(EEXIST))
            throw InOutError(InOutError::FileNotFound);
        throw;
    }
    posix::RemoveIfPresent(newName);
    made.keep();
    SyncFolder(FolderOf(fileName));
}

// The new file already took the old one's place: a failure to put the
// folder on disk is returned as a code instead of thrown, so the change is not
// made twice.
int SyncFolderErrorCode(const std::string& folder)
{
    try {
        SyncFolder(folder);
    } catch (const InOutError& error) {
        return error.code();
    }
    return 0;
}

std::string WholeFileBytes(const std::string& path)
{
    return *ReadWholeFile(path, std::numeric_limits<std::size_t>::max());
}

// Puts bytes in target's place as a new file with these permission bits, on
// disk once this returns.
void WriteBytes(const std::string& target, const std::string& bytes, mode_t permissions)
{
    SyncFolder(*ReplaceFile(target, permissions, [&](TextFile& out) {
        out.writeBytes(bytes);
        return true;
    }));
}

// The same, with target's own permission bits.
void ReplaceWithBytes(const std::string& target, const std::string& bytes)
{
    struct stat status = {};
    if (!posix::Stat(target, status))
        throw InOutError(InOutError::FileNotFound);
    WriteBytes(target, bytes, status.st_mode & 07777);
}

// The reminder file a link in its place leads to, and what it holds: none
// when there is no such file yet.
std::pair<std::string, std::optional<std::string>> ReminderFileOf(const std::string& cardFile)
{
    const std::string name = ReminderFile(cardFile).fileName();
    struct stat status = {};
    if (!posix::Stat(name, status))
        return {name, std::nullopt};
    const std::string target = posix::Resolve(name);
    return {target, WholeFileBytes(target)};
}

FingerprintBuilder PrintOfFile(const std::string& path)
{
    FingerprintBuilder print;
    print.add(WholeFileBytes(path));
    return print;
}

// What a rewrite changed, kept for the take-back that is handed out with it.
std::shared_ptr<const FileChanges> Kept(std::optional<FileChanges>&& changes)
{
    if (!changes)
        return nullptr;
    return std::make_shared<const FileChanges>(std::move(*changes));
}

} // namespace

struct CardStore::State {
    explicit State(std::string mergeBaseFile)
        : reminderBaseFile(ReminderBase::besideCardBase(mergeBaseFile)),
          base(std::move(mergeBaseFile)), reminderBase(reminderBaseFile)
    {
    }

    std::string programFolder;
    std::string fileName;
    std::string lockName;
    FileLock lock;
    // Where the last whole read met the file's first Ctrl-Z (-1: none), so
    // adding can cut there without reading the file again.
    off_t endMark = -1;
    std::string reminderBaseFile;
    MergeBase base;
    ReminderBase reminderBase;

    void takeLock(Purpose purpose);
    void removeLeftoverNewFile();
    // Returns the folder that now holds the new file, still to be synced;
    // none, leaving the file as it was, when copy declines.
    std::optional<std::string>
    rewrite(Recording recording, const std::function<bool(TextFile& in, RewriteOutput& out)>& copy);
    std::optional<std::string> rewriteLines(Recording recording,
                                            const std::function<bool(RecordedCopy& copy)>& copy);
    std::optional<std::string> takeBack(const FileChanges* changes);
    // Merges or takes back the merge of a copy of reminders.txt.
    void mergeReminders(const std::string& copy, MergedCopy& result);
    void takeBackReminders(const MergedCopy& merged);
    void writeReminders(const std::string& target, const std::string& bytes);
    std::optional<std::string> saveBody(std::size_t position, const std::string& header,
                                        const std::vector<std::string>& body,
                                        ReplacedBody* replaced);
};

CardStore::CardStore(std::string dataFolder, std::string mergeBaseFile)
    : state_(std::make_unique<State>(std::move(mergeBaseFile)))
{
    State& s = *state_;
    s.programFolder = JoinPath(JoinPath(dataFolder, "olm"), "tindalor");
    s.fileName = JoinPath(s.programFolder, "cards.txt");
    // Beside the card file, never renamed: a lock on the card file itself
    // would go with the old file when a deletion renames the new one over it.
    s.lockName = s.fileName + ".lock";
}

CardStore::~CardStore() = default;

const std::string& CardStore::fileName() const
{
    return state_->fileName;
}

const std::string& CardStore::reminderBaseFile() const
{
    return state_->reminderBaseFile;
}

void CardStore::State::takeLock(Purpose purpose)
{
    try {
        lock.acquire(lockName);
    } catch (const InOutError& error) {
        // A folder that refuses the lock file refuses every change as well;
        // the cards can still be listed and read there.
        if (purpose == Purpose::Writing || error.code() != InOutError::AccessDenied)
            throw;
    }
}

void CardStore::State::removeLeftoverNewFile()
{
    // Looked for first: removing asks for a writable place even when there
    // is nothing to remove, and a card file may well sit on a read-only one.
    const std::string leftover = NewFileFor(posix::Resolve(fileName));
    struct stat status = {};
    if (posix::Stat(leftover, status))
        posix::RemoveIfPresent(leftover);
}

void CardStore::OpenCardFile(PackedTexts& headers)
{
    State& s = *state_;
    // The data folder, then the maker folder, then the program folder, each
    // only when missing.
    MakeFolderPath(s.programFolder);
    s.takeLock(Purpose::Reading);
    struct stat status = {};
    if (!posix::Stat(s.fileName, status))
        CreateCardFile(s.fileName);
    if (s.lock.held()) {
        s.removeLeftoverNewFile();
        UnfinishedAdd(s.fileName).repairLeftover();
    }

    TextFile file;
    s.endMark = -1;
    file.openForReading(s.fileName);
    // The headers are some of the file's bytes: room for them all at once.
    headers.reserveBytes(static_cast<std::size_t>(file.sizeAtOpen()));
    // The bytes are hashed as they are listed, so the base can tell which
    // version this is without reading it again.
    FingerprintBuilder print;
    const bool hashed = s.base.kept();
    // A length no listed version has is another program's write, which
    // becomes the base: its cards are hashed in the same pass. A listed
    // length is almost always a listed version, which needs no cards.
    std::optional<BaseCardsStream> cards;
    const auto size = static_cast<std::uint64_t>(file.sizeAtOpen());
    if (hashed && !s.base.listsLength(size))
        cards.emplace(static_cast<std::size_t>(size));
    // The end test comes before each read, so an empty file lists nothing.
    while (!file.atEnd()) {
        const std::string_view lines = file.readWholeLines();
        if (hashed)
            print.add(lines);
        if (cards)
            cards->add(lines);
        ListHeaders(lines, headers);
    }
    s.endMark = file.endMarkOffset();
    if (hashed && s.endMark >= 0)
        print.add(file.hiddenTail());
    file.close();
    if (hashed)
        s.base.read(s.fileName, print,
                    cards ? std::optional<BaseCards>(cards->finish()) : std::nullopt);
    headers.shrinkToFit();
}

void CardStore::OpenCardFile(const LineSink& onHeader)
{
    PackedTexts headers;
    const auto handOut = [&] {
        std::string header;
        for (std::size_t line = 0; line < headers.size(); ++line)
            onHeader(header.assign(headers[line]));
    };
    try {
        OpenCardFile(headers);
    } catch (...) {
        handOut();
        throw;
    }
    handOut();
}

std::string CardStore::AddCard(const std::string& id, const std::string& dateStamp,
                               const std::vector<std::string>& bodyLines)
{
    State& s = *state_;
    const std::string header = HeaderLine(id, dateStamp);
    const BodyRange body = BodyUpToFirstEmptyLine(bodyLines);
    RefuseBreakingText(header, body);

    s.takeLock(Purpose::Writing);
    // Asked before the file is cut at a Ctrl-Z, which changes its stamp.
    std::optional<FingerprintBuilder> print = s.base.current(s.fileName);
    TextFile file;
    // Appended after a Ctrl-Z, the card would never be listed, and the next
    // deletion would drop it with the rest of the hidden text.
    file.openForAppending(s.fileName, s.endMark);
    s.endMark = -1;
    const std::vector<std::string_view> lines = PlannedLines(file.endsMidLine(), header, body);
    if (s.base.kept()) {
        // Cut, or not the file last read or written: read for its hash.
        if (!print || print->result().length != static_cast<std::uint64_t>(file.lengthAtOpen()))
            print = PrintOfFile(s.fileName);
        for (const std::string_view line : lines) {
            print->add(line);
            print->add(CrLf);
        }
        s.base.willWrite(print->result());
    }
    AppendUnderJournal(s.fileName, file, lines);
    if (print)
        s.base.wrote(s.fileName, *print);
    return header;
}

void CardStore::ReadCardBody(const std::string& header, const std::function<void()>& onStart,
                             const LineSink& onBodyLine)
{
    State& s = *state_;
    s.takeLock(Purpose::Reading);
    TextFile file;
    file.openForReading(s.fileName);
    onStart();
    bool found = false;
    while (!file.atEnd()) {
        std::string_view lines = file.readWholeLines();
        const bool last = file.atEnd();
        if (!found) {
            const char* body = PastLine(lines, header);
            if (body == nullptr)
                continue;
            // The search never compares the file's last line, so a header
            // found there has no body, as one not found.
            if (body == lines.data() + lines.size() && last)
                break;
            found = true;
            lines.remove_prefix(static_cast<std::size_t>(body - lines.data()));
        }
        // The body runs up to a line holding "[", or to the end.
        for (LineCursor cursor(lines); !cursor.atEnd();) {
            const std::string_view line = cursor.next();
            if (EndsBody(line)) {
                file.close();
                return;
            }
            onBodyLine(std::string(line));
        }
    }
    // Reading on at the end yields one empty line, the body of a header
    // that is not there.
    if (!found)
        onBodyLine(std::string());
    file.close();
}

std::optional<std::string>
CardStore::State::rewrite(Recording recording,
                          const std::function<bool(TextFile& in, RewriteOutput& out)>& copy)
{
    takeLock(Purpose::Writing);
    // A link stays a link: the file it points to is the one replaced.
    const std::string target = posix::ResolveUnlessPlain(fileName);
    TextFile in;
    // A file we may not write is never replaced, though its folder would
    // let us rename over it.
    in.openForReadingIfWritable(target);
    off_t newEndMark = -1;
    FingerprintBuilder print;
    const std::optional<std::string> folder =
        ReplaceFile(target, in.permissions(), [&](TextFile& out) {
            RewriteOutput output(out, recording);
            if (!copy(in, output))
                return false;
            newEndMark = output.endMark();
            in.close();
            // On its way to the disk while the list is synced.
            out.startWriteback();
            // Listed before the new file takes the old one's place.
            print = output.print();
            base.willWrite(print.result());
            return true;
        });
    // Adding cuts at the new file's Ctrl-Z, should it have kept one.
    if (folder) {
        endMark = newEndMark;
        base.wrote(target, print);
    }
    return folder;
}

std::optional<std::string>
CardStore::State::rewriteLines(Recording recording,
                               const std::function<bool(RecordedCopy& copy)>& copy)
{
    return rewrite(recording, [&](TextFile& in, RewriteOutput& out) {
        RecordedCopy lines(in, out);
        return copy(lines);
    });
}

// None when there is nothing to take back byte for byte, or the file
// changed since, which leaves it as it is.
std::optional<std::string> CardStore::State::takeBack(const FileChanges* changes)
{
    if (changes == nullptr)
        return std::nullopt;
    return rewrite(Recording::Off, [&](TextFile& in, RewriteOutput& out) {
        return TakeBackChanges(*changes, in, out);
    });
}

std::optional<std::string> CardStore::State::saveBody(std::size_t position,
                                                      const std::string& header,
                                                      const std::vector<std::string>& body,
                                                      ReplacedBody* replaced)
{
    OldBody old;
    std::size_t savedAt = position;
    BodyCopy result = BodyCopy::CardNotThere;
    const auto saveAt = [&](std::size_t place) {
        savedAt = place;
        return rewriteLines(replaced != nullptr ? Recording::On : Recording::Off,
                            [&](RecordedCopy& copy) {
                                result = CopyWithBody(place, header, body, copy, old);
                                return result == BodyCopy::Replaced;
                            });
    };
    std::optional<std::string> folder = saveAt(position);
    if (result == BodyCopy::CardNotThere) {
        // The list had not followed another program's change yet.
        const std::optional<std::size_t> place = NearestCardPlace(fileName, position, header);
        if (place && *place != position)
            folder = saveAt(*place);
    }
    if (folder && replaced != nullptr)
        *replaced = {savedAt, header, std::move(old.lines), Kept(std::move(old.changes))};
    return folder;
}

std::vector<std::size_t> CardStore::DeleteCard(const std::string& header, RemovedCards* removed)
{
    CutCards cut;
    SyncFolder(*state_->rewriteLines(removed != nullptr ? Recording::On : Recording::Off,
                                     [&](RecordedCopy& copy) {
                                         cut = CopyWithoutCard(header, copy);
                                         return true;
                                     }));
    RemovedCards cards;
    for (CardLines& card : cut.cards)
        cards.cards.push_back({card.position, std::move(card.lines)});
    cards.changes = Kept(std::move(cut.changes));
    std::vector<std::size_t> positions = cards.positions();
    if (removed != nullptr)
        *removed = std::move(cards);
    return positions;
}

TakenBackCards CardStore::TakeBackDelete(const RemovedCards& removed)
{
    TakenBackCards restored;
    if (removed.cards.empty())
        return restored;
    std::optional<std::string> folder = state_->takeBack(removed.changes.get());
    if (folder) {
        restored.places = removed.positions();
    } else {
        std::vector<CardLines> cards;
        for (const RemovedCard& card : removed.cards)
            cards.push_back({card.position, card.lines});
        folder = state_->rewriteLines(Recording::Off, [&](RecordedCopy& copy) {
            restored.places = CopyWithCardsBack(cards, copy);
            return true;
        });
    }
    restored.unsyncedError = SyncFolderErrorCode(*folder);
    return restored;
}

PackedTexts CardStore::ReadEveryCardBody()
{
    State& s = *state_;
    s.takeLock(Purpose::Reading);
    TextFile file;
    file.openForReading(s.fileName);
    PackedTexts bodies = EveryCardBody(file);
    file.close();
    return bodies;
}

bool CardStore::CardFileGone() const
{
    struct stat status = {};
    return !posix::LinkStat(state_->fileName, status);
}

bool CardStore::SaveCard(std::size_t position, const std::string& header,
                         const std::vector<std::string>& bodyLines, ReplacedBody* replaced)
{
    const BodyRange body = BodyUpToFirstEmptyLine(bodyLines);
    RefuseBreakingText(header, body);
    const std::optional<std::string> folder =
        state_->saveBody(position, header, {body.first, body.second}, replaced);
    if (folder)
        SyncFolder(*folder);
    return folder.has_value();
}

int CardStore::TakeBackSave(const ReplacedBody& replaced)
{
    std::optional<std::string> folder = state_->takeBack(replaced.changes.get());
    if (!folder)
        folder = state_->saveBody(replaced.position, replaced.header, replaced.lines, nullptr);
    return folder ? SyncFolderErrorCode(*folder) : 0;
}

std::vector<std::string> CardStore::ConflictCopies() const
{
    const std::string target = posix::Resolve(state_->fileName);
    const std::string folder = FolderOf(target);
    const ConflictCopyNames cards(NameOf(target));
    const ConflictCopyNames reminders(NameOf(ReminderFile(state_->fileName).fileName()));
    std::vector<std::string> copies;
    for (const std::string& name : FolderEntries(folder))
        if (cards.toolOf(name) || reminders.toolOf(name))
            copies.push_back(JoinPath(folder, name));
    return copies;
}

CopyVerdict CardStore::MergeConflictCopy(const std::string& copyPath, const std::string& keptFolder,
                                         MergedCopy& merged)
{
    State& s = *state_;
    s.takeLock(Purpose::Writing);
    const std::optional<std::string> copy = ReadConflictCopy(copyPath);
    if (!copy)
        return CopyVerdict::NotACardFile;
    MergedCopy result;
    result.copyPath = copyPath;
    if (ConflictCopyNames(NameOf(ReminderFile(s.fileName).fileName())).toolOf(NameOf(copyPath))) {
        s.mergeReminders(*copy, result);
    } else {
        const std::string target = posix::Resolve(s.fileName);
        result.before = WholeFileBytes(target);
        const FileFingerprint before = FingerprintOf(result.before);
        const std::optional<BaseCards> base = s.base.cardsFor(before);
        if (base)
            result.baseBefore = base->bytes();
        // A sync tool may set this computer's own version aside as the copy and
        // put the other computer's in the file's place.
        const FileFingerprint copyPrint = FingerprintOf(*copy);
        const bool copyIsOwn = s.base.isOwn(copyPrint);
        Merged bytes = MergeCardFiles(base ? &*base : nullptr, result.before, *copy);
        FingerprintBuilder after;
        after.add(bytes.bytes);
        // The other computer's version is the last both had: merging the same
        // copy again then changes nothing.
        if (s.base.kept())
            s.base.willMerge(before, base, copyIsOwn ? std::optional(copyPrint) : std::nullopt,
                             after.result(),
                             BaseCards::ofCardFile(copyIsOwn ? result.before : *copy));
        if (bytes.bytes != result.before) {
            ReplaceWithBytes(target, bytes.bytes);
            s.endMark = -1;
        }
        s.base.wrote(target, after);
        result.after = std::move(bytes.bytes);
        result.added = bytes.counts.added;
        result.changed = bytes.counts.changed;
        result.removed = bytes.counts.removed;
    }
    result.keptPath = KeepMergedCopy(copyPath, *copy, keptFolder);
    merged = std::move(result);
    return CopyVerdict::Merged;
}

void CardStore::State::mergeReminders(const std::string& copy, MergedCopy& result)
{
    result.into = MergedCopy::Into::Reminders;
    const auto [target, had] = ReminderFileOf(fileName);
    result.before = had.value_or(std::string());
    result.baseBefore = reminderBase.bytes();
    const bool copyIsOwn = reminderBase.isOwn(copy);
    Merged bytes = MergeReminderFiles(result.baseBefore, result.before, copy);
    if (!had || bytes.bytes != result.before) {
        writeReminders(target, bytes.bytes);
    }
    // Only once the merged file is on disk.
    reminderBase.take(copyIsOwn ? result.before : copy);
    result.after = std::move(bytes.bytes);
    result.reminders = bytes.counts.added + bytes.counts.changed + bytes.counts.removed;
}

void CardStore::State::writeReminders(const std::string& target, const std::string& bytes)
{
    // Noted first, so a cut right after the write still knows the file for
    // this program's own.
    reminderBase.writingOwn(bytes);
    struct stat status = {};
    WriteBytes(target, bytes, posix::Stat(target, status) ? status.st_mode & 07777 : mode_t(0600));
}

void CardStore::State::takeBackReminders(const MergedCopy& merged)
{
    const auto [target, had] = ReminderFileOf(fileName);
    const std::string now = had.value_or(std::string());
    const std::string back = now == merged.after
                                 ? merged.before
                                 : MergeReminderFiles(merged.after, now, merged.before).bytes;
    // The base first: the copy stays in merged/ until the next step, so a
    // cut between the two must leave the base the file is then merged
    // against. With the file as merged it is the old base still, which the
    // merged file grew from as well; with the file taken back and the copy's
    // base, the copy's changes would look as though this computer removed them.
    reminderBase.restore(merged.baseBefore);
    if (back != now)
        writeReminders(target, back);
}

void CardStore::TakeBackMerge(const MergedCopy& merged)
{
    State& s = *state_;
    s.takeLock(Purpose::Writing);
    if (merged.into == MergedCopy::Into::Reminders) {
        s.takeBackReminders(merged);
    } else {
        const std::string target = posix::Resolve(s.fileName);
        const std::string now = WholeFileBytes(target);
        // Changed since: the merge's own changes come out, with the merged file
        // as the base they are told against.
        const std::string back = now == merged.after
                                     ? merged.before
                                     : MergeCardFiles(merged.after, now, merged.before).bytes;
        FingerprintBuilder print;
        print.add(back);
        const FileFingerprint nowPrint = FingerprintOf(now);
        s.base.willMerge(nowPrint, s.base.cardsFor(nowPrint), std::nullopt, print.result(),
                         merged.baseBefore ? BaseCards::parse(*merged.baseBefore) : std::nullopt);
        if (back != now) {
            ReplaceWithBytes(target, back);
            s.endMark = -1;
        }
        s.base.wrote(target, print);
    }
    PutCopyBack(merged.keptPath, merged.copyPath);
}
