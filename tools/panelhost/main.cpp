// panelhost: plays the simulator's panel system for gauge modules, one module or a whole panel.
// Each subcommand is a thin front end over the host library's session (host/session.h).
#include "host/common/child_run.h"
#include "host/common/version.h"
#include "host/panel/preflight.h"
#include "tools/panelhost/cli_common.h"

#include <iostream>

int main(int argc, char** argv) {
    // The hidden command a Win32 host starts itself with to try a module in a child process.
    if (argc >= 2 && std::string(argv[1]) == kChildTaskCommand)
        return run_host_child_task(std::vector<std::string>(argv + 2, argv + argc));
    CLI::App app("panelhost: load gauge modules or panels, and watch, click, hear and check them "
                 "without the simulator.");
    // Paths start with '/' under Wine too: they are never Windows-style options.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("panelhost ") + kProjectVersion);
    app.require_subcommand(1);
    app.footer(kModulesAreCode);
    std::vector<Subcommand> commands = {add_inspect(app), add_script(app), add_render(app),
                                       add_run(app), add_feed(app)};
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "panelhost: " << e.what() << "\n";
        std::cerr << "Run 'panelhost --help' (or 'panelhost COMMAND --help') for usage.\n";
        return kExitUsage;
    }
    for (const Subcommand& c : commands)
        if (c.app->parsed()) return c.run();
    return kExitUsage;
}
