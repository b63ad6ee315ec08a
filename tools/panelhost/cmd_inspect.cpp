// panelhost inspect TARGET [--json]
#include "host/inspect/inspect.h"
#include "host/panel/panel_file.h"
#include "tools/panelhost/cli_common.h"

#include <iostream>

Subcommand add_inspect(CLI::App& app) {
    auto target = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    CLI::App* sub = app.add_subcommand(
        "inspect", "Print what a module declares (linkage, gauge header, element tree, mouse list, "
                   "resources) and check its records; a panel: check it and inspect each module.");
    sub->add_option("TARGET", *target, "a module file, or a panel file (.toml)")->required();
    sub->add_flag("--json", *json, "one JSON document instead of the text listing");
    sub->footer(kModulesAreCode);
    return {sub, [=] {
                return is_panel_file(*target) ? inspect_panel(*target, *json, std::cout, std::cerr)
                                              : inspect_module(*target, *json, std::cout, std::cerr);
            }};
}
