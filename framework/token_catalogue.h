// The named token catalogue: every simulation value the four gauges read, by token number, with
// a name for people (scripts, panel files, scenarios, the web page, the feed), the kind of value
// the gauges expect and its unit. One table for modules and host alike; it depends on nothing.
//
// Kinds: a 64-bit float; an integer in the value's low 32-bit word with the high word 0; or a
// text, whose value holds the address of NUL-terminated characters in its low word. A token the
// catalogue does not name is taken as a 64-bit float.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class TokenKind : uint8_t { Number, Integer, Text };

struct TokenInfo {
    uint32_t token;
    std::string_view name;     // lower case with underscores
    TokenKind kind;
    std::string_view unit;     // "degrees", "knots", ...; "flag" for 0 / non-zero; "" for none
    std::string_view meaning;  // one line, as a pilot would read it
};

// In token order. The world model computes each of them; the meanings are the ones it uses.
inline constexpr TokenInfo kTokenCatalogue[] = {
    {0x01, "time_base", TokenKind::Number, "ticks", "time base, 18 ticks a second"},
    {0x05, "clock_second", TokenKind::Number, "seconds", "clock second, 0 to 59"},
    {0x06, "clock_hour", TokenKind::Number, "hours", "clock hour, 0 to 23"},
    {0x07, "clock_minute", TokenKind::Number, "minutes", "clock minute, 0 to 59"},
    {0x13, "adf_ident", TokenKind::Text, "", "identifier of the station the ADF receives"},
    {0x14, "adf_usable", TokenKind::Number, "flag", "non-zero while the ADF receives its station"},
    {0x19, "vor1_radial", TokenKind::Number, "1/182 degree",
     "VOR 1 radial: bearing from the station to the aircraft"},
    {0x1f, "vor1_distance", TokenKind::Number, "nautical miles",
     "DME distance to VOR 1; negative when there is none"},
    {0x20, "vor1_closure", TokenKind::Number, "knots",
     "speed toward the VOR 1 station; negative flying away"},
    {0x23, "vor2_distance", TokenKind::Number, "nautical miles",
     "DME distance to VOR 2; negative when there is none"},
    {0x27, "adf_bearing", TokenKind::Number, "degrees",
     "bearing of the ADF station from the nose, -180 to 180"},
    {0x28, "vor1_deviation", TokenKind::Number, "1/127 of full scale",
     "VOR 1 course deviation, 127 (course line to the left) to -127 (to the right)"},
    {0x2a, "vor1_flags", TokenKind::Integer, "bits",
     "VOR 1 flag word: 0x80 TO the station, 0x40 FROM, 0 no signal"},
    {0x2b, "vor1_usable", TokenKind::Integer, "flag", "non-zero while VOR 1 is received"},
    {0x2d, "vor1_course", TokenKind::Number, "degrees", "VOR 1 selected course"},
    {0x2e, "nav1_label", TokenKind::Number, "", "source of the display's left label (not read)"},
    {0x2f, "vor1_ident", TokenKind::Text, "", "identifier of the VOR 1 station"},
    {0x31, "vor1_route", TokenKind::Number, "flag", "non-zero while VOR 1 route data are valid"},
    {0x37, "nav2_label", TokenKind::Number, "", "source of the display's right label (not read)"},
    {0x38, "vor2_ident", TokenKind::Text, "", "identifier of the VOR 2 station"},
    {0x3a, "vor2_usable", TokenKind::Number, "flag", "1 while VOR 2 is received, else 0"},
    {0x3b, "vor2_bearing", TokenKind::Number, "degrees",
     "bearing of the VOR 2 station from the nose, 0 to 360"},
    {0x3c, "on_ground", TokenKind::Number, "flag", "1 on the ground, 0 in the air"},
    {0x3d, "ias", TokenKind::Number, "knots", "indicated airspeed"},
    {0x49, "altitude_m", TokenKind::Number, "metres", "altitude above sea level"},
    {0x51, "heading", TokenKind::Number, "degrees", "heading shown on the display, 0 to 360"},
    {0x56, "true_heading", TokenKind::Number, "degrees", "true heading, for the wind, 0 to 360"},
    {0x80, "throttle", TokenKind::Number, "percent", "throttle lever, 0 idle to 100 full"},
    {0x14c, "gear_up", TokenKind::Number, "flag", "1 while the gear is up, 0 while it is down"},
    {0x157, "wind_speed", TokenKind::Number, "knots", "wind speed"},
    {0x158, "wind_direction", TokenKind::Number, "degrees", "direction the wind blows from"},
    {0x159, "wind_east", TokenKind::Number, "metres per second", "wind velocity toward east"},
    {0x15a, "wind_north", TokenKind::Number, "metres per second", "wind velocity toward north"},
};

inline constexpr size_t kTokenCatalogueSize = sizeof kTokenCatalogue / sizeof kTokenCatalogue[0];

// The entry of a token; null when the catalogue does not name it.
constexpr const TokenInfo* find_token(uint32_t token) {
    for (const TokenInfo& t : kTokenCatalogue)
        if (t.token == token) return &t;
    return nullptr;
}

// The entry of a name; null when no token has it.
constexpr const TokenInfo* find_token(std::string_view name) {
    for (const TokenInfo& t : kTokenCatalogue)
        if (t.name == name) return &t;
    return nullptr;
}

// The kind the gauges expect of a token: a float unless the catalogue says otherwise.
constexpr TokenKind token_kind(uint32_t token) {
    const TokenInfo* t = find_token(token);
    return t != nullptr ? t->kind : TokenKind::Number;
}

namespace token_catalogue_checks {
constexpr bool in_order_and_unique() {
    for (size_t i = 1; i < kTokenCatalogueSize; ++i)
        if (kTokenCatalogue[i - 1].token >= kTokenCatalogue[i].token) return false;
    for (size_t i = 0; i < kTokenCatalogueSize; ++i)
        for (size_t j = i + 1; j < kTokenCatalogueSize; ++j)
            if (kTokenCatalogue[i].name == kTokenCatalogue[j].name) return false;
    return true;
}
static_assert(in_order_and_unique(), "tokens in order, each number and name once");
}  // namespace token_catalogue_checks
