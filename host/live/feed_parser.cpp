/*
 * Checks one feed datagram in full and fills a ParsedDatagram the caller keeps. parse_datagram
 * refuses the whole datagram for its size, for its header line (read via read_header) or for its
 * final "end N" trailer. Each line between the header and the trailer goes to read_token_line,
 * which either appends one FeedValue or raises one LineFault counter. Texts are decoded straight
 * into the datagram's text_bytes, and the shared text_used offset moves forward only for accepted
 * lines. The two name functions turn the fault enums into fixed strings.
 */
#include "host/live/feed_parser.h"

#include <cstring>

namespace {

using feed::Field;

// The next field of a line up to a single space (or the line's end); false when there is none.
bool next_field(const char*& at, const char* end, Field* field) {
    if (at >= end) return false;
    const char* start = at;
    while (at < end && *at != ' ') ++at;
    *field = Field{start, size_t(at - start)};
    if (at < end) ++at;  // the space
    // Fields are split by exactly one space. In "a  b", the second field starts at the second
    // space and comes out empty, so the call returns false.
    return field->size != 0;
}

bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// One token line (without its line end) into out->values; a fault is counted instead.
void read_token_line(const char* at, const char* end, ParsedDatagram* out, size_t* text_used) {
    auto fault = [&](LineFault f) { ++out->line_faults[size_t(f)]; };

    Field token_field, kind_field;
    // The value is everything after the kind, spaces included, so a text value may hold spaces. A
    // line that ends right after the kind has no value and is malformed.
    if (!next_field(at, end, &token_field) || !next_field(at, end, &kind_field) || at >= end)
        return fault(LineFault::Malformed);
    const Field value_field{at, size_t(end - at)};

    // "0x51" or "0x51:heading"
    Field number_field = token_field;
    Field name_field{nullptr, 0};
    // The name is optional. With a colon, "0x51:heading" splits into "0x51" (size 4) and "heading"
    // (size 12 - 4 - 1 = 7). An empty name, an overlong name, or a name with a character outside
    // a-z, 0-9 and underscore makes the line malformed.
    if (const void* colon = std::memchr(token_field.data, ':', token_field.size)) {
        number_field.size = size_t(static_cast<const char*>(colon) - token_field.data);
        name_field = Field{number_field.data + number_field.size + 1,
                           token_field.size - number_field.size - 1};
        if (name_field.size == 0 || name_field.size > feed::kMaxNameSize)
            return fault(LineFault::Malformed);
        for (size_t i = 0; i < name_field.size; ++i)
            if (!is_name_char(name_field.data[i])) return fault(LineFault::Malformed);
    }
    FeedValue v{};
    if (!feed::read_token_number(number_field, &v.token)) return fault(LineFault::Malformed);
    v.named = name_field.data != nullptr;

    // The kind is a single letter, so "ff" or an empty kind is malformed.
    if (kind_field.size != 1) return fault(LineFault::Malformed);
    switch (kind_field.data[0]) {
        case 'f':
            v.kind = TokenKind::Number;
            if (!feed::read_float(value_field, &v.number)) return fault(LineFault::Malformed);
            break;
        case 'i':
            v.kind = TokenKind::Integer;
            if (!feed::read_decimal(value_field, &v.integer)) return fault(LineFault::Malformed);
            break;
        case 's': {
            v.kind = TokenKind::Text;
            size_t size = 0;
            // The text is decoded in place, right after the texts already accepted. A line refused
            // below leaves its bytes there, and the next text overwrites them.
            char* text = out->text_bytes + *text_used;
            switch (feed::read_text(value_field, text, &size)) {
                case feed::TextRead::Malformed: return fault(LineFault::Malformed);
                case feed::TextRead::TooLong: return fault(LineFault::TextTooLong);
                case feed::TextRead::Ok: break;
            }
            v.text_at = uint16_t(*text_used);
            v.text_size = uint16_t(size);
            break;
        }
        default: return fault(LineFault::Malformed);
    }

    // Spelling faults are checked before catalogue faults, so an unreadable line counts as
    // malformed even if its token is unknown. Each line adds exactly one value or one fault.
    const TokenInfo* info = find_token(v.token);
    if (info == nullptr) return fault(LineFault::UnknownToken);
    // A line without a name skips this check. A named line must match the catalogue's name byte
    // for byte.
    if (v.named && !(name_field.size == info->name.size() &&
                     std::memcmp(name_field.data, info->name.data(), name_field.size) == 0))
        return fault(LineFault::WrongName);
    if (v.kind != info->kind) return fault(LineFault::WrongKind);
    // The text space moves forward only here, after every check has passed.
    if (v.kind == TokenKind::Text) *text_used += v.text_size;
    out->values[out->value_count++] = v;
}

// The header has exactly five single-space-separated fields: format name, version, sender,
// sequence and frame. The version is judged before the rest, so an unknown version is reported as
// such rather than as a malformed header.
DatagramFault read_header(const char* at, const char* end, ParsedDatagram* out) {
    Field name, version, sender, sequence, frame;
    if (!next_field(at, end, &name) || !feed::field_is(name, feed::kFormatName))
        return DatagramFault::NotFeed;
    uint32_t version_number;
    if (!next_field(at, end, &version) || !feed::read_decimal(version, &version_number))
        return DatagramFault::MalformedHeader;
    if (version_number != feed::kFormatVersion) return DatagramFault::UnsupportedVersion;
    // next_field consumes one trailing space, so a header ending in a space also reaches at ==
    // end. The end[-1] test catches that case, while at != end catches a sixth field.
    if (!next_field(at, end, &sender) || !feed::read_sender(sender, &out->sender) ||
        !next_field(at, end, &sequence) || !feed::read_decimal(sequence, &out->sequence) ||
        !next_field(at, end, &frame) || !feed::read_decimal(frame, &out->frame) || at != end ||
        end[-1] == ' ')
        return DatagramFault::MalformedHeader;
    return DatagramFault::None;
}

}  // namespace

// Gives fixed lowercase names for reports; a value outside the enum gives "?".
const char* datagram_fault_name(DatagramFault fault) {
    switch (fault) {
        case DatagramFault::None: return "none";
        case DatagramFault::Oversized: return "oversized";
        case DatagramFault::NotFeed: return "not_feed";
        case DatagramFault::UnsupportedVersion: return "unsupported_version";
        case DatagramFault::MalformedHeader: return "malformed_header";
        case DatagramFault::Truncated: return "truncated";
    }
    return "?";
}

const char* line_fault_name(LineFault fault) {
    switch (fault) {
        case LineFault::Malformed: return "malformed_line";
        case LineFault::UnknownToken: return "unknown_token";
        case LineFault::WrongName: return "wrong_name";
        case LineFault::WrongKind: return "wrong_kind";
        case LineFault::TextTooLong: return "text_too_long";
    }
    return "?";
}

// Counts every token line left out, whatever its fault.
uint32_t ParsedDatagram::dropped_lines() const {
    uint32_t n = 0;
    for (uint32_t c : line_faults) n += c;
    return n;
}

DatagramFault parse_datagram(const char* data, size_t size, ParsedDatagram* out) {
    // The counters are cleared on every call, including calls that refuse the datagram, and before
    // the size is checked.
    out->value_count = 0;
    std::memset(out->line_faults, 0, sizeof out->line_faults);
    if (size > feed::kMaxDatagramSize) return DatagramFault::Oversized;
    if (size == 0) return DatagramFault::NotFeed;
    const char* end = data + size;

    const char* header_end = static_cast<const char*>(std::memchr(data, '\n', size));
    // With no line end at all, a readable header still means a cut-off datagram and gives
    // Truncated. Junk gets its own header fault instead, such as NotFeed.
    if (header_end == nullptr) {
        // A header without its line end: refused as what its words show it to be.
        DatagramFault fault = read_header(data, end, out);
        return fault == DatagramFault::None ? DatagramFault::Truncated : fault;
    }
    if (DatagramFault fault = read_header(data, header_end, out); fault != DatagramFault::None)
        return fault;
    // The last byte must be a line end; otherwise the trailer or a line was cut.
    if (end[-1] != '\n') return DatagramFault::Truncated;

    // The trailer is the last line: "end N", N the number of token lines before it.
    const char* last = end - 1;
    while (last > header_end && last[-1] != '\n') --last;
    // The walk goes back from the final line end to the start of the last line. If it reaches the
    // header's line end, the datagram is the header alone and has no trailer.
    if (last <= header_end) return DatagramFault::Truncated;
    const Field trailer{last, size_t(end - 1 - last)};
    uint32_t declared;
    // The trailer needs "end " followed by at least one digit; for example, "end 2" gives declared
    // = 2.
    if (trailer.size < 5 || std::memcmp(trailer.data, "end ", 4) != 0 ||
        !feed::read_decimal(Field{trailer.data + 4, trailer.size - 4}, &declared))
        return DatagramFault::Truncated;

    size_t lines = 0, text_used = 0;
    // Every line before the trailer ends in a line end, because last[-1] is one, so each memchr
    // finds it. Empty lines and faulty lines also count toward the total.
    for (const char* at = header_end + 1; at < last;) {
        const char* line_end = static_cast<const char*>(std::memchr(at, '\n', size_t(last - at)));
        ++lines;
        read_token_line(at, line_end, out, &text_used);
        at = line_end + 1;
    }
    // A count that disagrees with the trailer refuses the whole datagram, even though values were
    // already filled in. Callers use *out only when the result is None.
    if (lines != declared) return DatagramFault::Truncated;
    return DatagramFault::None;
}
