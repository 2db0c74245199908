#pragma once

#include <string_view>

// The merge bases read back from files the fuzzer's bytes damaged or made
// whole, on a file system in memory: the card base's list (cards.base), a
// base's cards (cards.base.<hex>), reminders.base and its own hashes. A base
// is never trusted: one that is not whole is refused, as though there were
// none, and no bytes crash the reading. file is a card file the base is
// taken from, damage says what to break and how, and untrusted is put in a
// base file's place whole.
void CheckBases(std::string_view file, std::string_view damage, std::string_view untrusted);
