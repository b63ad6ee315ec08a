/*
 * Converts text between the Windows Western code page and Unicode. Single bytes widen to code
 * points through a 32-entry table that covers 0x80 to 0x9F. UTF-8 narrows to bytes by strictly
 * decoding one code point at a time and searching the same table in reverse. Conversion stops at
 * the first bad character and reports its offset or the character itself.
 */
#include "host/common/western_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The code points of bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined. The
// bytes 0xA0 to 0xFF are the code points of the same value.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The next code point of well-formed UTF-8 at *at (advanced past it); -1 when malformed.
int32_t next_code_point(std::string_view s, size_t* at) {
    // s[i] is a char that may be signed; the cast makes lead-byte tests see 0x80 to 0xFF.
    auto byte = [&](size_t i) { return uint8_t(s[i]); };
    uint8_t b0 = byte(*at);
    // Lead bytes 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx give lengths 1 to 4; continuation bytes
    // and 0xF8 upward give 0.
    size_t length = b0 < 0x80           ? 1
                    : (b0 >> 5) == 0x6  ? 2
                    : (b0 >> 4) == 0xE  ? 3
                    : (b0 >> 3) == 0x1E ? 4
                                        : 0;
    // A sequence cut short by the end of the text is rejected before any of its bytes past the end
    // are read.
    if (length == 0 || *at + length > s.size()) return -1;
    // The mask keeps the lead byte's payload bits. For example, with the degree sign C2 B0, 0xC2 &
    // 0x1F = 0x02, and the loop then gives (0x02 << 6) | 0x30 = 0xB0.
    int32_t cp = length == 1 ? b0 : b0 & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        uint8_t b = byte(*at + i);
        if ((b & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr int32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};  // no overlong forms
    // C0 80 decodes to 0, which is below 0x80 for two bytes, so it is rejected as overlong.
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    *at += length;
    return cp;
}

int western_byte(int32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return cp;
    // Zero slots are skipped, so no code point matches an undefined byte.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == cp) return 0x80 + i;
    return -1;
}

}  // namespace

uint32_t cp1252_to_unicode(uint8_t byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    const uint16_t cp = kHighControls[byte - 0x80];
    // Undefined slots fall back to the byte's own value.
    return cp != 0 ? cp : byte;
}

bool utf8_to_western(std::string_view utf8, std::string* out, std::string* error) {
    std::string result;
    result.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        // start is kept for the messages because next_code_point advances at.
        size_t start = at;
        int32_t cp = next_code_point(utf8, &at);
        if (cp < 0) {
            *error = "not well-formed UTF-8 at byte " + std::to_string(start);
            return false;
        }
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", unsigned(cp));
        // This check runs before western_byte, which would otherwise pass these code points
        // through as their own bytes.
        if (cp < 0x20 || cp == 0x7F) {
            *error = std::string("control character ") + name;
            return false;
        }
        int b = western_byte(cp);
        if (b < 0) {
            *error = "character " + std::string(utf8.substr(start, at - start)) + " (" + name +
                     ") has no byte in the Windows Western code page";
            return false;
        }
        result.push_back(char(b));
    }
    *out = std::move(result);
    // *out is written only on success.
    return true;
}
