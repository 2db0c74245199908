#include "window/CardBook.h"

#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "platform/watch/FileWatcher.h"
#include "store/CardStore.h"
#include "window/CardListModel.h"
#include "window/DeletedCardKeeper.h"

namespace
{

std::string ProgramStateFolder(const std::string& stateFolder)
{
    return JoinPath(JoinPath(stateFolder, "olm"), "tindalor");
}

std::string MergeBaseFile(const std::string& stateFolder)
{
    return stateFolder.empty() ? std::string()
                               : JoinPath(ProgramStateFolder(stateFolder), "cards.base");
}

} // namespace

CardBook::CardBook(const std::string& dataFolder, const std::string& stateFolder, QObject* parent)
    : QObject(parent), store_(std::make_unique<CardStore>(dataFolder, MergeBaseFile(stateFolder))),
      cards_(new CardListModel(this)), watcher_(new FileWatcher(store_->fileName(), this)),
      keptFolder_(stateFolder.empty() ? std::string()
                                      : JoinPath(ProgramStateFolder(stateFolder), "merged"))
{
    connect(watcher_, &FileWatcher::changedElsewhere, this, &CardBook::changedElsewhere);
    connect(watcher_, &FileWatcher::folderChanged, this, &CardBook::mergeConflictCopies);
}

CardBook::~CardBook() = default;

const std::string& CardBook::fileName() const
{
    return store_->fileName();
}

const std::string& CardBook::reminderBaseFile() const
{
    return store_->reminderBaseFile();
}

template <class Routine> auto CardBook::change(Routine routine)
{
    // Reported on the way out, whether the routine ended well or not.
    struct OwnChange {
        FileWatcher* watcher;
        ~OwnChange() { watcher->ownChange(); }
    } own{watcher_};
    remakeIfGone();
    return routine();
}

// A card file another program took away is made anew, as at start-up, and
// the list shows what it holds from then on.
void CardBook::remakeIfGone()
{
    if (store_->CardFileGone())
        readAgain();
}

void CardBook::open()
{
    mergeConflictCopies();
    opened_ = true;
    cards_->appendAll([this](PackedTexts& headers) { store_->OpenCardFile(headers); });
}

std::string CardBook::addUnlisted(const std::string& dataFolder, const std::string& stateFolder,
                                  const std::string& id, const std::string& dateStamp,
                                  const std::vector<std::string>& bodyLines)
{
    CardStore store(dataFolder, MergeBaseFile(stateFolder));
    // Read first, as at start-up: a cut add is cut away and the end of the
    // cards found before anything is appended.
    PackedTexts headers;
    store.OpenCardFile(headers);
    return store.AddCard(id, dateStamp, bodyLines);
}

void CardBook::readAgain()
{
    cards_->replaceAll([this](PackedTexts& headers) { store_->OpenCardFile(headers); });
    watcher_->ownChange();
    emit relisted();
}

int CardBook::add(const std::string& id, const std::string& dateStamp,
                  const std::vector<std::string>& bodyLines)
{
    return change([&] {
        cards_->append(store_->AddCard(id, dateStamp, bodyLines));
        return cards_->rowCount() - 1;
    });
}

void CardBook::readBody(int row, const std::function<void()>& onStart,
                        const std::function<void(const std::string& line)>& onLine)
{
    // Taken first: a file made anew lists other cards at other rows.
    const std::string header(cards_->header(row));
    // Read, not changed; but a vanished file is made anew all the same.
    change([&] { store_->ReadCardBody(header, onStart, onLine); });
}

std::vector<std::string> CardBook::bodyOf(const std::string& header) const
{
    std::vector<std::string> lines;
    // Only a card the list holds has a body to give.
    if (cards_->rowOf(header) < 0)
        return lines;
    store_->ReadCardBody(
        header, [] {}, [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

std::size_t CardBook::remove(int row)
{
    const std::string header(cards_->header(row));
    return change([&] {
        RemovedCards removed;
        const std::vector<std::size_t> positions = store_->DeleteCard(header, &removed);
        cards_->removeRowsAt(positions);
        if (!removed.cards.empty()) {
            changes_.emplace_back(Deleted{std::move(removed), {}});
            if (keeper_ != nullptr)
                std::get<Deleted>(changes_.back()).giveBack = keeper_->cardsDeleted(header);
        }
        return positions.size();
    });
}

bool CardBook::save(int row, const std::vector<std::string>& bodyLines)
{
    const std::string header(cards_->header(row));
    return change([&] {
        ReplacedBody replaced;
        if (!store_->SaveCard(std::size_t(row), header, bodyLines, &replaced))
            return false;
        changes_.emplace_back(std::move(replaced));
        return true;
    });
}

CardBook::Change CardBook::nextTakeBack() const
{
    if (changes_.empty())
        return Change::Nothing;
    if (std::holds_alternative<Merges>(changes_.back()))
        return Change::Merge;
    return std::holds_alternative<Deleted>(changes_.back()) ? Change::Delete : Change::Save;
}

void CardBook::mergeConflictCopies()
{
    if (keptFolder_.empty() || store_->CardFileGone())
        return;
    std::vector<std::string> copies;
    try {
        copies = store_->ConflictCopies();
    } catch (const InOutError&) {
        // The folder cannot be listed now; the next change in it tries again.
        return;
    }
    Merges merges;
    for (const std::string& copy : copies) {
        if (leftCopies_.count(copy) != 0)
            continue;
        MergedCopy merge;
        try {
            const CopyVerdict verdict =
                change([&] { return store_->MergeConflictCopy(copy, keptFolder_, merge); });
            if (verdict == CopyVerdict::NotACardFile) {
                leftCopies_.insert(copy);
                emit copyLeft(copy, 0);
                continue;
            }
        } catch (const InOutError& error) {
            leftCopies_.insert(copy);
            emit copyLeft(copy, error.code());
            continue;
        }
        merges.push_back(std::move(merge));
    }
    if (merges.empty())
        return;
    MergedCopy total;
    for (const MergedCopy& merge : merges) {
        total.added += merge.added;
        total.changed += merge.changed;
        total.removed += merge.removed;
        total.reminders += merge.reminders;
    }
    changes_.emplace_back(std::move(merges));
    emit merged(total.added, total.changed, total.removed, total.reminders);
    if (opened_)
        readAgain();
}

int CardBook::takeBack()
{
    if (changes_.empty())
        return -1;
    return change([&] {
        if (const auto* deleted = std::get_if<Deleted>(&changes_.back()))
            return takeBackDelete(deleted->cards, deleted->giveBack);
        if (auto* merges = std::get_if<Merges>(&changes_.back()))
            return takeBackMerge(*merges);
        return takeBackSave(std::get<ReplacedBody>(changes_.back()));
    });
}

// A failure before the new file took the old one's place throws, and the
// change stays to be taken back later; one after it is reported once the change
// is dropped, since taking it back again would put the cards back twice.
int CardBook::takeBackDelete(const RemovedCards& deleted, const std::function<void()>& giveBack)
{
    const TakenBackCards restored = store_->TakeBackDelete(deleted);
    for (std::size_t card = 0; card < restored.places.size(); ++card)
        cards_->insertAt(restored.places[card], deleted.cards[card].lines.front());
    // Kept past the entry it lives in.
    const std::function<void()> giveBackNow = giveBack;
    changes_.pop_back();
    if (giveBackNow)
        giveBackNow();
    if (restored.unsyncedError != 0)
        throw InOutError(restored.unsyncedError);
    return restored.places.empty() ? -1 : int(restored.places.front());
}

int CardBook::takeBackSave(const ReplacedBody& saved)
{
    const int unsyncedError = store_->TakeBackSave(saved);
    // The card is looked for by its header when the list has moved on.
    const int row = saved.position < std::size_t(cards_->rowCount()) ? int(saved.position) : -1;
    changes_.pop_back();
    if (unsyncedError != 0)
        throw InOutError(unsyncedError);
    return row;
}

// The last merged first, each dropped once taken back, so a failure leaves
// only what is still merged to take back later. A copy put back stays where
// it is for the rest of the run, or the next look at the folder would merge
// it again.
int CardBook::takeBackMerge(std::vector<MergedCopy>& merges)
{
    while (!merges.empty()) {
        store_->TakeBackMerge(merges.back());
        leftCopies_.insert(merges.back().copyPath);
        merges.pop_back();
    }
    changes_.pop_back();
    readAgain();
    return -1;
}

PackedTexts CardBook::everyCardBody()
{
    return store_->ReadEveryCardBody();
}
