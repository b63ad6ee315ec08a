// What a valid gauge module is: one definition, used by the live host before it runs a module and
// by inspect, which reports every problem. A module with a fatal problem cannot be run at all (no
// gauge, no services entry, no root, a routine missing); others are reported but run.
#pragma once

#include "framework/gauge_records.h"
#include "host/load/module_file.h"

#include <string>
#include <vector>

struct ModuleCheck {
    GaugeHeader* gauge = nullptr;           // the one gauge the linkage lists, when it can be read
    ElementHeader* root = nullptr;          // its root element, when it can be read and written
    std::string name;                       // the gauge's name (cut to kMaxNameLength bytes)
    bool has_name = false;                  // the header names one, and it could be read
    ImportEntry* services_entry = nullptr;  // the ImportTable entry that receives the services
    size_t import_count = 0;                // ImportTable entries before its end
    std::vector<std::string> problems;      // every record not as it should be, in reading order
    std::string fatal;                      // the first problem that keeps the module from running

    bool runnable() const { return fatal.empty(); }
};

ModuleCheck check_module(const ModuleFile& module);

// The seven routines of a gauge header in their order, with whether each is present.
struct GaugeRoutine {
    const char* name;
    bool present;
};
std::vector<GaugeRoutine> gauge_routines(const GaugeHeader& gauge);
