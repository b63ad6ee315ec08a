// Reading a gauge's mouse list: its entries up to the end-of-list entry, and whether they come
// in the order the host understands (a parent, its children, the end of the parent; then the
// end of the list). Entries are read only within the module's memory.
#pragma once

#include "framework/gauge_records.h"
#include "host/load/module_memory.h"
#include "host/load/record_limits.h"

#include <string>
#include <vector>

struct MouseListScan {
    std::vector<MouseRect*> entries;    // every entry read, the end-of-list entry included
    std::vector<std::string> problems;  // empty for a well-ordered list
};

MouseListScan scan_mouse_list(MouseRect* list, const ModuleMemory& memory);

// Whether a click in the entry calls its routine: a child entry that reacts to clicks, with a
// routine in the module's code.
bool mouse_entry_clickable(const MouseRect& entry, const ModuleMemory& memory);

// "parent", "child", "end of parent", "end"; "kind N" for others.
std::string mouse_kind_name(int32_t kind);

// True when a click at (x, y) falls in the entry's box: x <= px < x + w, y <= py < y + h.
bool mouse_box_contains(const MouseRect& entry, int px, int py);
