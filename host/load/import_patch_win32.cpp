#include "host/load/import_patch_win32.h"

#include "host/load/pe_imports.h"

#include <cstring>
#include <vector>

namespace {

// The headers of a loaded module lie in its first page.
constexpr size_t kHeaderBytes = 4096;

// Writes one address into a slot of the module's import address table, which the loader may
// have left read-only.
bool write_slot(void* slot, void* address) {
    DWORD old = 0;
    // The slot's protection is changed only for the write and put back afterwards.
    if (!VirtualProtect(slot, sizeof address, PAGE_READWRITE, &old)) return false;
    std::memcpy(slot, &address, sizeof address);
    DWORD ignored = 0;
    VirtualProtect(slot, sizeof address, old, &ignored);
    return true;
}

}  // namespace

bool redirect_imports(HMODULE module, const std::string& dll, const ImportStandIn* stand_ins,
                      size_t count, std::string* error) {
    const auto* image = reinterpret_cast<const uint8_t*>(module);
    const size_t size = pe_image_size(image, kHeaderBytes);
    if (size == 0) {
        *error = "its headers in memory are not those of a module";
        return false;
    }
    std::vector<PeImport> imports;
    if (!pe_image_imports(image, size, dll, &imports, error)) return false;
    std::vector<std::pair<size_t, void*>> writes;
    for (const PeImport& import : imports) {
        const ImportStandIn* found = nullptr;
        for (size_t i = 0; i < count && found == nullptr; ++i)
            if (import.function.empty() ? import.ordinal == stand_ins[i].ordinal
                                        : import.function == stand_ins[i].function)
                found = &stand_ins[i];
        if (found == nullptr) {
            *error = "it imports " +
                     (import.function.empty() ? "ordinal " + std::to_string(import.ordinal)
                                              : import.function) +
                     " from " + dll + ", which this host does not stand in for";
            return false;
        }
        writes.emplace_back(import.slot, found->address);
    }
    for (const auto& [slot, address] : writes) {
        // slot is an offset from the module's base address, so it is added to the image address.
        if (!write_slot(const_cast<uint8_t*>(image) + slot, address)) {
            *error = "its import address table cannot be written";
            return false;
        }
    }
    return true;
}
