#pragma once

#include <string_view>

// Whether a body already reads as the card file's rewrites leave it: every
// line ends with CR LF and none is empty or the single space. Almost every
// body the program wrote does, and such bodies compare and hash as they
// stand, byte for byte, with no line walk.
bool KeptAsItStands(std::string_view body);

// A body, and whether KeptAsItStands holds for it once someone asks: a merge
// that compares two bodies and then hashes them looks at each form once.
class BodyForm final
{
public:
    explicit BodyForm(std::string_view bytes) : bytes_(bytes) {}
    std::string_view bytes() const { return bytes_; }
    bool kept()
    {
        if (!known_) {
            kept_ = KeptAsItStands(bytes_);
            known_ = true;
        }
        return kept_;
    }

private:
    std::string_view bytes_;
    bool known_ = false;
    bool kept_ = false;
};
