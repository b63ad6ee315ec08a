// libFuzzer target: the ELF reader over any bytes finds sections only inside them, and says of
// any file whether the loader could map it whole, without reading outside it.
#include "host/load/elf_sections.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    ElfSection section;
    std::string error;
    for (const char* name : {"gauge_resources", ".dynsym", ""}) {
        if (elf64_find_section(bytes, size, name, &section, &error) == ElfLookup::kFound &&
            (section.offset > size || section.size > size - section.offset))
            __builtin_trap();
    }
    elf64_segments_within_file(bytes, size, &error);
    return 0;
}
