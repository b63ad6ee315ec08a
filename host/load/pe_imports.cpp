/*
 * Finds every function imported from one DLL in a mapped PE image, given as bytes and a size,
 * together with the offset of each function's address table slot. read_headers checks the DOS, PE
 * and optional headers, then takes SizeOfImage and the import directory's RVA. pe_image_size
 * returns the first of these, and pe_image_imports walks the second. Since the image is laid out
 * as mapped, RVAs serve directly as offsets, and each is checked with within() before its bytes
 * are read. Descriptors are scanned until the all-zero one; for the matching DLL, its name table
 * and address table are walked in step until a zero entry.
 */
#include "host/load/pe_imports.h"

namespace {

constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kDescriptorSize = 20;
constexpr uint32_t kImportDirectoryIndex = 1;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(u16(p)) | uint32_t(u16(p + 2)) << 16; }
uint64_t u64(const uint8_t* p) { return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32; }

// Tells whether [offset, offset + bytes) fits in size, without forming the sum that could wrap.
bool within(size_t size, uint64_t offset, uint64_t bytes) {
    return offset <= size && bytes <= size - offset;
}

struct Headers {
    size_t optional = 0;
    bool wide = false;  // PE32+: 8-byte table entries
    uint32_t image_size = 0;
    uint32_t imports = 0;  // address of the import directory; 0 for none
};

bool read_headers(const uint8_t* image, size_t size, Headers* h, std::string* error) {
    if (image == nullptr || size < 0x40 || image[0] != 'M' || image[1] != 'Z') {
        *error = "not a PE image (no MZ header)";
        return false;
    }
    const uint32_t pe = u32(image + 0x3C);
    if (!within(size, pe, 4 + kCoffHeaderSize) || u32(image + pe) != 0x00004550) {
        *error = "not a PE image (no PE signature)";
        return false;
    }
    // SizeOfOptionalHeader, at offset 16 of the COFF header.
    const size_t optional_size = u16(image + pe + 4 + 16);
    h->optional = pe + 4 + kCoffHeaderSize;
    if (optional_size < 2 || !within(size, h->optional, optional_size)) {
        *error = "the optional header lies outside the image";
        return false;
    }
    const uint16_t magic = u16(image + h->optional);
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) {
        *error = "unknown optional header kind";
        return false;
    }
    h->wide = magic == kMagicPe32Plus;
    // Where the data directories start: 96 for PE32 and 112 for PE32+. Their count sits in the 4
    // bytes just before.
    const size_t directories = h->wide ? 112 : 96;
    if (optional_size < directories) {
        *error = "the optional header is too short";
        return false;
    }
    // SizeOfImage, at offset 56 in both kinds.
    h->image_size = u32(image + h->optional + 56);
    const uint32_t count = u32(image + h->optional + directories - 4);
    // The import directory is index 1. For example, PE32 reads its RVA at 96 + 8 = 104, which
    // needs optional_size >= 112.
    if (count > kImportDirectoryIndex &&
        optional_size >= directories + 8 * (kImportDirectoryIndex + 1))
        h->imports = u32(image + h->optional + directories + 8 * kImportDirectoryIndex);
    return true;
}

// The NUL-terminated text at `offset`; false when it has no end within the image.
bool text_at(const uint8_t* image, size_t size, uint64_t offset, std::string* out) {
    out->clear();
    // Bounded by size: a text that runs to the end of the image without a NUL fails.
    for (uint64_t p = offset; p < size; ++p) {
        if (image[p] == 0) return true;
        *out += char(image[p]);
    }
    return false;
}

bool same_without_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

size_t pe_image_size(const uint8_t* image, size_t available) {
    Headers h;
    std::string ignored;
    return read_headers(image, available, &h, &ignored) ? h.image_size : 0;
}

bool pe_image_imports(const uint8_t* image, size_t size, const std::string& dll,
                      std::vector<PeImport>* out, std::string* error) {
    out->clear();
    Headers h;
    if (!read_headers(image, size, &h, error)) return false;
    if (h.imports == 0) return true;
    const size_t entry_size = h.wide ? 8 : 4;
    // The descriptors end with one of zeros; each is inside the image, so the walk ends there
    // at the latest.
    for (uint64_t d = h.imports;; d += kDescriptorSize) {
        if (!within(size, d, kDescriptorSize)) {
            *error = "the import directory has no end within the image";
            return false;
        }
        const uint32_t names = u32(image + d);
        const uint32_t name = u32(image + d + 12);
        const uint32_t slots = u32(image + d + 16);
        // The all-zero descriptor ends the list.
        if (names == 0 && name == 0 && slots == 0) return true;
        std::string imported;
        if (!text_at(image, size, name, &imported)) {
            *error = "an imported DLL's name has no end within the image";
            return false;
        }
        // Other DLLs are skipped, but only after their names were checked to end within the image.
        if (!same_without_case(imported, dll)) continue;
        if (names == 0) {
            *error = "the imports from " + imported + " have no name table";
            return false;
        }
        // Name table entries and address slots run in parallel, entry i with slot i. In PE32, for
        // example, entry 2 is at names + 8 and its slot at slots + 8.
        for (uint64_t i = 0;; ++i) {
            const uint64_t entry = names + i * entry_size;
            const uint64_t slot = slots + i * entry_size;
            if (!within(size, entry, entry_size) || !within(size, slot, entry_size)) {
                *error = "the imports from " + imported + " have no end within the image";
                return false;
            }
            const uint64_t value = h.wide ? u64(image + entry) : u32(image + entry);
            if (value == 0) break;
            PeImport import;
            import.slot = size_t(slot);
            // The ordinal flag is the top bit: bit 63 for PE32+, bit 31 for PE32.
            const uint64_t by_ordinal = h.wide ? uint64_t(1) << 63 : uint64_t(1) << 31;
            // An ordinal import keeps the low 16 bits. Otherwise the low 31 bits address a 2-byte
            // hint followed by the NUL-terminated name.
            if (value & by_ordinal) {
                import.ordinal = uint16_t(value);
            } else if (!text_at(image, size, (value & 0x7FFFFFFF) + 2, &import.function)) {
                *error = "a function name imported from " + imported +
                         " has no end within the image";
                return false;
            }
            out->push_back(std::move(import));
        }
    }
}
