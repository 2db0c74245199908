/*
 * Builds the file trees a power cut may leave by giving changes a fate and replaying them.
 * statesAfter asks weakChoices or orderedChoices, by model, for the independent choices a cut
 * makes, picks one variant of each, and has build apply the changes in order to a copy of the
 * start tree. A change that no choice mentions keeps the default fate, Whole, so the choices need
 * to name only what is still unsynced. Trees are told apart by their description, because
 * different picks can end in the same tree.
 */
#include "tests/platform/io/PowerCut.h"

#include <algorithm>
#include <map>

namespace
{

// A truncation counts as metadata, since it changes a length; in the ordered model it is kept or
// lost in line with links, unlinks and renames.
bool IsMetadata(const FileOp& op)
{
    return op.kind != FileOp::Kind::Write && op.kind != FileOp::Kind::Sync;
}

// Whether a sync of node puts change on disk, in the weak model: a file's
// sync its bytes and length, a folder's sync its entries.
bool SyncKeeps(const FileOp& change, std::size_t node)
{
    switch (change.kind) {
    case FileOp::Kind::Write:
    case FileOp::Kind::Truncate:
        return change.node == node;
    case FileOp::Kind::Link:
    case FileOp::Kind::Unlink:
        return change.folder == node;
    case FileOp::Kind::Rename:
        // A sync of either folder keeps the rename on both sides, so it can't be left half done.
        return change.folder == node || change.toFolder == node;
    case FileOp::Kind::Sync:
        return true;
    }
    return false;
}

// Prefixes of a write worth trying: a byte, half, all but its line end, and
// the ends of its first and last whole blocks.
std::vector<std::size_t> PrefixesOf(const FileOp& write, off_t blockSize)
{
    // For a write of 5000 bytes at offset 4000 with 4096-byte blocks, the first block ends after
    // 96 bytes and the last whole one after 8192 - 4000 = 4192. On short writes, or ones inside a
    // single block, the subtractions may wrap around to huge unsigned values, which the filter
    // below drops.
    const std::size_t length = write.bytes.size();
    std::vector<std::size_t> prefixes = {1, length / 2, length - 2, length - 1};
    const auto firstBlockEnd = static_cast<std::size_t>(blockSize - write.offset % blockSize);
    const std::size_t end = static_cast<std::size_t>(write.offset) + length;
    const std::size_t lastBlockEnd =
        end - end % static_cast<std::size_t>(blockSize) - static_cast<std::size_t>(write.offset);
    prefixes.push_back(firstBlockEnd);
    prefixes.push_back(lastBlockEnd);
    std::sort(prefixes.begin(), prefixes.end());
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    // Zero and the full length are left out because the caller adds losing the write and keeping
    // it whole as variants of their own.
    prefixes.erase(std::remove_if(prefixes.begin(), prefixes.end(),
                                  [&](std::size_t p) { return p == 0 || p >= length; }),
                   prefixes.end());
    return prefixes;
}

// Multiplies variant counts, stopping at limit.
std::size_t CombinationsUpTo(const std::vector<std::size_t>& counts, std::size_t limit)
{
    std::size_t product = 1;
    for (const std::size_t count : counts) {
        // Dividing instead of multiplying keeps the product from overflowing. With counts 3 and 4
        // and limit 10, 3 > 10 / 4 gives 11, meaning too many. A count must not be zero, which
        // holds as both models give a choice at least two variants.
        if (product > limit / count)
            return limit + 1;
        product *= count;
    }
    return product;
}

} // namespace

PowerCut::PowerCut(FileTree start, std::vector<FileOp> changes, PowerCutModel model)
    : start_(std::move(start)), changes_(std::move(changes)), model_(model)
{
}

bool PowerCut::syncedBefore(std::size_t change, std::size_t issued) const
{
    // Only syncs among the issued changes count; one that comes after the cut has kept nothing
    // yet.
    for (std::size_t later = change + 1; later < issued; ++later)
        if (changes_[later].kind == FileOp::Kind::Sync &&
            SyncKeeps(changes_[change], changes_[later].node))
            return true;
    return false;
}

std::vector<PowerCut::Choice> PowerCut::weakChoices(std::size_t issued) const
{
    std::vector<Choice> choices;
    for (std::size_t i = 0; i < issued; ++i) {
        const FileOp& op = changes_[i];
        if (op.kind == FileOp::Kind::Sync || syncedBefore(i, issued))
            continue;
        Choice choice;
        // Lost goes first and Whole last, because statesAfter takes index 0 as keeping nothing and
        // the last index as keeping everything.
        choice.variants.push_back({{i, {Fate::Kind::Lost, 0}}});
        if (op.kind == FileOp::Kind::Write) {
            for (const std::size_t prefix : PrefixesOf(op, BlockSize))
                choice.variants.push_back({{i, {Fate::Kind::Prefix, prefix}}});
            choice.variants.push_back({{i, {Fate::Kind::Zeros, 0}}});
        }
        choice.variants.push_back({{i, {Fate::Kind::Whole, 0}}});
        choices.push_back(std::move(choice));
    }
    return choices;
}

std::vector<PowerCut::Choice> PowerCut::orderedChoices(std::size_t issued) const
{
    std::vector<Choice> choices;
    // How much of the metadata persisted: all of it up to the last sync,
    // then any number more, in order.
    std::vector<std::size_t> metadata;
    // Counts the entries of metadata that a sync has committed. The sync of any node moves it up
    // to all the metadata seen so far.
    std::size_t committed = 0;
    for (std::size_t i = 0; i < issued; ++i) {
        if (changes_[i].kind == FileOp::Kind::Sync)
            committed = metadata.size();
        else if (IsMetadata(changes_[i]))
            metadata.push_back(i);
    }
    Choice persisted;
    // With three metadata changes and one committed, kept runs from 1 to 3: both others lost, the
    // first of them whole, or both whole. The committed one is not named, so it stays whole.
    for (std::size_t kept = committed; kept <= metadata.size(); ++kept) {
        std::vector<std::pair<std::size_t, Fate>> fates;
        for (std::size_t k = committed; k < metadata.size(); ++k)
            fates.push_back({metadata[k], {k < kept ? Fate::Kind::Whole : Fate::Kind::Lost, 0}});
        persisted.variants.push_back(std::move(fates));
    }
    // A single variant means that all metadata is committed and there is nothing to choose.
    if (persisted.variants.size() > 1)
        choices.push_back(std::move(persisted));

    // Each file's unsynced writes keep a prefix: some whole writes, then
    // whole blocks of the next one.
    std::map<std::size_t, std::vector<std::size_t>> unsynced;
    for (std::size_t i = 0; i < issued; ++i)
        if (changes_[i].kind == FileOp::Kind::Write && !syncedBefore(i, issued))
            unsynced[changes_[i].node].push_back(i);
    // Files are separate choices, so one may keep all its writes while another keeps none.
    for (const auto& [node, writes] : unsynced) {
        Choice kept;
        for (std::size_t whole = 0; whole <= writes.size(); ++whole) {
            std::vector<std::pair<std::size_t, Fate>> fates;
            for (std::size_t w = 0; w < writes.size(); ++w)
                fates.push_back({writes[w], {w < whole ? Fate::Kind::Whole : Fate::Kind::Lost, 0}});
            // Stored as a copy, since the loop below goes on to change the fate of the next write
            // in fates while the writes after it stay lost.
            kept.variants.push_back(fates);
            if (whole == writes.size())
                break;
            const FileOp& next = changes_[writes[whole]];
            const auto length = static_cast<off_t>(next.bytes.size());
            // The first cut is at the end of the block the write starts in, then one follows per
            // block. A write of 5000 bytes at offset 4000 is cut at 96 and 4192; one that stays
            // inside a block has no cut.
            for (off_t cut = BlockSize - next.offset % BlockSize; cut < length; cut += BlockSize) {
                fates[whole].second = {Fate::Kind::Prefix, static_cast<std::size_t>(cut)};
                kept.variants.push_back(fates);
            }
        }
        choices.push_back(std::move(kept));
    }
    return choices;
}

FileTree PowerCut::build(std::size_t issued, const std::vector<Fate>& fates) const
{
    FileTree tree = start_;
    // In the ordered model no write outlives a metadata change before it.
    bool metadataLost = false;
    for (std::size_t i = 0; i < issued; ++i) {
        const FileOp& op = changes_[i];
        Fate fate = fates[i];
        if (model_ == PowerCutModel::Ordered) {
            if (IsMetadata(op) && fate.kind == Fate::Kind::Lost)
                metadataLost = true;
            // Overrules the fate picked for the write, whichever file it belongs to. Writes made
            // before the lost metadata change keep theirs.
            if (op.kind == FileOp::Kind::Write && metadataLost)
                fate.kind = Fate::Kind::Lost;
        }
        switch (fate.kind) {
        case Fate::Kind::Lost:
            break;
        case Fate::Kind::Whole:
            tree.apply(op);
            break;
        case Fate::Kind::Prefix: {
            FileOp part = op;
            // This only shrinks the bytes, as both models give prefixes shorter than the write.
            part.bytes.resize(fate.prefix);
            tree.apply(part);
            break;
        }
        case Fate::Kind::Zeros: {
            FileOp zeros = op;
            zeros.bytes.assign(op.bytes.size(), '\0');
            tree.apply(zeros);
            break;
        }
        }
    }
    return tree;
}

std::vector<FileTree> PowerCut::statesAfter(std::size_t issued, std::size_t most,
                                            std::set<std::string>& seen, std::mt19937& random) const
{
    const std::vector<Choice> choices =
        model_ == PowerCutModel::Ordered ? orderedChoices(issued) : weakChoices(issued);
    std::vector<std::size_t> counts;
    for (const Choice& choice : choices)
        counts.push_back(choice.variants.size());

    std::vector<FileTree> states;
    // Builds the tree for one variant per choice and keeps it if its description is new to seen.
    // Returns false once most states are gathered, which tells the callers below to stop.
    const auto tryPicks = [&](const std::vector<std::size_t>& picks) {
        std::vector<Fate> fates(issued);
        for (std::size_t c = 0; c < choices.size(); ++c)
            for (const auto& [change, fate] : choices[c].variants[picks[c]])
                fates[change] = fate;
        FileTree tree = build(issued, fates);
        if (seen.insert(tree.describe()).second)
            states.push_back(std::move(tree));
        return states.size() < most;
    };

    std::vector<std::size_t> picks(choices.size(), 0);
    if (CombinationsUpTo(counts, most) <= most) {
        // Few enough to try every one, as an odometer.
        for (;;) {
            if (!tryPicks(picks))
                return states;
            std::size_t c = 0;
            // Counts up with the first choice turning fastest: counts 2 and 3 give (0,0), (1,0),
            // (0,1), (1,1), (0,2), (1,2). When the last choice wraps too, c reaches the end and
            // all have been tried; with no choices that is after the one try.
            while (c < picks.size() && ++picks[c] == counts[c])
                picks[c++] = 0;
            if (c == picks.size())
                return states;
        }
    }

    // Keeping nothing and keeping everything, then each choice made apart
    // from either, then at random.
    std::vector<std::size_t> nothing(choices.size(), 0);
    std::vector<std::size_t> everything;
    for (const std::size_t count : counts)
        everything.push_back(count - 1);
    for (const auto* base : {&nothing, &everything}) {
        if (!tryPicks(*base))
            return states;
        for (std::size_t c = 0; c < choices.size(); ++c)
            for (std::size_t v = 0; v < counts[c]; ++v) {
                // Starting again from the base means that only choice c differs from it. Where v
                // is the base's own variant the tree comes up again, and seen filters it out.
                picks = *base;
                picks[c] = v;
                if (!tryPicks(picks))
                    return states;
            }
    }
    // Random picks may keep hitting trees already seen, so the tries are bounded and fewer than
    // most states may come back.
    const std::size_t attempts = most * 20;
    for (std::size_t attempt = 0; attempt < attempts; ++attempt) {
        for (std::size_t c = 0; c < choices.size(); ++c)
            picks[c] = std::uniform_int_distribution<std::size_t>(0, counts[c] - 1)(random);
        if (!tryPicks(picks))
            return states;
    }
    return states;
}
