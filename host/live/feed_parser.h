// The strict reader of one feed datagram (framework/feed_format.h, docs/feed.md). A datagram
// whose header, size or trailer is wrong is refused whole; a token line that is malformed, names
// a token the catalogue does not know, has the wrong kind or name, or a text over the bound is
// left out and counted, and the datagram's other lines stand. Reading allocates nothing: the
// result lives in a ParsedDatagram the caller keeps.
#pragma once

#include "framework/feed_format.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Why a whole datagram is refused.
enum class DatagramFault : uint8_t {
    None,
    Oversized,           // longer than feed::kMaxDatagramSize
    NotFeed,             // the first word is not the format's name
    UnsupportedVersion,  // a version this reader does not know
    MalformedHeader,     // any other fault of the header line
    Truncated,           // no final line end, no trailer, or a trailer whose count is wrong
};
inline constexpr size_t kDatagramFaultCount = 6;

// Why one token line is left out.
enum class LineFault : uint8_t {
    Malformed,     // not "TOKEN[:NAME] KIND VALUE" in the format's spelling
    UnknownToken,  // the catalogue has no such token
    WrongName,     // the name is not the catalogue's name of the token
    WrongKind,     // the kind is not the catalogue's kind of the token
    TextTooLong,   // a well-formed text over feed::kMaxTextSize bytes
};
inline constexpr size_t kLineFaultCount = 5;

const char* datagram_fault_name(DatagramFault fault);
const char* line_fault_name(LineFault fault);

// One accepted token line.
struct FeedValue {
    uint32_t token;
    TokenKind kind;
    bool named;           // the line carried the token's name
    double number;        // TokenKind::Number
    uint32_t integer;     // TokenKind::Integer
    uint16_t text_at;     // TokenKind::Text: its bytes in ParsedDatagram::text_bytes
    uint16_t text_size;
};

struct ParsedDatagram {
    uint32_t sender = 0;
    uint32_t sequence = 0;
    uint32_t frame = 0;
    size_t value_count = 0;                    // accepted token lines, in datagram order
    FeedValue values[feed::kMaxTokenLines];
    uint32_t line_faults[kLineFaultCount] = {};
    // Decoded texts, never longer than written; room for one more while it is read.
    char text_bytes[feed::kMaxDatagramSize + feed::kMaxTextSize];

    std::string_view text(const FeedValue& v) const { return {text_bytes + v.text_at, v.text_size}; }
    uint32_t dropped_lines() const;
};

// Reads `size` bytes. With DatagramFault::None, *out holds the header and the accepted lines;
// otherwise nothing of *out is to be used.
DatagramFault parse_datagram(const char* data, size_t size, ParsedDatagram* out);
