// libFuzzer target: the native resource pack over any bytes: every entry it hands out, and every
// resource it finds, lies inside the bytes.
#include "platform/resource_pack.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

void check_inside(const uint8_t* pack, size_t size, const ResourcePackEntry& e) {
    if (e.data < pack || e.data > pack + size || e.size > size_t(pack + size - e.data))
        __builtin_trap();
    if (e.name[32] != '\0') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    uint32_t count = resource_pack_count(bytes, size);
    ResourcePackEntry entry;
    for (uint32_t i = 0; i <= count; ++i)
        if (resource_pack_entry(bytes, size, i, &entry)) check_inside(bytes, size, entry);
    for (uint32_t id : {0x1000u, 0x2003u})
        if (resource_pack_find(bytes, size, kResourceBitmap, id, nullptr, &entry))
            check_inside(bytes, size, entry);
    for (const char* name : {"HORN", "CLICK"})
        if (resource_pack_find(bytes, size, kResourceRawData, 0, name, &entry))
            check_inside(bytes, size, entry);
    return 0;
}
