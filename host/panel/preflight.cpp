/*
 * Runs a module's preflight, or its inspection, in a child process, so that a crash, hang or
 * process exit in the module cannot take this process down. The child reports each step of the
 * module's life through the channel before starting it. The parent turns the child's outcome into
 * a message that says in which step the failure happened. run_host_child_task is the entry point
 * the child process runs, and picks the work from kTasks by name.
 */
#include "host/panel/preflight.h"

#include "host/common/child_run.h"
#include "host/common/file_read.h"
#include "host/inspect/inspect.h"
#include "host/load/module_file.h"
#include "host/panel/panel_file.h"
#include "host/session.h"

#include <cstdio>
#include <memory>

namespace {

// In the child: the module's life through the host, one step at a time. The first open keeps
// the library loaded, so the host's own load finds it there and runs only its checks and the
// module's initialisation routine, which makes them a step of their own.
int preflight_work(const std::vector<std::string>& args, ChildChannel& channel, std::ostream&,
                   std::ostream& err) {
    const std::string& path = args.at(0);
    std::string error;
    channel.step("load");
    std::unique_ptr<ModuleFile> first = ModuleFile::open(path, &error);
    if (first == nullptr) {
        err << error;
        return 1;
    }
    channel.step("init");
    SessionOptions options;
    // With gauge install switched off, opening the session runs only the checks and
    // initialisation, so install and kill below get steps of their own.
    options.install_gauges = false;
    std::unique_ptr<Session> session = Session::open(path, options, &error);
    if (session == nullptr) {
        err << error;
        return 1;
    }
    channel.step("install");
    // The errors of install and kill do not change the exit status. Only a crash, a hang or a
    // process exit inside those routines shows in the outcome.
    session->install(0, &error);
    channel.step("kill");
    session->kill(0, &error);
    channel.step("unload");
    session.reset();
    first.reset();
    return 0;
}

int inspect_work(const std::vector<std::string>& args, ChildChannel& channel, std::ostream& out,
                 std::ostream& err) {
    // The flag is read only as the second argument.
    bool json = args.size() > 1 && args[1] == "--json";
    if (is_panel_file(args.at(0))) {
        channel.step("panel");
        return inspect_panel(args.at(0), json, out, err);
    }
    return inspect_module(args.at(0), json, out, err,
                          [&](const char* step) { channel.step(step); });
}

// Both tasks are picked by index, preflight as 0 and inspect as 1, so this order must be kept.
const ChildTask kTasks[] = {{"preflight", &preflight_work}, {"inspect", &inspect_work}};

// Where in the module's life a step is, for messages.
std::string step_phrase(const std::string& step) {
    if (step == "load") return "while loading";
    if (step == "init" || step == "install" || step == "kill")
        return "in its " + std::string(step == "init" ? "initialisation" : step) + " routine";
    if (step == "deinit") return "in its de-initialisation routine";
    if (step == "unload") return "while unloading";
    if (step == "panel") return "while its panel was inspected";
    // An empty step means the child ended before it reported any step.
    if (step.empty()) return "before loading";
    // For example, "records" gives "while its records were read" and "header" gives "while its
    // header was read".
    return "while its " + step + (step == "records" || step == "resources" ? " were" : " was") + " read";
}

std::string seconds_text(double seconds) {
    char text[32];
    // Two decimals: 1.5 gives "1.50 s".
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// The message for a child that did not finish its work; empty for one that did.
std::string failure_message(const std::string& path, const ChildOutcome& o, double timeout) {
    const std::string module = file_display_name(path) + ": ";
    switch (o.kind) {
    case ChildOutcome::kFinished:
        return "";
    case ChildOutcome::kCrashed:
        return module + "the module crashed " + step_phrase(o.step) + " (" + describe_crash(o.status) +
               ") after " + seconds_text(o.step_seconds);
    case ChildOutcome::kExited:
        return module + "the module ended the process " + step_phrase(o.step) + " (exit status " +
               std::to_string(o.status) + ")";
    case ChildOutcome::kTimedOut:
        return module + "the module hangs " + step_phrase(o.step) + ": stopped after " +
               seconds_text(timeout);
    case ChildOutcome::kNotStarted:
        return module + "cannot try the module in a child process: " + o.reason;
    }
    return "";
}

std::string first_line(std::string text) {
    size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

PreflightResult preflight_module(const std::string& path, double timeout_seconds) {
    ChildOutcome o = run_in_child(kTasks[0], {path}, timeout_seconds);
    PreflightResult result;
    if (o.kind != ChildOutcome::kFinished) {
        result.kind = PreflightResult::kFailed;
        result.message = failure_message(path, o, timeout_seconds);
    } else if (o.status != 0) {
        result.kind = PreflightResult::kRefused;
        result.message = first_line(o.err);
    } else {
        result.kind = PreflightResult::kPassed;
    }
    return result;
}

int inspect_module_in_child(const std::string& path, bool json, std::ostream& out,
                            std::ostream& err, double timeout_seconds) {
    std::vector<std::string> args{path};
    if (json) args.push_back("--json");
    ChildOutcome o = run_in_child(kTasks[1], args, timeout_seconds);
    if (o.kind != ChildOutcome::kFinished) {
        err << failure_message(path, o, timeout_seconds) << "\n";
        return 1;
    }
    out << o.out;
    err << o.err;
    // The child's own exit status becomes this call's result.
    return int(o.status);
}

int run_host_child_task(const std::vector<std::string>& args) {
    return child_task_main(args, kTasks, sizeof kTasks / sizeof kTasks[0]);
}
