/*
 * Checks a gauge's mouse list in the module's memory, and answers questions about single entries.
 * scan_mouse_list first bounds the list with scan_module_list, which reads at most
 * kMaxMouseEntries entries up to the end entry. It then walks what was read with one flag for
 * whether a parent is open, so each entry is judged by the entries before it. mouse_box_contains
 * tests a point against one entry's box, and mouse_entry_clickable tests whether that entry's
 * routine is one a click may call.
 */
#include "host/load/mouse_list.h"

std::string mouse_kind_name(int32_t kind) {
    switch (kind) {
    case kMouseEnd: return "end";
    case kMouseParent: return "parent";
    case kMouseChild: return "child";
    case kMouseEndParent: return "end of parent";
    default: return "kind " + std::to_string(kind);
    }
}

bool mouse_box_contains(const MouseRect& e, int px, int py) {
    // 64-bit sums: a box near the ends of the 32-bit range must not wrap around.
    return px >= e.x && int64_t(px) < int64_t(e.x) + e.width && py >= e.y &&
           int64_t(py) < int64_t(e.y) + e.height;
}

bool mouse_entry_clickable(const MouseRect& e, const ModuleMemory& memory) {
    // holds_code is asked last, and only for a child that reacts to clicks and has a routine, so a
    // null routine is never looked up.
    return e.kind == kMouseChild && (e.event_flags & kMouseClick) != 0 && e.routine != nullptr &&
           memory.holds_code(e.routine);
}

MouseListScan scan_mouse_list(MouseRect* list, const ModuleMemory& memory) {
    MouseListScan scan;
    if (list == nullptr) {
        scan.problems.push_back("no mouse list");
        return scan;
    }
    // The lambda marks the end entry; extent.end says how the walk stopped, with kEnded when an
    // end entry was found.
    ListScan extent = scan_module_list(memory, list, kMaxMouseEntries,
                                       [](const MouseRect& e) { return e.kind == kMouseEnd; });
    std::string problem = list_problem("the mouse list", extent, kMaxMouseEntries, "entries");
    // When the list runs out of the module's memory, no entry is read and only the bounding
    // problem is reported.
    if (extent.end == ListScan::kOutside) {
        scan.problems.push_back(problem);
        return scan;
    }
    // count is the entries before the end entry, plus the end entry itself when found. For
    // example, parent, child, end of parent, end gives 3 + 1 = 4, so the end entry is also checked
    // for an open parent.
    const size_t count = extent.count + (extent.end == ListScan::kEnded ? 1 : 0);
    bool in_parent = false;
    for (size_t i = 0; i < count; ++i) {
        MouseRect* e = &list[i];
        scan.entries.push_back(e);
        std::string where = "mouse entry " + std::to_string(i + 1) + " (" + mouse_kind_name(e->kind) + ")";
        switch (e->kind) {
        case kMouseEnd:
            if (in_parent) scan.problems.push_back(where + ": the list ends inside a parent");
            break;
        case kMouseParent:
            if (in_parent) scan.problems.push_back(where + ": a parent inside a parent");
            // The flag is set even after a nested parent, so the nesting is reported once and the
            // next end of parent closes it.
            in_parent = true;
            break;
        case kMouseChild:
            if (!in_parent) scan.problems.push_back(where + ": a child outside any parent");
            if (e->routine == nullptr)
                scan.problems.push_back(where + ": a child without routine");
            else if (!memory.holds_code(e->routine))
                scan.problems.push_back(where + ": its routine lies outside the module's code");
            break;
        case kMouseEndParent:
            if (!in_parent) scan.problems.push_back(where + ": an end of parent without a parent");
            in_parent = false;
            break;
        default:
            scan.problems.push_back(where + ": unknown entry kind");
            break;
        }
    }
    // The bounding problem, if any, comes last, after the order problems of the entries that were
    // read.
    if (!problem.empty()) scan.problems.push_back(problem);
    return scan;
}
