/*
 * Parses and builds a Windows version resource, a tree of length-prefixed blocks. Reading goes
 * through Reader::block, which recurses from the root down to kMaxDepth levels. It bounds each
 * child by its parent's end and records where each value lies. version_resource_read then takes
 * the fixed record's numbers and the entries of the first StringFileInfo table, turning UTF-16
 * keys and texts into UTF-8. Writing nests put_block calls through lambdas: each writes a value,
 * then its children, then patches the block's length and value length into its header. The error
 * message is the only state Reader changes.
 */
#include "host/load/version_resource.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructureVersion = 0x00010000;
constexpr uint16_t kFixedSize = 52;          // thirteen 32-bit fields
constexpr uint32_t kFileFlagsMask = 0x3F;    // every flag the record defines
constexpr uint32_t kSystemWindows32 = 0x00040004;
constexpr uint16_t kTypeBinary = 0;
constexpr uint16_t kTypeText = 1;
constexpr uint16_t kBlockHeaderSize = 6;
constexpr uint16_t kLanguageUsEnglish = 0x0409;
constexpr uint16_t kCodePageUtf16 = 1200;
constexpr char kStringTableKey[] = "040904b0";  // the two numbers above in hex
constexpr int kMaxDepth = 4;  // root, StringFileInfo, table, entry

// Rounds up to the next multiple of 4, so 5 gives 8 and 8 stays 8. Blocks and values start on
// these boundaries.
size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

// Little-endian reads with no bounds check: the bytes {0x34, 0x12} read as 0x1234. Callers check
// the offset first.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(u16(p)) | uint32_t(u16(p + 2)) << 16; }

// UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8_of(const std::u16string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Joins a high and a low surrogate. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, and the low unit is used up.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Reached by a high surrogate with no low one after it, or by a low surrogate on its
            // own.
            c = 0xFFFD;
        }
        // Encodes in one to four bytes by range. For example, 0xE9 lies in [0x80, 0x800) and gives
        // 0xC3 0xA9.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One block as read: its key, where its value lies and its children.
struct Block {
    // The block's name without its closing NUL.
    std::u16string key;
    uint16_t type = 0;
    size_t value = 0;        // offset of the value
    size_t value_bytes = 0;  // bytes of the value that lie inside the block
    // Stays empty for blocks at kMaxDepth, whose children are never read.
    std::vector<Block> children;
};

// Wraps the resource bytes and keeps the message of the failure that stopped reading. text() and
// at() read only at offsets that block() has already checked.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    // Reads the block at `offset`, which must end by `limit`.
    bool block(size_t offset, size_t limit, int depth, Block* out) {
        // `limit` is the parent's end, or the resource size for the root. It is checked before any
        // header byte is read.
        if (offset + kBlockHeaderSize > limit) return fail("a block runs past its parent");
        const uint16_t length = u16(bytes_ + offset);
        const uint16_t value_length = u16(bytes_ + offset + 2);
        out->type = u16(bytes_ + offset + 4);
        // A length under 6 is rejected. This also ensures the child loop below advances by at
        // least 6 bytes at each step.
        if (length < kBlockHeaderSize || offset + length > limit)
            return fail("a block's length runs past its parent");
        const size_t end = offset + length;
        size_t p = offset + kBlockHeaderSize;
        // Reads the key one UTF-16 unit at a time up to its NUL. A key that reaches the block's
        // end without a NUL fails.
        for (;; p += 2) {
            if (p + 2 > end) return fail("a block's name has no end");
            const char16_t c = char16_t(u16(bytes_ + p));
            if (c == 0) break;
            out->key += c;
        }
        // The value starts at the next 4-byte boundary after the NUL. A key "A" at offset 0 has
        // its NUL at bytes 8–9, so the value starts at 12.
        out->value = align4(p + 2);
        // A text value counts UTF-16 units, a binary one bytes; either stops at the block's end.
        size_t wanted = out->type == kTypeText ? size_t(value_length) * 2 : value_length;
        // A text value that would overrun is cut at the block's end rather than rejected. A value
        // that starts at or past the end has no bytes. For example, a text value_length of 5 wants
        // 10 bytes.
        out->value_bytes = out->value >= end ? 0 : std::min(wanted, end - out->value);
        if (out->type != kTypeText && out->value_bytes < wanted)
            return fail("a block's value runs past its end");
        // Depth is 1 at the root. Blocks at depth 4, the string entries, keep their value, but no
        // children are read under them.
        if (depth >= kMaxDepth) return true;
        size_t child = align4(out->value + out->value_bytes);
        // Stops once fewer than 6 bytes remain, so up to 3 bytes of trailing padding are passed
        // over.
        while (child + kBlockHeaderSize <= end) {
            Block b;
            if (!block(child, end, depth + 1, &b)) return false;
            // Steps by the child's recorded length, which the recursive call has checked to be at
            // least 6 and within `end`, rounded up to 4.
            child = align4(child + u16(bytes_ + child));
            out->children.push_back(std::move(b));
        }
        return true;
    }

    // A text value up to its NUL (or the end of its bytes).
    std::string text(const Block& b) const {
        std::u16string units;
        // Stays within value_bytes, so a text cut at its block's end stops there even without a
        // NUL.
        for (size_t p = b.value; p + 2 <= b.value + b.value_bytes; p += 2) {
            const char16_t c = char16_t(u16(bytes_ + p));
            if (c == 0) break;
            units += c;
        }
        return utf8_of(units);
    }

    // Does no bounds check. Callers pass offsets that block() has validated.
    const uint8_t* at(size_t offset) const { return bytes_ + offset; }
    size_t size() const { return size_; }
    const std::string& error() const { return error_; }

private:
    // Returns false so callers can write `return fail(...)`.
    bool fail(const char* what) {
        error_ = what;
        return false;
    }
    const uint8_t* bytes_;
    size_t size_;
    std::string error_;
};

// ---------------------------------------------------------------------------------------------
// Writing

void put16(std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first (little-endian).
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Pads with zero bytes.
void pad4(std::vector<uint8_t>& out) { out.resize(align4(out.size()), 0); }

void put_ascii_utf16(std::vector<uint8_t>& out, const std::string& text) {
    for (char c : text) {
        // A NUL is refused as well: the text is written NUL-terminated, and the reader would stop
        // at an inner NUL.
        if (static_cast<unsigned char>(c) >= 0x80 || c == 0)
            throw std::invalid_argument("version resource text must be ASCII: " + text);
        put16(out, uint8_t(c));
    }
    put16(out, 0);
}

// Writes a block: header, key, its value (from `write_value`, which returns the value length
// to record), then its children (from `write_children`). The length leaves out trailing padding.
template <typename Value, typename Children>
void put_block(std::vector<uint8_t>& out, const std::string& key, uint16_t type,
               Value write_value, Children write_children) {
    // Padding is added before the block starts, so every block begins on a 4-byte boundary of the
    // vector. No block's length counts that padding.
    pad4(out);
    const size_t start = out.size();
    // The length and value length are written as 0 and patched once the block's bytes are all
    // written.
    put16(out, 0);
    put16(out, 0);
    put16(out, type);
    put_ascii_utf16(out, key);
    pad4(out);
    // The returned number is what gets recorded: UTF-16 units for text, bytes for binary. It is
    // not necessarily the count of bytes written.
    const uint16_t value_length = write_value(out);
    write_children(out);
    const size_t length = out.size() - start;
    // The length field holds only 16 bits. This throw, like the ASCII check, reaches the caller of
    // version_resource_write.
    if (length > 0xFFFF) throw std::invalid_argument("version resource too long");
    out[start] = uint8_t(length);
    out[start + 1] = uint8_t(length >> 8);
    out[start + 2] = uint8_t(value_length);
    out[start + 3] = uint8_t(value_length >> 8);
}

// Packs two of the four numbers into each 32-bit word of the fixed record: {1, 2, 3, 4} gives
// 0x00010002 from high and 0x00030004 from low.
uint32_t high(const std::array<uint16_t, 4>& v) { return uint32_t(v[0]) << 16 | v[1]; }
uint32_t low(const std::array<uint16_t, 4>& v) { return uint32_t(v[2]) << 16 | v[3]; }

}  // namespace

std::string VersionInfo::text(const std::string& key) const {
    // Linear search; when a key repeats, the first match wins.
    for (const auto& [k, v] : strings)
        if (k == key) return v;
    return {};
}

std::string version_numbers_text(const std::array<uint16_t, 4>& n) {
    return std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." +
           std::to_string(n[3]);
}

bool version_resource_read(const uint8_t* bytes, size_t size, VersionInfo* out,
                           std::string* error) {
    *out = VersionInfo{};
    // A null pointer counts as an empty resource, so the first header check fails with a message
    // instead of reading through null.
    if (bytes == nullptr) size = 0;
    Reader reader(bytes, size);
    Block root;
    if (!reader.block(0, size, 1, &root)) {
        *error = reader.error();
        return false;
    }
    if (root.key != u"VS_VERSION_INFO") {
        *error = "not a version record (its first block is not VS_VERSION_INFO)";
        return false;
    }
    // The full 52 bytes must be present before the signature or any field is read. The
    // short-circuit order keeps the u32 read inside the value.
    if (root.type != kTypeBinary || root.value_bytes < kFixedSize ||
        u32(reader.at(root.value)) != kFixedSignature) {
        *error = "the fixed part of the version record is missing";
        return false;
    }
    const uint8_t* fixed = reader.at(root.value);
    // Offsets 8 to 20 hold the file version (high, low) and then the product version (high, low).
    // The high half of each word comes first, so 0x00010002 gives 1 then 2.
    const uint32_t words[4] = {u32(fixed + 8), u32(fixed + 12), u32(fixed + 16), u32(fixed + 20)};
    out->file_version = {uint16_t(words[0] >> 16), uint16_t(words[0]), uint16_t(words[1] >> 16),
                         uint16_t(words[1])};
    out->product_version = {uint16_t(words[2] >> 16), uint16_t(words[2]),
                            uint16_t(words[3] >> 16), uint16_t(words[3])};
    // Offset 36 is the tenth field, the file type, in the same order that version_resource_write
    // writes.
    out->file_type = u32(fixed + 36);
    // The first string table (a module carries one language).
    for (const Block& info : root.children) {
        // Skips VarFileInfo and any StringFileInfo with no table. Only the first table of the
        // first non-empty StringFileInfo is read, whatever its language key.
        if (info.key != u"StringFileInfo" || info.children.empty()) continue;
        for (const Block& entry : info.children.front().children)
            out->strings.emplace_back(utf8_of(entry.key), reader.text(entry));
        break;
    }
    return true;
}

// Builds the whole tree in one vector through nested lambdas. It throws std::invalid_argument for
// non-ASCII or NUL text, or for a block longer than 65535 bytes.
std::vector<uint8_t> version_resource_write(const VersionInfo& info) {
    std::vector<uint8_t> out;
    auto no_value = [](std::vector<uint8_t>&) { return uint16_t(0); };
    auto no_children = [](std::vector<uint8_t>&) {};
    auto fixed = [&](std::vector<uint8_t>& o) {
        put32(o, kFixedSignature);
        put32(o, kFixedStructureVersion);
        put32(o, high(info.file_version));
        put32(o, low(info.file_version));
        put32(o, high(info.product_version));
        put32(o, low(info.product_version));
        put32(o, kFileFlagsMask);
        put32(o, 0);  // flags
        put32(o, kSystemWindows32);
        put32(o, info.file_type);
        put32(o, 0);  // subtype
        put32(o, 0);  // date, high word
        put32(o, 0);  // date, low word
        // The root is binary, so its recorded value length is the 52 bytes just written.
        return kFixedSize;
    };
    auto tables = [&](std::vector<uint8_t>& o) {
        put_block(o, "StringFileInfo", kTypeText, no_value, [&](std::vector<uint8_t>& o2) {
            put_block(o2, kStringTableKey, kTypeText, no_value, [&](std::vector<uint8_t>& o3) {
                for (const auto& entry : info.strings) {
                    const std::string& text = entry.second;
                    put_block(o3, entry.first, kTypeText,
                              [&](std::vector<uint8_t>& o4) {
                                  put_ascii_utf16(o4, text);
                                  // A text length counts UTF-16 units with the closing NUL: "abc"
                                  // records 4.
                                  return uint16_t(text.size() + 1);
                              },
                              no_children);
                }
            });
        });
        put_block(o, "VarFileInfo", kTypeText, no_value, [&](std::vector<uint8_t>& o2) {
            put_block(o2, "Translation", kTypeBinary,
                      [](std::vector<uint8_t>& o3) {
                          put16(o3, kLanguageUsEnglish);
                          put16(o3, kCodePageUtf16);
                          // Binary, so the length counts the 4 bytes: the language, then the code
                          // page.
                          return uint16_t(4);
                      },
                      no_children);
        });
    };
    put_block(out, "VS_VERSION_INFO", kTypeBinary, fixed, tables);
    return out;
}
