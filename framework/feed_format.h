// The feed's datagrams, written and read: one definition for the bridge module, which writes
// them, and the host, which writes and reads them. docs/feed.md describes the format for people.
//
// A datagram is ASCII text of at most kMaxDatagramSize bytes, lines ended by "\n":
//
//   panelfeed 1 SENDER SEQUENCE FRAME       header: format name, version, sender id (8 lower-case
//                                           hex digits), datagram sequence, sender's frame
//   0x51:heading f 0x1.68p+6                token lines: number (name optional), kind, value
//   0x2b i 1
//   0x2f s "SPL"
//   end 3                                   trailer: the number of token lines
//
// Every value has exactly one spelling, the one written here, and the readers below accept only
// that spelling. So a datagram read back and written again gives the same bytes, and a float
// read back has the same 64 bits as the one written (NaN payloads and the sign of zero included).
//
// Header-only and dependency-free: modules include it. Nothing here allocates or uses printf
// (whose hexadecimal floats differ between C libraries).
#pragma once

#include "token_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace feed {

inline constexpr char kFormatName[] = "panelfeed";
inline constexpr uint32_t kFormatVersion = 1;
// Bytes of UDP payload: with IPv4 or IPv6 and UDP headers, one packet of a 1500-byte Ethernet
// link, so no datagram is ever fragmented.
inline constexpr size_t kMaxDatagramSize = 1400;
// Bytes of a text value before escaping (the gauges' texts are station identifiers).
inline constexpr size_t kMaxTextSize = 64;
// Where feeds go unless told otherwise: a port of the dynamic range, which no service registers.
inline constexpr uint16_t kDefaultPort = 52718;
// The shortest token line, "0x1 i 0\n", bounds the lines a datagram can hold.
inline constexpr size_t kMinTokenLineSize = 8;
inline constexpr size_t kMaxTokenLines = kMaxDatagramSize / kMinTokenLineSize;
// Room kept for the trailer while lines are added: "end " and up to three digits and "\n".
inline constexpr size_t kTrailerRoom = 8;
static_assert(kMaxTokenLines < 1000, "the trailer's count has at most three digits");
// Longest name after the token number.
inline constexpr size_t kMaxNameSize = 32;

// Kind letters of token lines.
inline constexpr char kind_letter(TokenKind kind) {
    return kind == TokenKind::Integer ? 'i' : kind == TokenKind::Text ? 's' : 'f';
}

// The bits of the two NaNs that have a short spelling ("nan", "-nan").
inline constexpr uint64_t kQuietNan = 0x7ff8000000000000ull;
inline constexpr uint64_t kNegativeQuietNan = 0xfff8000000000000ull;

// ---------------------------------------------------------------------------------------------
// Writing

// Characters into a fixed buffer. Once something does not fit, `ok` is false and stays false.
struct TextOut {
    char* at;
    char* end;
    bool ok = true;

    void put(char c) {
        if (at < end)
            *at++ = c;
        else
            ok = false;
    }
    void put(const char* text) {
        while (*text != '\0') put(*text++);
    }
    void put(const char* text, size_t size) {
        for (size_t i = 0; i < size; ++i) put(text[i]);
    }
    // Exactly `digits` lower-case hexadecimal digits of the low bits of `value`.
    void put_hex(uint64_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i) put("0123456789abcdef"[(value >> (4 * i)) & 0xf]);
    }
    void put_decimal(uint32_t value) {
        char digits[10];
        int n = 0;
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0) put(digits[--n]);
    }
};

// A 64-bit float: "0x1.68p+6", "-0x1p-3", "0x0.8p-1022" (below the normal range), "0x0p+0",
// "-0x0p+0", "inf", "-inf", "nan", "-nan", and "nan:7ff0000000000001" for any other NaN.
inline void put_float(TextOut& out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    const bool negative = (bits >> 63) != 0;
    const uint32_t exponent = uint32_t(bits >> 52) & 0x7ff;
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (exponent == 0x7ff) {
        if (mantissa == 0) {
            out.put(negative ? "-inf" : "inf");
        } else if (bits == kQuietNan || bits == kNegativeQuietNan) {
            out.put(negative ? "-nan" : "nan");
        } else {
            out.put("nan:");
            out.put_hex(bits, 16);
        }
        return;
    }
    if (negative) out.put('-');
    if (exponent == 0 && mantissa == 0) {
        out.put("0x0p+0");
        return;
    }
    out.put(exponent == 0 ? "0x0" : "0x1");
    if (mantissa != 0) {
        int digits = 13;
        while ((mantissa & 0xf) == 0) {
            mantissa >>= 4;
            --digits;
        }
        out.put('.');
        out.put_hex(mantissa, digits);
    }
    const int power = exponent == 0 ? -1022 : int(exponent) - 1023;
    out.put('p');
    out.put(power < 0 ? '-' : '+');
    out.put_decimal(uint32_t(power < 0 ? -power : power));
}

// Bytes a text byte takes once escaped: printable ASCII but '"' and '\' as itself, anything else
// (controls, the degree sign 0xB0, other code page bytes) as "\xHH".
inline constexpr bool is_plain_text_byte(uint8_t c) {
    return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
}

// A text between double quotes, escaped.
inline void put_text(TextOut& out, const char* text, size_t size) {
    out.put('"');
    for (size_t i = 0; i < size; ++i) {
        uint8_t c = uint8_t(text[i]);
        if (is_plain_text_byte(c)) {
            out.put(char(c));
        } else {
            out.put("\\x");
            out.put_hex(c, 2);
        }
    }
    out.put('"');
}

// One datagram being written: the header, token lines while they fit, then the trailer.
class DatagramWriter {
public:
    enum class Line { Added, Full, Refused };

    // Starts a datagram: the header line.
    void begin(uint32_t sender, uint32_t sequence, uint32_t frame) {
        TextOut out{buffer_, buffer_ + kMaxDatagramSize};
        out.put(kFormatName);
        out.put(' ');
        out.put_decimal(kFormatVersion);
        out.put(' ');
        out.put_hex(sender, 8);
        out.put(' ');
        out.put_decimal(sequence);
        out.put(' ');
        out.put_decimal(frame);
        out.put('\n');
        size_ = size_t(out.at - buffer_);
        lines_ = 0;
    }

    // Token lines. Full: the line does not fit, and the datagram is as it was. `with_name` adds
    // the catalogue's name of the token, when it has one.
    Line add_number(uint32_t token, double value, bool with_name) {
        TextOut out = line_start(token, TokenKind::Number, with_name);
        put_float(out, value);
        return line_end(out);
    }
    Line add_integer(uint32_t token, uint32_t value, bool with_name) {
        TextOut out = line_start(token, TokenKind::Integer, with_name);
        out.put_decimal(value);
        return line_end(out);
    }
    // Refused: a text longer than kMaxTextSize, or holding a NUL (no text token can).
    Line add_text(uint32_t token, const char* text, size_t size, bool with_name) {
        if (size > kMaxTextSize || (size != 0 && std::memchr(text, 0, size) != nullptr))
            return Line::Refused;
        TextOut out = line_start(token, TokenKind::Text, with_name);
        put_text(out, text, size);
        return line_end(out);
    }

    size_t lines() const { return lines_; }

    // Ends the datagram with its trailer; the bytes stay valid until the next begin.
    const char* finish(size_t* size) {
        TextOut out{buffer_ + size_, buffer_ + kMaxDatagramSize};
        out.put("end ");
        out.put_decimal(uint32_t(lines_));
        out.put('\n');
        size_ = size_t(out.at - buffer_);
        *size = size_;
        return buffer_;
    }

private:
    TextOut line_start(uint32_t token, TokenKind kind, bool with_name) {
        TextOut out{buffer_ + size_, buffer_ + kMaxDatagramSize - kTrailerRoom};
        out.put("0x");
        int digits = 1;
        while (digits < 8 && (token >> (4 * digits)) != 0) ++digits;
        out.put_hex(token, digits);
        if (with_name) {
            if (const TokenInfo* info = find_token(token)) {
                out.put(':');
                out.put(info->name.data(), info->name.size());
            }
        }
        out.put(' ');
        out.put(kind_letter(kind));
        out.put(' ');
        return out;
    }
    Line line_end(TextOut& out) {
        out.put('\n');
        if (!out.ok) return Line::Full;
        size_ = size_t(out.at - buffer_);
        ++lines_;
        return Line::Added;
    }

    char buffer_[kMaxDatagramSize];
    size_t size_ = 0;
    size_t lines_ = 0;
};

// A frame's tokens as datagrams: token lines go into the current datagram until one does not
// fit; that datagram is sent and the line starts the next. Each datagram is complete on its own
// and takes the next sequence number; all carry the frame's number. A frame without tokens is
// still one datagram (header and trailer), so receivers see that the sender is alive.
//
// Send is called as send(const char* data, size_t size) for each finished datagram.
template <class Send>
class FrameWriter {
public:
    FrameWriter(uint32_t sender, Send send) : sender_(sender), send_(send) {}

    // Begins a new run: another sender id, the sequence from 0.
    void start(uint32_t sender) {
        sender_ = sender;
        sequence_ = 0;
    }
    void set_names(bool with_names) { with_names_ = with_names; }
    uint32_t sender() const { return sender_; }
    uint32_t next_sequence() const { return sequence_; }

    void begin_frame(uint32_t frame) {
        frame_ = frame;
        writer_.begin(sender_, sequence_, frame_);
    }
    // False only for a text that add_text refuses, which is not sent.
    bool number(uint32_t token, double value) {
        return put([&] { return writer_.add_number(token, value, with_names_); });
    }
    bool integer(uint32_t token, uint32_t value) {
        return put([&] { return writer_.add_integer(token, value, with_names_); });
    }
    bool text(uint32_t token, const char* text, size_t size) {
        return put([&] { return writer_.add_text(token, text, size, with_names_); });
    }
    void end_frame() { flush(); }

private:
    template <class Add>
    bool put(Add add) {
        DatagramWriter::Line line = add();
        if (line == DatagramWriter::Line::Full) {
            flush();
            writer_.begin(sender_, sequence_, frame_);
            line = add();  // any one line fits an empty datagram
        }
        return line == DatagramWriter::Line::Added;
    }
    void flush() {
        size_t size = 0;
        const char* data = writer_.finish(&size);
        send_(data, size);
        ++sequence_;  // wraps from 4294967295 to 0
    }

    uint32_t sender_;
    Send send_;
    uint32_t sequence_ = 0;
    uint32_t frame_ = 0;
    bool with_names_ = false;
    DatagramWriter writer_;
};

// ---------------------------------------------------------------------------------------------
// Reading: each reader takes one whole field and accepts only the spelling written above.

struct Field {
    const char* data;
    size_t size;
};

inline constexpr int hex_digit_value(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

inline bool field_is(Field f, const char* text) {
    size_t n = std::strlen(text);
    return f.size == n && std::memcmp(f.data, text, n) == 0;
}

// Decimal digits without a sign or leading zeros, at most 4294967295.
inline bool read_decimal(Field f, uint32_t* out) {
    if (f.size == 0 || f.size > 10 || (f.data[0] == '0' && f.size > 1)) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < f.size; ++i) {
        if (f.data[i] < '0' || f.data[i] > '9') return false;
        value = value * 10 + uint64_t(f.data[i] - '0');
    }
    if (value > 0xffffffffull) return false;
    *out = uint32_t(value);
    return true;
}

// Lower-case hexadecimal digits, `min` to `max` of them, into a 64-bit value.
inline bool read_hex_digits(const char* p, size_t n, size_t min, size_t max, uint64_t* out) {
    if (n < min || n > max) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        int d = hex_digit_value(p[i]);
        if (d < 0) return false;
        value = (value << 4) | uint64_t(d);
    }
    *out = value;
    return true;
}

// A sender id: exactly 8 lower-case hexadecimal digits.
inline bool read_sender(Field f, uint32_t* out) {
    uint64_t v;
    if (!read_hex_digits(f.data, f.size, 8, 8, &v)) return false;
    *out = uint32_t(v);
    return true;
}

// A token number: "0x" and 1 to 8 lower-case hexadecimal digits without leading zeros.
inline bool read_token_number(Field f, uint32_t* out) {
    if (f.size < 3 || f.data[0] != '0' || f.data[1] != 'x') return false;
    if (f.data[2] == '0' && f.size > 3) return false;
    uint64_t v;
    if (!read_hex_digits(f.data + 2, f.size - 2, 1, 8, &v)) return false;
    *out = uint32_t(v);
    return true;
}

// A 64-bit float as put_float writes it.
inline bool read_float(Field f, double* out) {
    uint64_t bits = 0;
    if (field_is(f, "nan")) {
        bits = kQuietNan;
    } else if (field_is(f, "-nan")) {
        bits = kNegativeQuietNan;
    } else if (field_is(f, "inf")) {
        bits = 0x7ff0000000000000ull;
    } else if (field_is(f, "-inf")) {
        bits = 0xfff0000000000000ull;
    } else if (f.size == 20 && std::memcmp(f.data, "nan:", 4) == 0) {
        if (!read_hex_digits(f.data + 4, 16, 16, 16, &bits)) return false;
        const bool is_nan = (bits & 0x7ff0000000000000ull) == 0x7ff0000000000000ull &&
                            (bits & 0x000fffffffffffffull) != 0;
        if (!is_nan || bits == kQuietNan || bits == kNegativeQuietNan) return false;
    } else {
        const char* p = f.data;
        const char* end = f.data + f.size;
        const bool negative = p < end && *p == '-';
        if (negative) ++p;
        if (end - p < 3 || p[0] != '0' || p[1] != 'x' || (p[2] != '0' && p[2] != '1')) return false;
        const bool normal = p[2] == '1';
        p += 3;
        uint64_t mantissa = 0;
        size_t digits = 0;
        if (p < end && *p == '.') {
            ++p;
            const char* start = p;
            while (p < end && *p != 'p') ++p;
            digits = size_t(p - start);
            if (!read_hex_digits(start, digits, 1, 13, &mantissa)) return false;
            if ((mantissa & 0xf) == 0) return false;  // trailing zeros are not written
            mantissa <<= 4 * (13 - digits);
        }
        if (end - p < 3 || p[0] != 'p' || (p[1] != '+' && p[1] != '-')) return false;
        const bool negative_power = p[1] == '-';
        uint32_t magnitude;
        if (!read_decimal(Field{p + 2, size_t(end - (p + 2))}, &magnitude)) return false;
        if (magnitude > 1023 || (negative_power && magnitude == 0)) return false;
        const int power = negative_power ? -int(magnitude) : int(magnitude);
        uint64_t exponent;
        if (normal) {
            if (power < -1022 || power > 1023) return false;
            exponent = uint64_t(power + 1023);
        } else if (digits == 0) {
            if (power != 0) return false;  // zero is "0x0p+0"
            exponent = 0;
        } else {
            if (power != -1022) return false;  // below the normal range: "0x0.hhhp-1022"
            exponent = 0;
        }
        bits = (negative ? uint64_t(1) << 63 : 0) | (exponent << 52) | mantissa;
    }
    std::memcpy(out, &bits, 8);
    return true;
}

// A text as put_text writes it, decoded into out (kMaxTextSize bytes). Text::TooLong when it is
// well formed but longer than kMaxTextSize; its bytes are then not all in `out`.
enum class TextRead { Ok, Malformed, TooLong };
inline TextRead read_text(Field f, char* out, size_t* size) {
    if (f.size < 2 || f.data[0] != '"' || f.data[f.size - 1] != '"') return TextRead::Malformed;
    size_t n = 0;
    for (size_t i = 1; i + 1 < f.size; ++i) {
        uint8_t c = uint8_t(f.data[i]);
        if (c == '\\') {
            uint64_t v;
            if (i + 4 >= f.size || f.data[i + 1] != 'x' ||
                !read_hex_digits(f.data + i + 2, 2, 2, 2, &v))
                return TextRead::Malformed;
            c = uint8_t(v);
            // Only bytes that cannot stand as themselves are escaped, and a text holds no NUL.
            if (c == 0 || is_plain_text_byte(c)) return TextRead::Malformed;
            i += 3;
        } else if (!is_plain_text_byte(c)) {
            return TextRead::Malformed;
        }
        if (n < kMaxTextSize) out[n] = char(c);
        ++n;
    }
    *size = n;
    return n > kMaxTextSize ? TextRead::TooLong : TextRead::Ok;
}

}  // namespace feed
