#include "host/common/program_dir.h"

std::vector<std::string> default_module_dirs() {
    const std::string dir = program_dir();
    if (dir.empty()) return {};
    return {dir + "/../../modules", dir + "/../lib/panelgauges/modules"};
}

std::vector<std::string> default_panel_dirs() {
    const std::string dir = program_dir();
    if (dir.empty()) return {};
    return {dir + "/../../panels", dir + "/../share/panelgauges/panels"};
}
