// What the panelhost subcommands share: opening a session with its problems reported, and the
// command line's forms of token values and clicks.
#pragma once

#include "host/session.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A subcommand: its parser and what runs when it was chosen (returns the exit status).
struct Subcommand {
    CLI::App* app;
    std::function<int()> run;
};

Subcommand add_inspect(CLI::App& app);
Subcommand add_script(CLI::App& app);
Subcommand add_render(CLI::App& app);
Subcommand add_run(CLI::App& app);
Subcommand add_feed(CLI::App& app);

// Exit statuses: 0 success, 1 a problem with a module, panel, script or file, 2 bad usage.
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

// Options every command that opens a session takes.
struct SessionArgs {
    std::string target;                  // a panel file or a module
    int fps = 0;
    std::vector<std::string> module_dirs;
    double load_timeout = 10;            // seconds a module may take in its trial run
    void add_to(CLI::App* app, const char* target_help);
};

// Adds --load-timeout to a subcommand.
void add_load_timeout(CLI::App* app, double* seconds);

// Tries every module of the target (a module, or each module of a panel) in a child process
// first, then opens the session; reports what went wrong on standard error, null then.
std::unique_ptr<Session> open_session(const SessionArgs& args);
// Prints and clears the session's problems; true when there were none.
bool report_errors(Session& session);

// One --set/--seti/--sets value, "TOKEN=VALUE" (TOKEN a number or a catalogue name), given to
// the session; false with *error set.
bool apply_assignment(Session& session, const std::string& kind, const std::string& text, std::string* error);
// A --click: "X,Y" (a screen point, or a root-image pixel for a single module) or a gauge's
// module or name (its first click box); false with *error set.
bool click_point(Session& session, const std::string& text, int* x, int* y, std::string* error);

extern const char kModulesAreCode[];

// From the first call on, an interrupt (Ctrl-C) or a termination request sets the flag it
// returns instead of ending the process, so that a long run can clean up after itself.
const volatile std::sig_atomic_t* stop_on_interrupt();
