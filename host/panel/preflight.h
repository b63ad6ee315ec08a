// A module is code: loading it runs its start-up code, and installing its gauge runs its
// routines. Before the host loads a module into its own process it loads it once in a child
// process, with the host's own services: load, init, install, kill, unload. A module that
// crashes, hangs or ends the process there is reported (what happened, in which step, after how
// long) instead of taking the host down; one that loads, installs and unloads cleanly is then
// loaded for real.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// How long the child may take for the whole check, in seconds.
constexpr double kDefaultLoadTimeout = 10;

struct PreflightResult {
    enum Kind {
        kPassed,   // loaded, installed, killed and unloaded without harm
        kRefused,  // the host refused the file as a load in this process would (message says why)
        kFailed,   // the module crashed, hung or ended the process (message says where)
    };
    Kind kind = kFailed;
    std::string message;  // one line; empty for kPassed
};

PreflightResult preflight_module(const std::string& path,
                                 double timeout_seconds = kDefaultLoadTimeout);

// `inspect` run wholly in a child process, so that the module's code never runs in this one:
// the report on `out`, the problems on `err`, its exit status. A module that crashes, hangs or
// ends the process gets its message on `err` and status 1.
int inspect_module_in_child(const std::string& path, bool json, std::ostream& out,
                            std::ostream& err, double timeout_seconds = kDefaultLoadTimeout);

// The Win32 host's child side: `args` are the words after the hidden command.
int run_host_child_task(const std::vector<std::string>& args);
