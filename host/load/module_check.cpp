/*
 * Decides whether a loaded gauge module can run, and gathers every problem found along the way.
 * check_module reads the linkage, then the import table, then the one gauge header the linkage
 * lists. Each pointer is checked with place_of or a bounded scan against the module's memory
 * before it is followed. The header's own checks run only once the header lies in readable memory.
 * Problems go to problems in reading order, and the first fatal one goes to fatal, which
 * runnable() tests.
 */
#include "host/load/module_check.h"

#include "host/load/element_tree.h"
#include "host/load/record_limits.h"

// The order here pairs by position with the in_code table in check_module, so both must list the
// routines in the same order.
std::vector<GaugeRoutine> gauge_routines(const GaugeHeader& g) {
    return {{"query", g.query != nullptr},       {"install", g.install != nullptr},
            {"initialize", g.initialize != nullptr}, {"update", g.update != nullptr},
            {"generate", g.generate != nullptr}, {"draw", g.draw != nullptr},
            {"kill", g.kill != nullptr}};
}

ModuleCheck check_module(const ModuleFile& module) {
    ModuleCheck c;
    const ModuleMemory& memory = module.memory();
    // Every problem is recorded, but only the first fatal one becomes c.fatal; later fatal
    // problems appear in problems alone.
    auto problem = [&](const std::string& text, bool fatal) {
        c.problems.push_back(text);
        if (fatal && c.fatal.empty()) c.fatal = text;
    };

    // Linkage is dereferenced without a check here, because ModuleFile::open returns a file only
    // after check_exports has found Linkage to be a readable record of its size.
    const ModuleLinkage& l = *module.linkage();
    if (l.module_id != kModuleIdentifier)
        problem("Linkage: module identifier " + hex_id(uint32_t(l.module_id)) + ", expected 0x13", true);
    if (l.zero[0] != 0 || l.zero[1] != 0 || l.zero[2] != 0) problem("Linkage: words 4 to 6 are not 0", false);
    if (l.module_init != nullptr && !memory.holds_code(l.module_init))
        problem("Linkage: the module initialisation routine lies outside the module's code", true);
    if (l.module_deinit != nullptr && !memory.holds_code(l.module_deinit))
        problem("Linkage: the module de-initialisation routine lies outside the module's code", true);
    if (l.gauges[0] == nullptr) {
        problem("Linkage: lists no gauge header", true);
    } else {
        if (l.gauges[1] != nullptr) problem("Linkage: the gauge list has no end after its one gauge", false);
        const RecordPlace place = place_of(memory, l.gauges[0]);
        // The header is kept only when it is wholly readable and aligned; otherwise c.gauge stays
        // null and every header check below is skipped.
        if (place == RecordPlace::kInside) c.gauge = l.gauges[0];
        else problem("Linkage: the gauge header " + place_problem(place), true);
    }

    ImportEntry* table = module.import_table();
    // The scan stops at the first entry whose id is 0, at kMaxImportEntries, or where readable
    // memory ends, whichever comes first.
    const ListScan scan = scan_module_list(memory, table, kMaxImportEntries,
                                           [](const ImportEntry& e) { return e.id == 0; });
    c.import_count = scan.count;
    // Only entries before the end are searched; when several carry the services id, the last one
    // is kept.
    for (size_t i = 0; i < scan.count; ++i)
        if (table[i].id == kPanelServicesImportId) c.services_entry = &table[i];
    const std::string unended = list_problem("ImportTable", scan, kMaxImportEntries, "entries");
    if (!unended.empty()) problem(unended, true);
    if (c.services_entry == nullptr) problem("ImportTable: no entry 0x0000000F", true);
    else if (c.services_entry->pointer != nullptr) problem("ImportTable: entry 0x0000000F is not null at load", false);

    if (c.gauge == nullptr) return c;
    const GaugeHeader& g = *c.gauge;
    if (g.version != kGaugeHeaderVersion)
        problem("gauge header: version " + hex_id(uint32_t(g.version)) + ", expected 0x262", false);
    std::string name;
    // A null name is not fatal, while a name that leads outside the module or has no end is; a
    // name longer than kMaxNameLength is only cut.
    const std::string name_problem = read_module_text(memory, g.name, kMaxNameLength, &name);
    if (g.name == nullptr) problem("gauge header: no name", false);
    else if (!name_problem.empty()) problem("gauge header: the name " + name_problem, true);
    else c.name = name, c.has_name = true;
    const RecordPlace slot = place_of(memory, g.root);
    if (g.root == nullptr) {
        problem("gauge header: no root element slot", true);
    } else if (slot != RecordPlace::kInside) {
        problem("gauge header: the root element slot " + place_problem(slot), true);
    } else if (*g.root == nullptr) {
        problem("gauge header: the root element slot is empty", true);
    } else {
        // The host writes the installed size into the root: it must be the module's writable data.
        const RecordPlace place = place_of(memory, *g.root, kMemoryRead | kMemoryWrite);
        if (place != RecordPlace::kInside) problem("gauge header: the root element " + place_problem(place), true);
        else if ((*g.root)->kind != kElementStatic)
            problem("gauge header: the root element is a " + kind_name((*g.root)->kind) + ", not a static image", true);
        else c.root = *g.root;
    }
    const std::pair<const char*, bool> in_code[] = {
        {"query", memory.holds_code(g.query)},       {"install", memory.holds_code(g.install)},
        {"initialize", memory.holds_code(g.initialize)}, {"update", memory.holds_code(g.update)},
        {"generate", memory.holds_code(g.generate)}, {"draw", memory.holds_code(g.draw)},
        {"kill", memory.holds_code(g.kill)},
    };
    size_t i = 0;
    // i follows the position in gauge_routines, so in_code[i] is the same routine; a missing
    // routine is reported before its code test is looked at.
    for (const GaugeRoutine& r : gauge_routines(g)) {
        if (!r.present) problem(std::string("gauge header: no ") + r.name + " routine", true);
        else if (!in_code[i].second)
            problem(std::string("gauge header: the ") + r.name + " routine lies outside the module's code", true);
        ++i;
    }
    return c;
}
