// Reading a PE image as the Windows loader mapped it (its headers at the module handle, each
// section at its RVA): the section table, and the resource directory walked into a list of
// resources. Every read is checked first (against `readable`, or the module's memory), so a
// damaged header or resource directory gives problems in words, never a read outside the image.
// Portable: the Win32 host reads its loaded modules with it, and the fuzz tests feed it bytes.
#pragma once

#include "host/load/module_memory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PeSection {
    uint32_t rva;
    uint32_t size;            // bytes in memory (the virtual size, else the raw size)
    uint32_t characteristics; // IMAGE_SCN_* bits
    uint32_t raw_offset;      // where its bytes are in the file
    uint32_t raw_size;        // how many bytes the file holds (the rest is zero in memory)
};

struct PeLayout {
    uint32_t headers_size = 0;
    std::vector<PeSection> sections;
    uint32_t resource_rva = 0;   // the resource directory; 0 when the image has none
    uint32_t resource_size = 0;
};

constexpr uint32_t kPeSectionExecute = 0x20000000;
constexpr uint32_t kPeSectionRead = 0x40000000;
constexpr uint32_t kPeSectionWrite = 0x80000000;

// Reads the headers of the image at `base`; `readable(offset, size)` tells whether the bytes at
// that offset from `base` may be read. False with *error set for anything malformed.
bool read_pe_layout(const uint8_t* base, const std::function<bool(size_t, size_t)>& readable,
                    PeLayout* out, std::string* error);

struct PeResource {
    uint32_t type;      // numbered types only (2 = bitmap, 10 = raw data)
    uint32_t id;        // 0 for a named resource
    std::string name;   // empty for a numbered resource; named ones as stored (upper case)
    const uint8_t* data;
    uint32_t size;
};

struct PeResources {
    std::vector<PeResource> resources;  // in directory order, one language each
    std::vector<std::string> problems;  // each part of the directory that could not be used
};

// Walks the three levels (type, name or id, language) of the resource directory of the image at
// `base`. Each directory, entry, name and data entry must lie within the directory's
// [rva, rva + size), each resource's bytes in the module's readable memory; what does not is
// left out and named in `problems`.
PeResources read_pe_resources(const uint8_t* base, uint32_t rva, uint32_t size,
                              const ModuleMemory& memory);
