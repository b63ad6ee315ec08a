/*
 * Lists the bitmaps an element kind draws from, each with a message name and a flag saying whether
 * a missing image counts as a problem. String and unknown kinds get an empty list. It also bounds
 * a string element's length.
 */
#include "host/load/element_bitmaps.h"

#include "host/load/element_tree.h"
#include "host/load/record_limits.h"

std::vector<BitmapUse> element_bitmaps(const ElementHeader& e, std::vector<std::string>* problems) {
    const std::string what = describe_element(e);
    switch (e.kind) {
    case kElementStatic:
    case kElementNeedle:
        return {{e.bitmap_id, what, true}};
    case kElementIcon: {
        // The kind tag says the record is an IconElement beginning with this header.
        const IconElement& icon = reinterpret_cast<const IconElement&>(e);
        int32_t count = icon.state_count;
        if (count < 1 || count > kMaxIconStates) {
            problems->push_back(what + ": state count " + std::to_string(count) + " out of range 1 to " +
                                std::to_string(kMaxIconStates));
            // A count of zero or below yields no uses. A count that is too large is cut to
            // kMaxIconStates, so a garbage count cannot produce billions of entries.
            count = count < 1 ? 0 : kMaxIconStates;
        }
        std::vector<BitmapUse> uses;
        for (int32_t i = 0; i < count; ++i)
            uses.push_back({e.bitmap_id + 3u * uint32_t(i), what + ", state " + std::to_string(i),
                            icon_state_can_show(icon, i)});
        return uses;
    }
    case kElementSprite:
        return {{e.bitmap_id, what, true}, {e.bitmap_id + 3u, what + " window", false}};
    default:
        return {};
    }
}

bool string_length_ok(const StringElement& s, std::string* problem) {
    // length is signed, so negative values are rejected here along with ones that are too large.
    if (s.length >= 0 && s.length <= kMaxStringLength) return true;
    *problem = describe_element(s.header) + ": length " + std::to_string(s.length) +
               " out of range 0 to " + std::to_string(kMaxStringLength);
    return false;
}
