#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TextFile;

// The steps of adding a card, in the order they run.

// The body lines a card keeps: those before the first empty one.
using BodyRange =
    std::pair<std::vector<std::string>::const_iterator, std::vector<std::string>::const_iterator>;
BodyRange BodyUpToFirstEmptyLine(const std::vector<std::string>& lines);

// Refuses, before anything is written, text that would break the file for
// every later reader: throws InOutError::RefusedText.
void RefuseBreakingText(const std::string& header, const BodyRange& body);

// The lines an add writes: the header and the body, after an empty line
// that ends a last line left without its end.
std::vector<std::string_view> PlannedLines(bool fileEndsMidLine, const std::string& header,
                                           const BodyRange& body);

// Writes lines at the end of the file just opened for appending; no half
// card stays when it fails.
void AppendUnderJournal(const std::string& fileName, TextFile& file,
                        const std::vector<std::string_view>& lines);
