#include "store/merge/MergeBase.h"

#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "store/merge/WholeFile.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <utility>

namespace
{

// Lists of the format before this one: the checksum of every line ends them.
constexpr std::string_view WholeListStart = "tindalor base 2\n";
// Each line ends in its own checksum, so a version is added with one synced
// write after the others, and a cut part way through it leaves the lines
// before it whole.
constexpr std::string_view ListStart = "tindalor base 3\n";
// A few versions: the one the base was taken from, and this program's
// writes since; the earlier lines of a list are not taken.
constexpr std::size_t MostVersions = 4;
constexpr std::size_t ListLimit = 4096;
// Versions are added up to this size, then the list is written anew with
// the latest ones: well within what is read.
constexpr std::size_t AppendLimit = ListLimit / 2;

std::string Hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

} // namespace

MergeBase::MergeBase(std::string path) : path_(std::move(path)) {}

std::string MergeBase::cardsPath(std::uint64_t id) const
{
    return path_ + "." + Hex(id);
}

std::string MergeBase::lineOf(const Version& version)
{
    const std::string fields = std::string(version.own ? "o " : "s ") +
                               std::to_string(version.file.length) + " " + Hex(version.file.hash) +
                               " " + Hex(version.cards);
    return fields + " " + Hex(ByteHash::of(fields)) + "\n";
}

bool MergeBase::parse(std::string_view fields, Version& version)
{
    char kind = 0;
    int used = 0;
    const std::string text(fields);
    if (std::sscanf(text.c_str(), "%c %" SCNu64 " %" SCNx64 " %" SCNx64 "%n", &kind,
                    &version.file.length, &version.file.hash, &version.cards, &used) != 4 ||
        static_cast<std::size_t>(used) != text.size())
        return false;
    version.own = kind == 'o';
    return true;
}

void MergeBase::readWholeList(const std::string& text)
{
    // The last line is the checksum of every line before it.
    const std::size_t sumAt = text.rfind('\n', text.size() - 2);
    if (sumAt == std::string::npos ||
        text.substr(sumAt + 1) !=
            Hex(ByteHash::of(std::string_view(text).substr(0, sumAt + 1))) + "\n")
        return;
    std::size_t at = WholeListStart.size();
    while (at < sumAt + 1 && versions_->size() < MostVersions) {
        const std::size_t end = text.find('\n', at);
        Version version;
        if (!parse(std::string_view(text).substr(at, end - at), version))
            break;
        versions_->push_back(version);
        at = end + 1;
    }
}

void MergeBase::readList(const std::string& text)
{
    std::size_t at = ListStart.size();
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string_view line = std::string_view(text).substr(at, end - at);
        const std::size_t sumAt = line.rfind(' ');
        Version version;
        if (sumAt == std::string_view::npos ||
            line.substr(sumAt + 1) != Hex(ByteHash::of(line.substr(0, sumAt))) ||
            !parse(line.substr(0, sumAt), version))
            break;
        versions_->push_back(version);
    }
    trim(*versions_);
    // A line a cut left part way is never written after: the next version
    // goes into a list written anew.
    if (at == text.size())
        listBytes_ = text.size();
}

std::vector<MergeBase::Version>& MergeBase::versions()
{
    if (versions_)
        return *versions_;
    versions_.emplace();
    struct stat status = {};
    if (!posix::Stat(path_, status))
        return *versions_;
    const std::optional<std::string> text = ReadWholeFile(path_, ListLimit);
    if (!text || text->size() < 2)
        return *versions_;
    if (text->compare(0, ListStart.size(), ListStart) == 0)
        readList(*text);
    else if (text->compare(0, WholeListStart.size(), WholeListStart) == 0)
        readWholeList(*text);
    return *versions_;
}

const MergeBase::Version* MergeBase::versionOf(const FileFingerprint& file)
{
    const std::vector<Version>& listed = versions();
    // The latest first: a merge lists the version it leaves after the one
    // it found.
    for (auto version = listed.rbegin(); version != listed.rend(); ++version)
        if (version->file == file)
            return &*version;
    return nullptr;
}

void MergeBase::keep(std::vector<Version> versions, const BaseCards* cards)
{
    const std::string folder = FolderOf(path_);
    MakeFolderPath(folder);
    if (cards != nullptr) {
        const BaseCards::Runs runs = cards->runs();
        const std::uint64_t id = runs.id;
        // Cards the list on disk names are whole there already: a list is
        // written only once its cards are.
        struct stat status = {};
        const std::vector<Version>& listed = this->versions();
        if (std::none_of(listed.begin(), listed.end(),
                         [&](const Version& v) { return v.cards == id; }) ||
            !posix::Stat(cardsPath(id), status)) {
            WriteToFile(cardsPath(id), {runs.head, runs.pieces, runs.sum},
                        FileWrite::ReplaceSynced);
            SyncFolder(folder);
        }
    }
    trim(versions);
    std::string text(ListStart);
    for (const Version& version : versions)
        text += lineOf(version);
    listBytes_.reset();
    WriteToFile(path_, text, FileWrite::ReplaceSynced);
    SyncFolder(folder);
    listBytes_ = text.size();
    settle(std::move(versions));
}

void MergeBase::append(std::vector<Version> versions, const std::string& line)
{
    const std::size_t bytes = *listBytes_ + line.size();
    listBytes_.reset();
    WriteToFile(path_, line, FileWrite::AppendSynced);
    listBytes_ = bytes;
    trim(versions);
    settle(std::move(versions));
}

void MergeBase::trim(std::vector<Version>& versions)
{
    if (versions.size() > MostVersions)
        versions.erase(versions.begin(), versions.end() - MostVersions);
}

void MergeBase::settle(std::vector<Version> versions)
{
    // Cards no version names any more go once the list that named them is
    // gone from the disk.
    for (const Version& old : this->versions())
        if (old.cards != 0 && std::none_of(versions.begin(), versions.end(),
                                           [&](const Version& v) { return v.cards == old.cards; }))
            posix::RemoveQuietly(cardsPath(old.cards));
    versions_ = std::move(versions);
}

void MergeBase::forget() noexcept
{
    for (const Version& version : versions_.value_or(std::vector<Version>()))
        if (version.cards != 0)
            posix::RemoveQuietly(cardsPath(version.cards));
    versions_ = std::vector<Version>();
    listBytes_.reset();
    current_.reset();
    posix::RemoveQuietly(path_);
}

bool MergeBase::listsLength(std::uint64_t length) noexcept
{
    try {
        const std::vector<Version>& listed = versions();
        return std::any_of(listed.begin(), listed.end(),
                           [&](const Version& version) { return version.file.length == length; });
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void MergeBase::read(const std::string& file, const FingerprintBuilder& print,
                     std::optional<BaseCards> cards) noexcept
{
    if (path_.empty())
        return;
    try {
        current_ = Current{StampOf(file), print};
        FileFingerprint version = print.result();
        if (versionOf(version) != nullptr)
            return;
        if (!cards) {
            // Another program's version of a listed length, not hashed as
            // it was read: read again for its cards, and listed by the bytes
            // read then.
            const std::string bytes = *ReadWholeFile(file, std::numeric_limits<std::size_t>::max());
            cards = BaseCards::ofCardFile(bytes);
            version = FingerprintOf(bytes);
        }
        // Earlier versions stay listed a while, so a copy of this program's
        // own that a sync tool set aside is still known as its own.
        std::vector<Version> listed = versions();
        listed.push_back({version, cards->id(), false});
        keep(std::move(listed), &*cards);
    } catch (const InOutError&) {
        forget();
    } catch (const std::bad_alloc&) {
        forget();
    }
}

std::optional<FingerprintBuilder> MergeBase::current(const std::string& file) const
{
    if (!current_ || current_->stamp != StampOf(file))
        return std::nullopt;
    return current_->print;
}

void MergeBase::willWrite(const FileFingerprint& next) noexcept
{
    if (path_.empty() || !current_)
        return;
    try {
        const FileFingerprint now = current_->print.result();
        const Version* found = versionOf(now);
        std::vector<Version> listed = versions();
        if (listed.empty())
            return;
        // A version not listed came from another program since it was
        // read; its changes are taken as this program's own.
        const std::uint64_t cards = found != nullptr ? found->cards : listed.back().cards;
        listed.push_back({next, cards, true});
        // Added to only as this program left it: another copy of the
        // program, or a cut in one, may have written it since.
        const std::string line = lineOf(listed.back());
        struct stat status = {};
        if (listBytes_ && *listBytes_ + line.size() <= AppendLimit && posix::Stat(path_, status) &&
            static_cast<std::size_t>(status.st_size) == *listBytes_)
            append(std::move(listed), line);
        else
            keep(std::move(listed), nullptr);
    } catch (const InOutError&) {
        forget();
    }
}

void MergeBase::wrote(const std::string& file, const FingerprintBuilder& print) noexcept
{
    if (path_.empty())
        return;
    current_ = Current{StampOf(file), print};
}

std::optional<BaseCards> MergeBase::cardsFor(const FileFingerprint& before)
{
    if (path_.empty())
        return std::nullopt;
    const Version* found = versionOf(before);
    if (found == nullptr && !versions().empty())
        found = &versions().back();
    if (found == nullptr || found->cards == 0)
        return std::nullopt;
    struct stat status = {};
    if (!posix::Stat(cardsPath(found->cards), status))
        return std::nullopt;
    std::optional<std::string> bytes =
        ReadWholeFile(cardsPath(found->cards), std::numeric_limits<std::size_t>::max());
    std::optional<BaseCards> cards = bytes ? BaseCards::parse(std::move(*bytes)) : std::nullopt;
    if (cards && cards->id() != found->cards)
        cards.reset();
    return cards;
}

bool MergeBase::isOwn(const FileFingerprint& copy)
{
    if (path_.empty())
        return false;
    const Version* found = versionOf(copy);
    return found != nullptr && found->own;
}

void MergeBase::willMerge(const FileFingerprint& before, const std::optional<BaseCards>& cards,
                          const std::optional<FileFingerprint>& ownCopy,
                          const FileFingerprint& after,
                          const std::optional<BaseCards>& next) noexcept
{
    if (path_.empty())
        return;
    try {
        // A cut before the merged file is on disk leaves the file as it was,
        // which is merged again at the next start against the same base.
        const std::uint64_t was = cards ? cards->id() : 0;
        const Version* found = versionOf(before);
        std::vector<Version> listed{{before, was, found != nullptr && found->own}};
        if (ownCopy)
            listed.push_back({*ownCopy, was, true});
        listed.push_back({after, next ? next->id() : 0, true});
        keep(std::move(listed), next ? &*next : nullptr);
    } catch (const InOutError&) {
        forget();
    }
}
