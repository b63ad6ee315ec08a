/*
 * Finds one resource in a PE file read as a flat file, without laying it out as an image.
 * PeFile::open checks the headers and records where the section table and the resource directory
 * are. map translates an RVA range to a file offset through the section whose raw bytes hold all
 * of it. pe_find_resource descends the three directory levels through directory_entry: it matches
 * the type id, then the resource id, then takes the first language, and finally maps the data
 * entry and the resource's bytes. It returns their file offset and size, not a copy.
 */
#include "host/load/pe_resources.h"

namespace {

constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr uint32_t kNamedEntryBit = 0x80000000u;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(u16(p)) | uint32_t(u16(p + 2)) << 16; }

class PeFile {
public:
    PeFile(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    // Reads the headers; false with *error when they are not those of a PE file.
    bool open(std::string* error) {
        if (size_ < 0x40 || bytes_[0] != 'M' || bytes_[1] != 'Z')
            return fail(error, "not a PE file (no MZ header)");
        const size_t pe = u32(bytes_ + 0x3C);
        // The signature and the whole 20-byte COFF header must be in the file before either is
        // read.
        if (!within(pe, 4 + kCoffHeaderSize) || bytes_[pe] != 'P' || bytes_[pe + 1] != 'E' ||
            bytes_[pe + 2] != 0 || bytes_[pe + 3] != 0)
            return fail(error, "not a PE file (no PE signature)");
        const uint8_t* coff = bytes_ + pe + 4;
        sections_ = u16(coff + 2);
        const size_t optional_size = u16(coff + 16);
        const size_t optional = pe + 4 + kCoffHeaderSize;
        if (!within(optional, optional_size) || optional_size < 2)
            return fail(error, "the optional header runs past the end of the file");
        const uint16_t magic = u16(bytes_ + optional);
        // The data directories start at 96 (PE32) or 112 (PE32+); 0 marks an unknown kind.
        const size_t directories = magic == kMagicPe32 ? 96 : magic == kMagicPe32Plus ? 112 : 0;
        if (directories == 0) return fail(error, "unknown optional header kind");
        if (optional_size < directories) return fail(error, "the optional header is too short");
        const uint32_t count = u32(bytes_ + optional + directories - 4);
        // The resource directory is index 2. For PE32 its RVA is at 96 + 16 = 112 and its size at
        // 116; both are read only when the count exceeds 2 and the header reaches 120 bytes.
        if (count > kResourceDirectoryIndex &&
            optional_size >= directories + 8 * (kResourceDirectoryIndex + 1)) {
            const uint8_t* d = bytes_ + optional + directories + 8 * kResourceDirectoryIndex;
            resource_rva_ = u32(d);
            resource_size_ = u32(d + 4);
        }
        // The section table follows the optional header at its declared size, not at the end of
        // the directories.
        section_table_ = optional + optional_size;
        if (!within(section_table_, size_t(sections_) * kSectionHeaderSize))
            return fail(error, "the section table runs past the end of the file");
        return true;
    }

    // A zero RVA or a zero size each mean no resources.
    bool has_resources() const { return resource_rva_ != 0 && resource_size_ != 0; }
    uint32_t resource_rva() const { return resource_rva_; }

    // The file offset of `bytes` bytes at address `rva`; false when no section holds them all
    // in its bytes in the file.
    bool map(uint64_t rva, size_t bytes, size_t* offset) const {
        for (size_t i = 0; i < sections_; ++i) {
            const uint8_t* s = bytes_ + section_table_ + i * kSectionHeaderSize;
            const uint64_t address = u32(s + 12);
            const uint64_t raw_size = u32(s + 16);
            const uint64_t raw = u32(s + 20);
            // Only raw bytes count, so a range in a section's zero-filled tail past raw_size is
            // not found. 64-bit sums keep rva + bytes from wrapping. For example, a section at
            // 0x1000 with 0x200 raw bytes at file offset 0x400 maps rva 0x1010 to 0x410.
            if (rva < address || rva + bytes > address + raw_size) continue;
            const uint64_t at = raw + (rva - address);
            // The first section that holds the range decides: a raw offset past the file fails
            // here, and later sections are not tried.
            if (at > size_ || !within(size_t(at), bytes)) return false;
            *offset = size_t(at);
            return true;
        }
        return false;
    }

    const uint8_t* at(size_t offset) const { return bytes_ + offset; }

private:
    bool within(size_t offset, size_t bytes) const {
        return offset <= size_ && bytes <= size_ - offset;
    }
    static bool fail(std::string* error, const char* what) {
        *error = what;
        return false;
    }
    const uint8_t* bytes_;
    size_t size_;
    size_t sections_ = 0;
    size_t section_table_ = 0;
    uint32_t resource_rva_ = 0;
    uint32_t resource_size_ = 0;
};

enum class Step { kFound, kAbsent, kMalformed };

// In the resource directory at `directory` (an offset from the start of the resource section),
// the entry with numeric id `id`, or the first entry when `first` is set; *target is the
// offset it points to and *subdirectory whether that is a further directory.
Step directory_entry(const PeFile& file, uint32_t directory, uint32_t id, bool first,
                     uint32_t* target, bool* subdirectory, std::string* error) {
    size_t at = 0;
    // Directory offsets are relative to the start of the resource directory, so its RVA is added
    // before mapping.
    if (!file.map(uint64_t(file.resource_rva()) + directory, kDirectoryHeaderSize, &at)) {
        *error = "a resource directory lies outside the file";
        return Step::kMalformed;
    }
    const size_t named = u16(file.at(at + 12));
    const size_t numbered = u16(file.at(at + 14));
    size_t table = 0;
    // The whole entry table is mapped at once, so every entry read below lies within it.
    if (!file.map(uint64_t(file.resource_rva()) + directory + kDirectoryHeaderSize,
                  (named + numbered) * kDirectoryEntrySize, &table)) {
        *error = "a resource directory's entries lie outside the file";
        return Step::kMalformed;
    }
    for (size_t i = 0; i < named + numbered; ++i) {
        const uint8_t* e = file.at(table + i * kDirectoryEntrySize);
        const uint32_t name = u32(e);
        // When searching, named entries (high bit set) never match an id. With first set, the very
        // first entry is taken, named or not.
        if (!first && ((name & kNamedEntryBit) || name != id)) continue;
        const uint32_t offset = u32(e + 4);
        *subdirectory = (offset & kSubdirectoryBit) != 0;
        *target = offset & ~kSubdirectoryBit;
        return Step::kFound;
    }
    return Step::kAbsent;
}

}  // namespace

PeLookup pe_find_resource(const uint8_t* bytes, size_t size, uint32_t type, uint32_t id,
                          PeResource* out, std::string* error) {
    // A null buffer is treated as empty, so open fails on its size check without reading.
    if (bytes == nullptr) size = 0;
    PeFile file(bytes, size);
    if (!file.open(error)) return PeLookup::kMalformed;
    if (!file.has_resources()) return PeLookup::kAbsent;
    // Type, then name, then the first language; the first two are directories, the third
    // points to the data entry.
    uint32_t offset = 0;
    // keys[2] goes unused, because level 2 takes the first entry.
    const uint32_t keys[3] = {type, id, 0};
    for (int level = 0; level < 3; ++level) {
        bool subdirectory = false;
        switch (directory_entry(file, offset, keys[level], level == 2, &offset, &subdirectory,
                                error)) {
        case Step::kAbsent:
            return PeLookup::kAbsent;
        case Step::kMalformed:
            return PeLookup::kMalformed;
        case Step::kFound:
            break;
        }
        // Levels 0 and 1 must point to subdirectories, and level 2 to a data entry.
        if (subdirectory != (level < 2)) {
            *error = level < 2 ? "a resource directory entry points to data, not a directory"
                               : "a resource language entry points to a directory, not data";
            return PeLookup::kMalformed;
        }
    }
    size_t entry = 0;
    if (!file.map(uint64_t(file.resource_rva()) + offset, kDataEntrySize, &entry)) {
        *error = "a resource data entry lies outside the file";
        return PeLookup::kMalformed;
    }
    // The data entry gives the RVA and size of the bytes, which map may find in any section.
    const uint32_t data_rva = u32(file.at(entry));
    const uint32_t data_size = u32(file.at(entry + 4));
    size_t data = 0;
    if (!file.map(data_rva, data_size, &data)) {
        *error = "a resource's bytes lie outside the file";
        return PeLookup::kMalformed;
    }
    // The result is a file offset into bytes, not a pointer; the resource is [offset, offset +
    // size) in the file.
    out->offset = data;
    out->size = data_size;
    return PeLookup::kFound;
}
