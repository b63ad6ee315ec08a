// `panelhost inspect`: everything a module declares, read from its records, and the checks of
// those records (the same checks the host makes before it runs a module). The mouse list, the
// reference size and the named variables are only handed over by the install routine, so a
// module that can run is installed once in a session of its own and killed again.
#pragma once

#include <functional>
#include <ostream>
#include <string>

// Prints the report (text, or one JSON document) on `out` and each problem found on `err`.
// Returns 0 when the records pass every check, 1 otherwise (also when the file does not load).
// This loads the module and runs its code in this process; `step` hears of each step before it
// starts ("load", "records", "install", "kill", "mouse list", "resources", "unload"), so that a
// caller running it in a child process can tell where it stopped.
int inspect_module(const std::string& path, bool json, std::ostream& out, std::ostream& err,
                   const std::function<void(const char* step)>& step = {});

// A panel file: its own checks, then the report of every module it names (JSON: one document
// {"panel":..., "modules":[...]}). Like inspect_module, it runs the modules' code in this process.
int inspect_panel(const std::string& path, bool json, std::ostream& out, std::ostream& err);
