#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

// A crash record kept beside the card file while a card is appended: the file's
// length before the card and with it, and the XXH3 hash of the card's bytes.
// A long card takes several writes, a process ended between them leaves
// half of it behind, and a power cut may keep any part of what was not yet
// synced, or zeros in its place; the next start finds the record and cuts the
// file back to where the card began unless the whole card is there.
class UnfinishedAdd final
{
public:
    explicit UnfinishedAdd(const std::string& cardFile);

    // Before the card's first byte is written: the record is on disk once
    // this returns, so an append that started always has its record.
    void begin(off_t lengthBefore, off_t lengthAfter, std::uint64_t checksum);
    // Once the card is on disk: the record goes, and that is on disk too, so
    // no record outlives its card to meet a file a later routine rewrote.
    void end();
    // After a failure part way: the file is cut back to its length before
    // the card and put on disk, then the record goes.
    void cutBack(off_t lengthBefore);
    // At the start, holding the lock: a card file that stops short of the
    // card's end, or whose card bytes do not match, is cut back, and the
    // record goes.
    void repairLeftover();

private:
    // Opens the card file, hands change its descriptor and length, and puts
    // the file on disk.
    void syncCardFileAfter(const std::function<void(int fd, off_t size)>& change);

    std::string cardFile_;
    std::string recordFile_;
};
