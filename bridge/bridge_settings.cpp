/*
 * Parses the bridge's settings text into a BridgeSettings and finds the settings file beside the
 * module. read_bridge_settings reads at most kMaxSettingsFile bytes into a static buffer, drops a
 * line cut off by that bound, and passes the text to apply_bridge_settings. That function splits
 * it at '\n', skips blank and '#' lines, counts over-long ones, and hands each other line to
 * apply_line. A line sets only the field its key names, so a later line wins and a rejected line
 * keeps the earlier value; the result is the number of lines ignored.
 */
#include "bridge/bridge_settings.h"

#include <cstdio>
#include <cstring>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Moves both ends inward past spaces, tabs and carriage returns, which is what lets CRLF files
// parse; an all-blank range ends empty with begin == end.
void trim(const char** begin, const char** end) {
    while (*begin < *end && is_blank(**begin)) ++*begin;
    while (*end > *begin && is_blank((*end)[-1])) --*end;
}

// Length and bytes must both match, so "to" matches neither "t" nor "tol".
bool same(const char* begin, const char* end, const char* word) {
    size_t n = std::strlen(word);
    return size_t(end - begin) == n && std::memcmp(begin, word, n) == 0;
}

// One "key = value" line; false when it cannot be used.
bool apply_line(const char* begin, const char* end, BridgeSettings* s) {
    // Only the first '=' splits the line, so the value may itself contain '='.
    const char* equals = static_cast<const char*>(std::memchr(begin, '=', size_t(end - begin)));
    if (equals == nullptr) return false;
    const char* key = begin;
    const char* key_end = equals;
    const char* value = equals + 1;
    const char* value_end = end;
    trim(&key, &key_end);
    trim(&value, &value_end);
    const size_t value_size = size_t(value_end - value);
    if (same(key, key_end, "to")) {
        UdpAddress to;
        uint32_t group_interface = 0;
        // s->to is written only after parsing succeeds, so a bad endpoint keeps the previous one;
        // an interface parsed with the group replaces multicast_interface only when it is not 0.
        if (!udp_parse_endpoint(value, value_size, false, &to, &group_interface)) return false;
        s->to = to;
        if (group_interface != 0) s->multicast_interface = group_interface;
        return true;
    }
    if (same(key, key_end, "interface"))
        return udp_parse_ipv4(value, value_size, &s->multicast_interface);
    if (same(key, key_end, "ttl")) {
        uint32_t ttl;
        // Rejects anything that is not a decimal in 0..255, such as "256", "-1" or "many".
        if (!feed::read_decimal(feed::Field{value, value_size}, &ttl) || ttl > 255) return false;
        s->multicast_ttl = int(ttl);
        return true;
    }
    if (same(key, key_end, "names")) {
        // The comma expression assigns the flag, then returns true.
        if (same(value, value_end, "yes")) return s->names = true, true;
        if (same(value, value_end, "no")) return s->names = false, true;
        return false;
    }
    // An unknown key counts as an ignored line.
    return false;
}

}  // namespace

uint32_t apply_bridge_settings(const char* text, size_t size, BridgeSettings* settings) {
    uint32_t ignored = 0;
    const char* end = text + size;
    for (const char* line = text; line < end;) {
        const char* line_end = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        // A last line without '\n' runs to the end; line then steps past end, and the loop stops.
        if (line_end == nullptr) line_end = end;
        const char* begin = line;
        const char* stop = line_end;
        line = line_end + 1;
        // The length is checked before trimming, so a line that is only too long because of blanks
        // is still ignored.
        if (size_t(stop - begin) > kMaxSettingsLine) {
            ++ignored;
            continue;
        }
        trim(&begin, &stop);
        // A '#' counts as a comment only at the start of a trimmed line; after a value it stays
        // part of that value.
        if (begin == stop || *begin == '#') continue;
        if (!apply_line(begin, stop, settings)) ++ignored;
    }
    return ignored;
}

bool bridge_settings_path(const char* module_path, char* out, size_t capacity) {
    size_t length = std::strlen(module_path);
    size_t name = length;
    while (name > 0 && module_path[name - 1] != '/' && module_path[name - 1] != '\\') --name;
    size_t stem = length;
    for (size_t i = length; i > name; --i) {
        if (module_path[i - 1] == '.') {
            stem = i - 1;
            break;
        }
    }
    // Five bytes for ".ini" and its terminator: "/panel/gauges/bridge.so" has a stem of 20, so it
    // needs 25.
    if (stem + 5 > capacity) return false;
    std::memcpy(out, module_path, stem);
    std::memcpy(out + stem, ".ini", 5);
    return true;
}

uint32_t read_bridge_settings(const char* path, BridgeSettings* settings) {
    std::FILE* file = std::fopen(path, "rb");
    // A missing file leaves *settings untouched.
    if (file == nullptr) return 0;  // no file: the defaults
    static char text[kMaxSettingsFile];
    size_t size = std::fread(text, 1, sizeof text, file);
    // What lies past the bound is one line ignored, whatever it holds.
    uint32_t ignored = std::fgetc(file) != EOF ? 1 : 0;
    std::fclose(file);
    if (ignored != 0) {
        while (size > 0 && text[size - 1] != '\n') --size;  // the cut line goes too
    }
    // With the cut line removed, the tail counts once, whatever it held.
    return ignored + apply_bridge_settings(text, size, settings);
}
