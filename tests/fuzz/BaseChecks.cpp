#include "tests/fuzz/BaseChecks.h"

#include "platform/io/TextFile.h"
#include "store/merge/BaseCards.h"
#include "store/merge/BaseCardsStream.h"
#include "store/merge/MergeBase.h"
#include "store/merge/ReminderBase.h"
#include "tests/platform/io/MemoryFileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace
{

const std::string Folder = "/state";
const std::string CardFile = Folder + "/cards.txt";
const std::string ListFile = Folder + "/cards.base";
const std::string RemindersBase = Folder + "/reminders.base";

void Require(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

// bytes with one byte changed, the end cut off, or a byte put in, as damage
// tells; the same bytes when it tells nothing.
std::string Damaged(std::string bytes, std::string_view damage)
{
    if (damage.size() < 3 || bytes.empty())
        return bytes;
    const std::size_t at =
        (static_cast<unsigned char>(damage[1]) | static_cast<unsigned char>(damage[2]) << 8) %
        bytes.size();
    const char with = damage.size() > 3 ? damage[3] : '\0';
    switch (static_cast<unsigned char>(damage[0]) % 3) {
    case 0:
        bytes[at] = with;
        break;
    case 1:
        bytes.resize(at);
        break;
    default:
        bytes.insert(at, 1, with);
    }
    return bytes;
}

std::optional<BaseCards> BaseOf(std::string_view file)
{
    MergeBase base(ListFile);
    return base.cardsFor(FingerprintOf(file));
}

} // namespace

void CheckBases(std::string_view file, std::string_view damage, std::string_view untrusted)
{
    // A base's cards as bytes: a checksum ends them, so only whole ones parse.
    if (const std::optional<BaseCards> parsed = BaseCards::parse(std::string(untrusted)))
        Require(parsed->bytes() == untrusted, "only whole cards of a base are taken");

    MemoryFileSystem fs;
    FileTree tree;
    tree.putFile(CardFile, std::string(file));
    fs.reset(tree);
    fs.setRecording(false);
    const std::string wholeCards = BaseCards::ofCardFile(file).bytes();
    {
        // The cards hashed as the file is listed, in the reader's pieces,
        // are those of the whole file; the base is taken either way.
        TextFile in;
        in.openForReading(CardFile);
        BaseCardsStream stream(file.size());
        while (!in.atEnd())
            stream.add(in.readWholeLines());
        in.close();
        BaseCards streamed = stream.finish();
        Require(streamed.bytes() == wholeCards, "cards hashed as read are the whole file's");
        MergeBase base(ListFile);
        FingerprintBuilder print;
        print.add(file);
        base.read(CardFile, print,
                  damage.empty() ? std::nullopt : std::optional<BaseCards>(std::move(streamed)));
    }
    const std::optional<BaseCards> whole = BaseOf(file);
    Require(whole && whole->bytes() == wholeCards, "a base just taken is read back");
    std::string list;
    Require(fs.tree().fileBytes(ListFile, list), "the base is listed");
    const std::string cardsPath = ListFile + "." + [&] {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(whole->id()));
        return std::string(hex);
    }();
    std::string cards;
    Require(fs.tree().fileBytes(cardsPath, cards), "the base's cards are kept");

    // The list or the cards damaged: refused, or read as they were when the
    // damage changed nothing.
    for (const std::string* path : {&ListFile, &cardsPath}) {
        const FileTree intact = fs.tree();
        std::string bytes;
        fs.tree().fileBytes(*path, bytes);
        const std::string broken = Damaged(bytes, damage);
        fs.tree().putFile(*path, broken);
        const std::optional<BaseCards> read = BaseOf(file);
        if (broken == bytes)
            Require(read && read->bytes() == cards, "an intact base is read");
        else
            Require(!read, "a damaged base is refused");
        MergeBase again(ListFile);
        Require(!again.isOwn(FingerprintOf(file)) || broken == bytes,
                "a damaged list names no version this program's own");
        fs.reset(intact);
    }

    // Bytes of any kind in the list's, the cards' and the reminder base's
    // places: read without harm.
    fs.tree().putFile(ListFile, std::string(untrusted));
    BaseOf(file);
    fs.tree().putFile(cardsPath, std::string(untrusted));
    BaseOf(file);
    fs.tree().putFile(RemindersBase, std::string(untrusted));
    fs.tree().putFile(RemindersBase + ".own", std::string(damage));
    ReminderBase reminders(RemindersBase);
    reminders.isOwn(file);
    reminders.bytes();
    reminders.read(file);
}
