#pragma once

#include <string>
#include <vector>

// Reads each line as a line of the reminder file, and checks what the parser
// makes of it: a line it takes is one it would write the same way, a header
// it takes is a card's, a repeating line never reads as one told once, and
// the repeat rule's next times come after one another. Broken invariants go
// to require, which does not return when holds is false.
void CheckReminderLines(const std::vector<std::string>& lines,
                        void (*require)(bool holds, const char* what));
