// The element tree of a gauge in drawing order: an element before its child list, the list in
// order, each child followed by its own children (depth first). The walk guards against trees
// that are not trees: an element met a second time (in two lists, or in a cycle) is left out
// and reported, and so are child lists without an end. Every record is read only once it is
// known to lie in the module's memory: an element whose record does not is left out (with its
// children) and reported.
#pragma once

#include "framework/gauge_records.h"
#include "host/load/module_memory.h"
#include "host/load/record_limits.h"

#include <string>
#include <vector>

struct TreeEntry {
    ElementHeader* element;
    int parent;                     // index in the drawing order; -1 for the root
    bool routines_callable = true;  // every routine the record names lies in the module's code
};

struct ElementTree {
    std::vector<TreeEntry> order;       // drawing order
    std::vector<std::string> problems;  // what makes it not a well-formed tree
};

ElementTree walk_element_tree(ElementHeader* root, const ModuleMemory& memory);

// The size of an element record of a known kind; sizeof(ElementHeader) for others.
size_t element_record_size(int32_t kind);

bool is_known_kind(int32_t kind);
// "static", "needle", "string", "icon", "sprite"; "kind N" for others.
std::string kind_name(int32_t kind);
// How messages name an element: "icon 0x2000", "string at (9,15)".
std::string describe_element(const ElementHeader& element);
// Whether an icon can ever show state `state`: one without update routine and without source
// variable always shows its first state, so its other states need no bitmap.
bool icon_state_can_show(const IconElement& icon, int32_t state);
// An id as messages print it: "0x2003".
std::string hex_id(uint32_t id);
