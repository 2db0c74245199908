/*
 * Generates card files whose text depends only on the card count, writes them to disk and scans
 * them back as a timing baseline. The header text comes from one function, so a benchmark can name
 * a card and match what the file holds.
 */
#include "bench/BenchCards.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

std::string BenchHeader(std::size_t card)
{
    // Wide enough for any count: a 20-digit number makes 37 characters plus the terminator. Past
    // 999999 the padding no longer applies and headers grow by a digit.
    char header[64];
    std::snprintf(header, sizeof header, "[card%06zu] 2024/05/14", card);
    return header;
}

std::string BenchCardFile(std::size_t cards)
{
    std::string bytes = " \r\n";
    for (std::size_t card = 0; card < cards; ++card) {
        bytes += BenchHeader(card) + "\r\n";
        for (int line = 1; line <= BodyLines; ++line)
            bytes += "Note line " + std::to_string(line) + "\r\n";
    }
    return bytes;
}

std::string WriteBenchCardFile(const std::string& dataFolder, std::size_t cards)
{
    namespace fs = std::filesystem;
    const fs::path data(dataFolder);
    const fs::path program = data / "olm" / "tindalor";
    fs::create_directories(program);
    // Set explicitly because create_directories obeys the umask and leaves existing folders' modes
    // alone.
    for (const fs::path& folder : {data, data / "olm", program})
        fs::permissions(folder, fs::perms::owner_all);
    const std::string path = (program / "cards.txt").string();
    const std::string bytes = BenchCardFile(cards);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::close(fd) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return path;
}

std::size_t CountLineEnds(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::vector<char> buffer(64 * 1024);
    std::size_t count = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        const char* at = buffer.data();
        const char* end = at + got;
        // The search resumes just past each hit; at the buffer's end the length is zero and memchr
        // returns null. Two cards give 1 + 2 * 6 = 13.
        while ((at = static_cast<const char*>(std::memchr(at, '\r', end - at))) != nullptr) {
            ++count;
            ++at;
        }
    }
    ::close(fd);
    return count;
}
