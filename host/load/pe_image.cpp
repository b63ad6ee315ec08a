/*
 * Reads a mapped PE image's headers into a PeLayout and walks its resource directory into
 * PeResources, checking every read first. read_pe_layout checks each header against the caller's
 * readable callback before touching it, and takes the resource directory's place from the optional
 * header's data directories. ResourceWalk then reads the directory's three levels from the root:
 * types, then ids or names, then languages, keeping only the first language of each. Offsets
 * inside the directory are checked against its size with within(), and resource bytes, addressed
 * from the image base, against the module memory. What cannot be read becomes a problem text, and
 * the walk goes on with the next entry.
 */
#include "host/load/pe_image.h"

#include <cstdio>
#include <cstring>

namespace {

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(v));
    return text;
}

// Little-endian reads done byte by byte, so they need no alignment and give the same result on any
// host.
uint32_t u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

constexpr size_t kDosHeaderSize = 64;
constexpr size_t kFileHeaderSize = 20;   // after the "PE\0\0" signature
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kMaxSections = 96;      // the Windows loader's own limit
constexpr uint32_t kResourceDirectoryIndex = 2;

constexpr size_t kDirectorySize = 16;
constexpr size_t kEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000;
constexpr size_t kMaxNameLength = 255;   // a longer resource name is cut

}  // namespace

bool read_pe_layout(const uint8_t* base, const std::function<bool(size_t, size_t)>& readable,
                    PeLayout* out, std::string* error) {
    *out = PeLayout();
    if (!readable(0, kDosHeaderSize) || base[0] != 'M' || base[1] != 'Z') {
        *error = "no DOS header";
        return false;
    }
    // e_lfanew at 0x3C locates the PE signature; an offset above the cap is rejected before any
    // read.
    const uint32_t pe = u32(base + 0x3C);
    if (pe > 0x10000000 || !readable(pe, 4 + kFileHeaderSize) ||
        std::memcmp(base + pe, "PE\0\0", 4) != 0) {
        *error = "no PE header";
        return false;
    }
    const uint8_t* file = base + pe + 4;
    // The section count is at offset 2 of the COFF file header, and the optional header's size is
    // at 16.
    const uint32_t section_count = u16(file + 2);
    const uint32_t optional_size = u16(file + 16);
    const size_t optional = pe + 4 + kFileHeaderSize;
    if (optional_size < 2 || !readable(optional, optional_size)) {
        *error = "the optional header lies outside the image";
        return false;
    }
    const uint8_t* header = base + optional;
    const uint32_t magic = u16(header);
    // PE32 and PE32+ differ in where the directory count and the directories start.
    const size_t count_at = magic == 0x10B ? 92 : magic == 0x20B ? 108 : 0;
    // count_at + 4 must fit so that the directory count can be read; a PE32 header, for example,
    // needs at least 96 bytes.
    if (count_at == 0 || optional_size < count_at + 4) {
        *error = "the optional header is neither PE32 nor PE32+";
        return false;
    }
    // SizeOfHeaders, which is at offset 60 in both PE32 and PE32+.
    out->headers_size = u32(header + 60);
    const uint32_t directories = u32(header + count_at);
    // Each directory is 8 bytes (RVA, then size) after the count. The resource directory is index
    // 2, so PE32 reads it at 92 + 4 + 16 = 112.
    const size_t resource_at = count_at + 4 + kResourceDirectoryIndex * 8;
    // Both the declared count and the header's actual size must reach the entry; otherwise
    // resource_rva stays 0, meaning no resource directory.
    if (directories > kResourceDirectoryIndex && resource_at + 8 <= optional_size) {
        out->resource_rva = u32(header + resource_at);
        out->resource_size = u32(header + resource_at + 4);
    }
    // The count is capped before it is multiplied, so section_count * 40 is at most 3840.
    if (section_count > kMaxSections ||
        !readable(optional + optional_size, section_count * kSectionHeaderSize)) {
        *error = "the section table lies outside the image";
        return false;
    }
    for (uint32_t i = 0; i < section_count; ++i) {
        const uint8_t* s = base + optional + optional_size + i * kSectionHeaderSize;
        const uint32_t virtual_size = u32(s + 8), raw_size = u32(s + 16);
        out->sections.push_back(
            {u32(s + 12), virtual_size != 0 ? virtual_size : raw_size, u32(s + 36), u32(s + 20), raw_size});
    }
    return true;
}

namespace {

// One walk of a resource directory; offsets are from the directory's start.
class ResourceWalk {
public:
    ResourceWalk(const uint8_t* base, uint32_t rva, uint32_t size, const ModuleMemory& memory,
                 PeResources* out)
        : base_(base),
          start_(reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(base) + rva)),
          size_(size),
          memory_(memory),
          out_(*out) {}

    void run() {
        // The whole directory must lie in module memory; after this check, within() against size_
        // is enough for every offset read from it.
        if (size_ < kDirectorySize || !memory_.holds(start_, size_)) {
            problem("the resource directory lies outside the module's memory");
            return;
        }
        const std::vector<Entry> types = entries(0, "the resource directory");
        for (const Entry& type : types) {
            if (type.named) continue;  // gauge modules use numbered types only
            std::string where = "resource type " + std::to_string(type.key);
            if (!type.directory) {
                problem(where + ": names resource data where a directory belongs");
                continue;
            }
            // A type's own entries: ids, or names.
            for (const Entry& item : entries(type.offset, where)) {
                std::string name;
                std::string what = where + (item.named ? "" : ", id " + hex(item.key));
                if (item.named && !read_name(item.key, &name)) {
                    problem(what + ": a name that lies outside the resource directory");
                    continue;
                }
                if (item.named) what += ", \"" + name + "\"";
                if (!item.directory) {
                    problem(what + ": names resource data where a directory belongs");
                    continue;
                }
                std::vector<Entry> languages = entries(item.offset, what);
                // An id with no languages is skipped without a resource.
                if (languages.empty()) continue;
                if (languages[0].directory) {
                    problem(what + ": a directory where resource data belongs");
                    continue;
                }
                // Named resources get id 0, so they can be told apart by name only.
                PeResource resource{type.key, item.named ? 0 : item.key, name, nullptr, 0};
                if (read_data(languages[0].offset, what, &resource)) out_.resources.push_back(resource);
            }
        }
    }

private:
    struct Entry {
        bool named;
        uint32_t key;      // id, or the offset of the name
        bool directory;
        uint32_t offset;   // of the subdirectory or the data entry
    };

    void problem(const std::string& p) { out_.problems.push_back(p); }
    bool within(uint64_t offset, uint64_t length) const {
        // Subtracting only after offset <= size_ keeps offset + length from being computed and
        // wrapping.
        return offset <= size_ && length <= size_ - offset;
    }

    // The entries of the directory at `offset`; none (and a problem) when it does not fit.
    // Each level is read once from the root down, so a directory that names itself is only
    // read again at the next level, never in a loop.
    std::vector<Entry> entries(uint32_t offset, const std::string& where) {
        std::vector<Entry> list;
        if (!within(offset, kDirectorySize)) {
            problem(where + ": its directory lies outside the resource directory");
            return list;
        }
        const uint8_t* d = start_ + offset;
        // The named and numbered counts are summed into one list of at most 2 × 65535 entries,
        // held in 64 bits so count * 8 cannot wrap.
        const uint64_t count = uint64_t(u16(d + 12)) + u16(d + 14);
        if (!within(uint64_t(offset) + kDirectorySize, count * kEntrySize)) {
            problem(where + ": its " + std::to_string(count) +
                    " entries run past the end of the resource directory");
            return list;
        }
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* e = d + kDirectorySize + i * kEntrySize;
            const uint32_t key = u32(e), target = u32(e + 4);
            // The key's high bit marks a name offset, and the target's high bit a subdirectory;
            // the low 31 bits are the value.
            list.push_back({(key & kHighBit) != 0, key & ~kHighBit, (target & kHighBit) != 0,
                            target & ~kHighBit});
        }
        return list;
    }

    // A name: a 16-bit length, then that many UTF-16 units (kept as bytes when below 256).
    bool read_name(uint32_t offset, std::string* name) {
        if (!within(offset, 2)) return false;
        const uint32_t length = u16(start_ + offset);
        // The whole name must fit, even though at most kMaxNameLength units are kept.
        if (!within(uint64_t(offset) + 2, uint64_t(length) * 2)) return false;
        for (uint32_t i = 0; i < length && i < kMaxNameLength; ++i) {
            const uint32_t unit = u16(start_ + offset + 2 + i * 2);
            // Units above 0xFF become '?', so each unit gives one byte of the name.
            name->push_back(unit < 0x100 ? char(unit) : '?');
        }
        return true;
    }

    bool read_data(uint32_t offset, const std::string& what, PeResource* resource) {
        if (!within(offset, kDataEntrySize)) {
            problem(what + ": its data entry lies outside the resource directory");
            return false;
        }
        // The data entry holds the data's RVA from the image base, not from the directory, and
        // then its size. A zero size is checked as one byte, so even an empty resource must point
        // into the memory.
        const uint32_t rva = u32(start_ + offset), size = u32(start_ + offset + 4);
        // As an address first: an RVA from a damaged directory may point far outside the image.
        const uint8_t* data = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(base_) + rva);
        // The bytes may lie anywhere in the image, but in it.
        if (rva == 0 || !memory_.holds(data, size == 0 ? 1 : size)) {
            problem(what + ": its " + std::to_string(size) + " bytes lie outside the module's memory");
            return false;
        }
        resource->data = data;
        resource->size = size;
        return true;
    }

    const uint8_t* base_;
    const uint8_t* start_;
    uint32_t size_;
    const ModuleMemory& memory_;
    PeResources& out_;
};

}  // namespace

PeResources read_pe_resources(const uint8_t* base, uint32_t rva, uint32_t size,
                              const ModuleMemory& memory) {
    PeResources out;
    // The walk writes into out, which outlives it.
    ResourceWalk(base, rva, size, memory, &out).run();
    return out;
}
