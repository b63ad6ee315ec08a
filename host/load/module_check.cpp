#include "host/load/module_check.h"

#include "host/load/element_tree.h"
#include "host/load/record_limits.h"

std::vector<GaugeRoutine> gauge_routines(const GaugeHeader& g) {
    return {{"query", g.query != nullptr},       {"install", g.install != nullptr},
            {"initialize", g.initialize != nullptr}, {"update", g.update != nullptr},
            {"generate", g.generate != nullptr}, {"draw", g.draw != nullptr},
            {"kill", g.kill != nullptr}};
}

std::string bounded_name(const char* text) {
    if (text == nullptr) return {};
    size_t n = 0;
    while (n < kMaxNameLength && text[n] != '\0') ++n;
    return std::string(text, n);
}

ModuleCheck check_module(const ModuleFile& module) {
    ModuleCheck c;
    auto problem = [&](const std::string& text, bool fatal) {
        c.problems.push_back(text);
        if (fatal && c.fatal.empty()) c.fatal = text;
    };

    const ModuleLinkage& l = *module.linkage();
    if (l.module_id != kModuleIdentifier)
        problem("Linkage: module identifier " + hex_id(uint32_t(l.module_id)) + ", expected 0x13", true);
    if (l.zero[0] != 0 || l.zero[1] != 0 || l.zero[2] != 0) problem("Linkage: words 4 to 6 are not 0", false);
    c.gauge = l.gauges[0];
    if (c.gauge == nullptr) problem("Linkage: lists no gauge header", true);
    else if (l.gauges[1] != nullptr) problem("Linkage: the gauge list has no end after its one gauge", false);

    ImportEntry* table = module.import_table();
    for (; c.import_count < kMaxImportEntries && table[c.import_count].id != 0; ++c.import_count)
        if (table[c.import_count].id == kPanelServicesImportId) c.services_entry = &table[c.import_count];
    if (c.import_count == kMaxImportEntries)
        problem("ImportTable: no end within " + std::to_string(kMaxImportEntries) + " entries", false);
    if (c.services_entry == nullptr) problem("ImportTable: no entry 0x0000000F", true);
    else if (c.services_entry->pointer != nullptr) problem("ImportTable: entry 0x0000000F is not null at load", false);

    if (c.gauge == nullptr) return c;
    const GaugeHeader& g = *c.gauge;
    if (g.version != kGaugeHeaderVersion)
        problem("gauge header: version " + hex_id(uint32_t(g.version)) + ", expected 0x262", false);
    if (g.name == nullptr) problem("gauge header: no name", false);
    if (g.root == nullptr) problem("gauge header: no root element slot", true);
    else if (*g.root == nullptr) problem("gauge header: the root element slot is empty", true);
    else if ((*g.root)->kind != kElementStatic)
        problem("gauge header: the root element is a " + kind_name((*g.root)->kind) + ", not a static image", true);
    for (const GaugeRoutine& r : gauge_routines(g))
        if (!r.present) problem(std::string("gauge header: no ") + r.name + " routine", true);
    return c;
}
