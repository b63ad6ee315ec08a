// Native form: the loaded object's PT_LOAD segments, found by dl_iterate_phdr, each cut to the
// pages that /proc/self/maps says the process may touch now (the loader leaves the RELRO part
// read-only, holes between segments inaccessible, and a module may change its own pages). When
// /proc cannot be read, the segments' own flags stand, the RELRO part taken as read-only.
#include "host/load/module_memory.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Search {
    const link_map* object;
    std::vector<ModuleMemory::Range> segments;
    bool found = false;
};

unsigned access_of(ElfW(Word) flags) {
    return (flags & PF_R ? kMemoryRead : 0) | (flags & PF_W ? kMemoryWrite : 0) |
           (flags & PF_X ? kMemoryExecute : 0);
}

int collect_segments(dl_phdr_info* info, size_t, void* data) {
    Search* search = static_cast<Search*>(data);
    if (info->dlpi_addr != search->object->l_addr || info->dlpi_name == nullptr ||
        search->object->l_name == nullptr ||
        std::strcmp(info->dlpi_name, search->object->l_name) != 0)
        return 0;
    search->found = true;
    std::vector<ModuleMemory::Range> relro;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        uintptr_t begin = uintptr_t(info->dlpi_addr + h.p_vaddr);
        ModuleMemory::Range r{begin, begin + uintptr_t(h.p_memsz), access_of(h.p_flags)};
        if (h.p_type == PT_LOAD) search->segments.push_back(r);
        if (h.p_type == PT_GNU_RELRO) relro.push_back(r);
    }
    // The loader makes whole pages of the RELRO part read-only after relocating.
    for (const ModuleMemory::Range& r : relro) {
        const uintptr_t page = 4096;
        uintptr_t begin = r.begin & ~(page - 1), end = r.end & ~(page - 1);
        std::vector<ModuleMemory::Range> cut;
        for (const ModuleMemory::Range& s : search->segments) {
            if (s.end <= begin || s.begin >= end || !(s.access & kMemoryWrite)) {
                cut.push_back(s);
                continue;
            }
            if (s.begin < begin) cut.push_back({s.begin, begin, s.access});
            cut.push_back({std::max(s.begin, begin), std::min(s.end, end),
                           s.access & ~unsigned(kMemoryWrite)});
            if (s.end > end) cut.push_back({end, s.end, s.access});
        }
        search->segments = cut;
    }
    return 1;
}

// The process's mappings with their present access, or false when /proc is not there.
bool read_mappings(std::vector<ModuleMemory::Range>* out) {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return false;
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long begin = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &begin, &end, perms) != 3) continue;
        unsigned access = (perms[0] == 'r' ? kMemoryRead : 0) |
                          (perms[1] == 'w' ? kMemoryWrite : 0) |
                          (perms[2] == 'x' ? kMemoryExecute : 0);
        out->push_back({uintptr_t(begin), uintptr_t(end), access});
        // A line longer than the buffer: skip its rest.
        while (std::strchr(line, '\n') == nullptr && std::fgets(line, sizeof line, maps) != nullptr) {
        }
    }
    std::fclose(maps);
    return true;
}

}  // namespace

ModuleMemory ModuleMemory::of_loaded_module(void* handle) {
    link_map* object = nullptr;
    if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &object) != 0 || object == nullptr)
        return ModuleMemory();
    Search search{object, {}};
    dl_iterate_phdr(&collect_segments, &search);
    if (!search.found) return ModuleMemory();

    std::vector<Range> mappings;
    if (!read_mappings(&mappings)) return ModuleMemory(search.segments);
    // Each segment keeps what both its flags and the present mapping allow.
    std::vector<Range> ranges;
    for (const Range& s : search.segments)
        for (const Range& m : mappings) {
            uintptr_t begin = std::max(s.begin, m.begin), end = std::min(s.end, m.end);
            if (begin < end) ranges.push_back({begin, end, s.access & m.access});
        }
    return ModuleMemory(ranges);
}
