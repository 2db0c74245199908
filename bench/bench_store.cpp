// Times the card routines on card files of growing size against the plain
// file work they cannot beat, measured in the same run, and the heap a
// deletion needs. Prints figures and the ratios aimed at; judges nothing.
//
//   bench_store [folder [card count...]]
//
// The folder defaults to a fresh one under $TMPDIR or /tmp, the counts to
// 1000 10000 100000 1000000.

#include "bench/BenchCards.h"
#include "bench/BenchTimes.h"
#include "platform/io/PackedTexts.h"
#include "platform/io/TextFile.h"
#include "store/CardStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Heap in use and its high-water mark, kept by the global operator new.
std::size_t heapInUse = 0;
std::size_t heapPeak = 0;

constexpr int Repeats = 9;

// Medians of runs taken in turn, so a busy moment of the machine falls on
// both sides of a ratio alike.
std::vector<double> InTurn(const std::vector<std::function<void()>>& runs)
{
    std::vector<double> medians;
    for (const auto& t : SortedTimesInTurn(runs, Repeats))
        medians.push_back(Median(t));
    return medians;
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::perror(what);
        std::exit(1);
    }
}

// Floor of deleting: the whole file read, written under another name, synced,
// renamed over a file and the folder synced, as a deletion must do at least.
void RewriteLikeADelete(const std::string& path, const std::string& folder)
{
    const int in = ::open(path.c_str(), O_RDONLY);
    Check(in >= 0, "open");
    const std::string temp = folder + "/floor.new";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Check(out >= 0, "open");
    // Through one 64 KiB buffer, as the store reads and writes, each
    // stretch handed to the disk as the store hands it, so the sync waits
    // for the last one only.
    std::vector<char> buffer(64 * 1024);
    off_t written = 0;
    off_t writtenBack = 0;
    for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) != 0;) {
        Check(got > 0, "read");
        Check(::write(out, buffer.data(), static_cast<std::size_t>(got)) == got, "write");
        written += got;
        if (written - writtenBack >= TextFile::WritebackStep) {
            ::sync_file_range(out, writtenBack, written - writtenBack, SYNC_FILE_RANGE_WRITE);
            writtenBack = written;
        }
    }
    ::sync_file_range(out, writtenBack, written - writtenBack, SYNC_FILE_RANGE_WRITE);
    Check(::close(in) == 0, "close");
    Check(::fsync(out) == 0, "fsync");
    Check(::close(out) == 0, "close");
    Check(::rename(temp.c_str(), (folder + "/floor.txt").c_str()) == 0, "rename");
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    Check(directory >= 0 && ::fsync(directory) == 0 && ::close(directory) == 0, "folder sync");
}

// One card file of the given size, with a store on it.
struct Subject {
    explicit Subject(const std::string& root, std::size_t cards)
        : cards(cards), data(root + "/" + std::to_string(cards)), program(data + "/olm/tindalor"),
          size(BenchCardFile(cards).size())
    {
        WriteBenchCardFile(data, cards);
        // As the program runs it: keeping the merge base beside every write.
        store = std::make_unique<CardStore>(data, data + "/state/cards.base");
    }

    std::size_t cards;
    std::string data;
    std::string program;
    std::size_t size;
    std::unique_ptr<CardStore> store;
};

void MeasureRoutines(Subject& s)
{
    CardStore& store = *s.store;
    std::size_t listed = 0;
    std::size_t lineEnds = 0;
    const std::string last = BenchHeader(s.cards - 1);
    std::size_t bodyLines = 0;
    const auto reading = InTurn({
        [&] { lineEnds = CountLineEnds(store.fileName()); },
        [&] {
            PackedTexts headers;
            store.OpenCardFile(headers);
            listed = headers.size();
        },
        [&] {
            bodyLines = 0;
            store.ReadCardBody(
                last, [] {}, [&](const std::string&) { ++bodyLines; });
        },
    });
    Check(listed == s.cards && bodyLines == BodyLines, "listing and reading");

    std::size_t victim = s.cards / 2;
    std::size_t deletePeak = 0;
    // Above the deleted ones, so its place in the list stays; two bodies in
    // turn, so every save writes.
    const std::size_t saved = s.cards / 4;
    std::size_t saves = 0;
    const auto rewriting = InTurn({
        [&] { RewriteLikeADelete(store.fileName(), s.program); },
        [&] {
            const std::size_t before = heapInUse;
            heapPeak = heapInUse;
            // As the window deletes: what was removed is kept for an undo.
            RemovedCards removed;
            Check(store.DeleteCard(BenchHeader(victim++), &removed).size() == 1, "deleting");
            deletePeak = std::max(deletePeak, heapPeak - before);
        },
        [&] {
            const std::vector<std::string> body(BodyLines, ++saves % 2 != 0 ? "Saved" : "Again");
            Check(store.SaveCard(saved, BenchHeader(saved), body), "saving");
        },
    });

    std::printf("%7zu cards, %6.2f MiB, %zu line ends\n", s.cards,
                static_cast<double>(s.size) / (1024.0 * 1024.0), lineEnds);
    std::printf("  read floor   %9.3f ms   OpenCardFile %9.3f ms  ratio %.2f (target within 1.2)\n",
                reading[0], reading[1], reading[1] / reading[0]);
    std::printf(
        "                              ReadCardBody %9.3f ms  ratio %.2f (last card; target "
        "within 1.2)\n",
        reading[2], reading[2] / reading[0]);
    std::printf("  delete floor %9.3f ms   DeleteCard   %9.3f ms  ratio %.2f (middle card; target "
                "within 1.2)\n",
                rewriting[0], rewriting[1], rewriting[1] / rewriting[0]);
    std::printf("                              SaveCard     %9.3f ms  ratio %.2f (a quarter in; "
                "target within 1.2)\n",
                rewriting[2], rewriting[2] / rewriting[0]);
    std::printf("  heap peak of a delete: %zu bytes\n", deletePeak);
}

} // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    heapInUse += malloc_usable_size(p);
    heapPeak = std::max(heapPeak, heapInUse);
    return p;
}

// Out of line, so the compiler does not pair an inlined free() with the
// operator new above and warn of a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    heapInUse -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

int main(int argc, char** argv)
{
    std::string root;
    if (argc > 1) {
        root = argv[1];
        std::filesystem::create_directories(root);
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/bench_store.XXXXXX";
        Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        root = pattern;
    }
    std::printf("Card store on %s; median of %d runs each\n", root.c_str(), Repeats);

    std::vector<std::size_t> counts;
    for (int arg = 2; arg < argc; ++arg)
        counts.push_back(std::strtoul(argv[arg], nullptr, 10));
    if (counts.empty())
        counts = {1000, 10000, 100000, 1000000};
    std::vector<std::unique_ptr<Subject>> subjects;
    for (const std::size_t cards : counts) {
        subjects.push_back(std::make_unique<Subject>(root, cards));
        PackedTexts headers;
        subjects.back()->store->OpenCardFile(headers);
        MeasureRoutines(*subjects.back());
    }

    const std::vector<std::string> note(BodyLines, "A new note line of ordinary length");
    const auto adding = InTurn({
        [&] { subjects.front()->store->AddCard("added", "2024/05/15", note); },
        [&] { subjects.back()->store->AddCard("added", "2024/05/15", note); },
    });
    std::printf("AddCard %9.3f ms on %zu cards, %9.3f ms on %zu cards: ratio %.2f\n", adding[0],
                subjects.front()->cards, adding[1], subjects.back()->cards, adding[1] / adding[0]);

    if (argc <= 1)
        std::filesystem::remove_all(root);
    return 0;
}
