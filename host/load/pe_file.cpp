/*
 * Finds a resource in a PE file without loading it. The file's headers and sections are laid out
 * as an image in a zeroed buffer, and that buffer is searched with the same resource walk used for
 * loaded modules. read_pe_layout checks the headers against the file's size through in_file. Each
 * section's file bytes are copied to its RVA and the rest of the buffer stays zero. The buffer is
 * then wrapped as read-only module memory, so read_pe_resources reads nothing past it, and the
 * first resource with the wanted numeric type and id and no name is copied out.
 */
#include "host/load/pe_file.h"

#include "host/load/pe_image.h"

#include <algorithm>
#include <cstring>

namespace {

// No gauge module comes near this; a larger image in the headers is damage.
constexpr uint64_t kMaxImageBytes = uint64_t(64) << 20;

}  // namespace

PeLookup pe_file_resource(const uint8_t* file, size_t file_size, uint32_t type, uint32_t id,
                          std::vector<uint8_t>* bytes, std::string* error) {
    PeLayout layout;
    auto in_file = [&](size_t offset, size_t size) { return offset <= file_size && size <= file_size - offset; };
    if (!read_pe_layout(file, in_file, &layout, error)) return PeLookup::kMalformed;

    uint64_t image_size = layout.headers_size;
    // The image ends at the furthest section end, or at the end of the headers if that is larger.
    // For example, headers of 0x400 bytes and a section at RVA 0x3000 of 0x200 bytes give 0x3200.
    for (const PeSection& s : layout.sections) image_size = std::max<uint64_t>(image_size, uint64_t(s.rva) + s.size);
    if (image_size > kMaxImageBytes) {
        *error = "the image's sections reach beyond " + std::to_string(kMaxImageBytes >> 20) + " MiB";
        return PeLookup::kMalformed;
    }
    std::vector<uint8_t> image(size_t(image_size), 0);
    std::memcpy(image.data(), file, std::min<size_t>({size_t(layout.headers_size), file_size, image.size()}));
    for (const PeSection& s : layout.sections) {
        // Only the bytes that are both in the file and inside the section's memory size are
        // copied, so the copy stays within both the file and the image.
        const size_t take = std::min(s.raw_size, s.size);
        if (!in_file(s.raw_offset, take)) {
            *error = "a section's bytes lie beyond the end of the file";
            return PeLookup::kMalformed;
        }
        std::memcpy(image.data() + s.rva, file + s.raw_offset, take);
    }
    if (layout.resource_rva == 0) return PeLookup::kAbsent;
    if (uint64_t(layout.resource_rva) + layout.resource_size > image.size()) {
        *error = "the resource directory lies outside the image";
        return PeLookup::kMalformed;
    }
    const auto begin = reinterpret_cast<uintptr_t>(image.data());
    const ModuleMemory memory({{begin, begin + image.size(), kMemoryRead}});
    PeResources found = read_pe_resources(image.data(), layout.resource_rva, layout.resource_size, memory);
    for (const PeResource& r : found.resources) {
        if (r.type != type || r.id != id || !r.name.empty()) continue;
        bytes->assign(r.data, r.data + r.size);
        return PeLookup::kFound;
    }
    // Problems are reported only when no match was found; a usable match wins over damage
    // elsewhere in the directory.
    if (!found.problems.empty()) {
        *error = found.problems.front();
        return PeLookup::kMalformed;
    }
    return PeLookup::kAbsent;
}
