// Which bitmaps an element is drawn from, and how long a string's text may be: one definition for
// the host's install and for inspect.
#pragma once

#include "framework/gauge_records.h"

#include <cstdint>
#include <string>
#include <vector>

struct BitmapUse {
    uint32_t id;
    std::string what;  // how messages name it: "icon 0x2000, state 1"
    bool required;     // a missing one is a problem
};

// In the order the host keeps the images: a static image or needle one; an icon one per state
// (state i at id + 3 i; states it can never show are not required); a sprite its texture, then
// its window at id + 3, which it may lack. A state count out of range is added to *problems and
// cut to the range.
std::vector<BitmapUse> element_bitmaps(const ElementHeader& element, std::vector<std::string>* problems);

// Whether a string element's length is one the host makes a buffer for (0 to kMaxStringLength);
// a problem naming the element otherwise.
bool string_length_ok(const StringElement& element, std::string* problem);
