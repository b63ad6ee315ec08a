/*
 * Builds the module and panel search lists from program_dir, with the build tree's folder first,
 * and gives an empty list when the program's folder is unknown.
 */
#include "host/common/program_dir.h"

#include "host/common/version.h"

std::vector<std::string> default_module_dirs() {
    const std::string dir = program_dir();
    if (dir.empty()) return {};
    return {dir + "/../../modules", dir + "/" + kInstalledModuleDir};
}

std::vector<std::string> default_panel_dirs() {
    const std::string dir = program_dir();
    if (dir.empty()) return {};
    return {dir + "/../../panels", dir + "/" + kInstalledPanelDir};
}
