#pragma once

#include <string_view>

// Whether a body already reads as the card file's rewrites leave it: every
// line ends with CR LF and none is empty or the single space. Almost every
// body the program wrote does, and such bodies compare and hash as they
// stand, byte for byte, with no line walk.
bool KeptAsItStands(std::string_view body);
