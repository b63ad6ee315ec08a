// panelhost inspect TARGET [--json]
#include "host/panel/preflight.h"
#include "tools/panelhost/cli_common.h"

#include <iostream>

Subcommand add_inspect(CLI::App& app) {
    auto target = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto timeout = std::make_shared<double>(10);
    CLI::App* sub = app.add_subcommand(
        "inspect", "Print what a module declares (linkage, gauge header, element tree, mouse list, "
                   "resources) and check its records; a panel: check it and inspect each module.");
    sub->add_option("TARGET", *target, "a module file, or a panel file (.toml)")->required();
    sub->add_flag("--json", *json, "one JSON document instead of the text listing");
    add_load_timeout(sub, timeout.get());
    sub->footer(kModulesAreCode);
    // Everything happens in a child process: the modules' code never runs in panelhost itself.
    return {sub, [=] { return inspect_module_in_child(*target, *json, std::cout, std::cerr, *timeout); }};
}
