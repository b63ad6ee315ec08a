// The parts of the module loader that both forms share.
#include "host/load/module_file.h"

bool ModuleFile::check_exports(const std::string& name, std::string* error) const {
    // The records are read (and the import table written) by their layout.
    const char* unusable =
        place_of(memory_, linkage_) != RecordPlace::kInside
            ? "Linkage is not a readable record of its size"
        : place_of(memory_, import_table_, 2 * sizeof(ImportEntry), alignof(ImportEntry),
                   kMemoryRead | kMemoryWrite) != RecordPlace::kInside
            ? "ImportTable is not writable data with room for one entry and its end"
            : nullptr;
    if (unusable == nullptr) return true;
    *error = name + ": not a gauge module: " + unusable;
    return false;
}
