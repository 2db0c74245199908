#pragma once

// The bytes that give the card file its lines. Stored files rely on them:
// a line ends at a CR, an LF right after that CR goes with it, and a Ctrl-Z
// ends the file for every reader, as some editors write it.

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfFile = 26;
