/*
 * Builds JSON text by hand: numbers, quoted strings from code page 1252 bytes or from UTF-8, and
 * colours. append_escaped and append_utf8 are the shared path for characters taken one code point
 * at a time. Control characters come out escaped and everything else as UTF-8.
 */
#include "host/common/json_format.h"

#include "host/common/western_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Writes one, two or three bytes; e.g. U+00B0 gives 0xC0|2 = 0xC2, then 0x80|0x30 = 0xB0.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void append_escaped(std::string& out, uint32_t cp) {
    static const char kHex[] = "0123456789abcdef";
    switch (cp) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    default: break;
    }
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
        out += "\\u00";
        out += kHex[cp >> 4];
        out += kHex[cp & 0xF];
        return;
    }
    append_utf8(out, cp);
}

}  // namespace

std::string json_number(double value) {
    if (std::isnan(value)) return "\"nan\"";
    if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
    // Whole values below 1e15 print exactly through long long, so 699.0 gives "699" with no
    // fraction.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    // 15 significant digits in scientific form: "d.dddddddddddddde+XX".
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string sci(buf, res.ptr);
    bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    size_t e = sci.find('e');
    // Drops the decimal point: for 1.5e-07, to_chars gives "1.50000000000000e-07", so digits is
    // "150000000000000" and the exponent is -7; trimming the zeros leaves "15".
    std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
    int exponent = std::atoi(sci.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // Outside exponents -4 to 14 the scientific form is kept: "15" with -7 gives "1.5e-07", and a
    // one-digit exponent is padded to two.
    if (exponent < -4 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        int magnitude = std::abs(exponent);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        // Small magnitudes get leading zeros: 0.001 has digits "1" and exponent -3, giving "0." +
        // "00" + "1".
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        // e.g. 123.25 has digits "12325" and exponent 2, so three integer digits give "123.25".
        size_t int_digits = size_t(exponent) + 1;
        if (digits.size() <= int_digits) {
            out += digits + std::string(int_digits - digits.size(), '0');
        } else {
            out += digits.substr(0, int_digits) + "." + digits.substr(int_digits);
        }
    }
    return out;
}

std::string json_text_cp1252(const char* text, size_t max_bytes) {
    std::string out = "\"";
    for (size_t i = 0; text != nullptr && i < max_bytes && text[i] != '\0'; ++i)
        append_escaped(out, cp1252_to_unicode(uint8_t(text[i])));
    out += '"';
    return out;
}

std::string json_text(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c >= 0x80)
            out += char(c);  // already UTF-8
        else
            append_escaped(out, c);
    }
    out += '"';
    return out;
}

std::string json_colour(uint32_t colour) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"0x";
    for (int shift = 20; shift >= 0; shift -= 4) out += kHex[(colour >> shift) & 0xF];
    out += '"';
    return out;
}
