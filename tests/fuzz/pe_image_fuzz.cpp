// libFuzzer target: PE headers and resource directories over any bytes, read as an image mapped
// at the bytes: nothing is read outside them, and every resource handed out lies inside them.
#include "host/load/pe_image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void walk(const uint8_t* bytes, size_t size, uint32_t rva, uint32_t length, const ModuleMemory& memory) {
    PeResources found = read_pe_resources(bytes, rva, length, memory);
    for (const PeResource& r : found.resources)
        if (r.data < bytes || r.data > bytes + size || r.size > size_t(bytes + size - r.data))
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(bytes);
    const ModuleMemory memory({{begin, begin + size, kMemoryRead}});
    // As an image with headers: the resource directory its headers name.
    PeLayout layout;
    std::string error;
    if (read_pe_layout(bytes, [&](size_t offset, size_t length) {
            return offset <= size && length <= size - offset;
        }, &layout, &error) && layout.resource_rva != 0)
        walk(bytes, size, layout.resource_rva, layout.resource_size, memory);
    // As a bare resource directory.
    walk(bytes, size, 0, uint32_t(size), memory);
    return 0;
}
