// Points a loaded module's imports from one DLL to functions of the host (stand-ins), by
// rewriting the module's import address table: the module then calls the host where it would
// have called the DLL. The walk of the import directory is bounded (host/load/pe_imports.h).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct ImportStandIn {
    const char* function;  // the name the DLL exports it by
    uint16_t ordinal;      // its ordinal in the DLL, for a module that imports it by number
    void* address;         // the host's function
};

// Every import of `module` from `dll` must have a stand-in in `stand_ins`; then each slot is
// rewritten and true is returned (also when the module imports nothing from `dll`). Otherwise
// nothing is written and *error names the import without a stand-in, or what is wrong with the
// import directory.
bool redirect_imports(HMODULE module, const std::string& dll, const ImportStandIn* stand_ins,
                      size_t count, std::string* error);
