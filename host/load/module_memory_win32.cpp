// Win32 form: the image's headers and sections, as its PE headers give them, each cut to what
// VirtualQuery reports the process may do there now (a module may change its own pages).
#include "host/load/module_memory.h"

#include "host/load/pe_image.h"

#include <windows.h>

namespace {

unsigned access_of_protection(DWORD protect) {
    if ((protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) return 0;
    switch (protect & 0xFF) {
    case PAGE_READONLY: return kMemoryRead;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY: return kMemoryRead | kMemoryWrite;
    case PAGE_EXECUTE: return kMemoryExecute;
    case PAGE_EXECUTE_READ: return kMemoryRead | kMemoryExecute;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: return kMemoryRead | kMemoryWrite | kMemoryExecute;
    default: return 0;
    }
}

// The committed regions of [begin, end) with their present access.
void add_present(uintptr_t begin, uintptr_t end, unsigned allowed,
                 std::vector<ModuleMemory::Range>* out) {
    for (uintptr_t at = begin; at < end;) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info) return;
        uintptr_t region_end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        if (region_end <= at) return;
        unsigned access = info.State == MEM_COMMIT ? access_of_protection(info.Protect) & allowed : 0;
        if (access != 0) out->push_back({at, region_end < end ? region_end : end, access});
        at = region_end;
    }
}

unsigned access_of_section(uint32_t characteristics) {
    return (characteristics & kPeSectionRead ? kMemoryRead : 0) |
           (characteristics & kPeSectionWrite ? kMemoryWrite : 0) |
           (characteristics & kPeSectionExecute ? kMemoryExecute : 0);
}

}  // namespace

ModuleMemory ModuleMemory::of_loaded_module(void* handle) {
    if (handle == nullptr) return ModuleMemory();
    const auto* base = static_cast<const uint8_t*>(handle);
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    // The headers are read where VirtualQuery says they can be.
    std::vector<Range> present;
    add_present(start, start + 0x1000, kMemoryRead, &present);
    const ModuleMemory headers(present);
    PeLayout layout;
    std::string ignored;
    if (!read_pe_layout(base,
                        [&](size_t offset, size_t size) { return headers.holds(base + offset, size); },
                        &layout, &ignored))
        return ModuleMemory();
    std::vector<Range> ranges;
    add_present(start, start + layout.headers_size, kMemoryRead, &ranges);
    for (const PeSection& s : layout.sections)
        add_present(start + s.rva, start + s.rva + s.size, access_of_section(s.characteristics), &ranges);
    return ModuleMemory(ranges);
}
