/*
 * Shared plumbing for the panelhost subcommands: the session options each command binds on its
 * CLI11 parser, a trial run of every module before a session opens, and the parsing of token
 * assignments and click targets. open_session expands the target into its modules (a panel file
 * into its gauges' module paths) and runs each through preflight_module. Only when all of them
 * pass does it open the real Session, and then report_errors drains whatever problems the opening
 * left. Failures go to standard error, and a null session tells the caller to exit. The interrupt
 * flag is process-wide state: signal handlers set it, and long loops read it through the returned
 * pointer.
 */
#include "tools/panelhost/cli_common.h"

#include "host/common/json_format.h"
#include "host/common/western_text.h"
#include "host/common/number_parse.h"
#include "host/common/program_dir.h"
#include "host/panel/panel_file.h"
#include "host/panel/preflight.h"

#include <iostream>

// Used as the help footer by the commands that load modules: inspect and render use it as it
// stands, and run appends a sentence to it.
const char kModulesAreCode[] =
    "Modules are code: loading one runs it, with all the rights of the user. Load only modules "
    "you trust. Each command first loads, installs and kills every module in a child process "
    "and reports one that crashes, hangs (for longer than --load-timeout seconds) or ends the "
    "process; inspect does all its work there, so the modules never run in panelhost itself.";

// The value is written through the pointer when the command line is parsed, so the pointee must
// outlive parsing. CLI11 rejects a value outside 0.1..3600 as a usage error, and an absent option
// leaves the caller's default in place.
void add_load_timeout(CLI::App* app, double* seconds) {
    app->add_option("--load-timeout", *seconds,
                    "seconds each module may take to load, install and unload in its trial run (default 10)")
        ->check(CLI::Range(0.1, 3600.0));
}

// The options bind straight to this struct's fields, so it must live until the subcommand runs;
// callers hold it in a shared_ptr. Without --fps, fps stays 0 and is passed on as it is.
void SessionArgs::add_to(CLI::App* app, const char* target_help) {
    app->add_option("TARGET", target, target_help)->required();
    add_load_timeout(app, &load_timeout);
    app->add_option("--fps", fps, "frames a second of the panel clock (default: the panel's, or 18)")
        ->check(CLI::Range(1, 1000));
    app->add_option("--modules", module_dirs, "a folder searched for the panel's modules first")
        ->type_name("DIR");
}

namespace {

// The modules a target loads: itself, or each module of a panel file (found as the session
// will find them; a panel that cannot be read is left for the session to report).
std::vector<std::string> modules_of(const SessionArgs& args) {
    // Anything that is not a panel file is tried as a single module, exactly as given.
    if (!is_panel_file(args.target)) return {args.target};
    // The user's folders come before the default ones, so a module found there is the one tried.
    std::vector<std::string> dirs = args.module_dirs;
    for (const std::string& d : default_module_dirs()) dirs.push_back(d);
    PanelSpec spec;
    std::string ignored;
    std::vector<std::string> modules;
    // A panel that cannot be read yields no modules, so nothing is tried and Session::open reports
    // the problem instead; the reader's own message is dropped.
    if (read_panel_file(args.target, dirs, default_panel_dirs(), &spec, &ignored))
        for (const PanelGaugeSpec& g : spec.gauges) modules.push_back(g.module_path);
    return modules;
}

}  // namespace

std::unique_ptr<Session> open_session(const SessionArgs& args) {
    // Modules are tried one at a time and the first failure stops everything: with three modules
    // where the second hangs past load_timeout, the third is never tried and no session opens.
    for (const std::string& module : modules_of(args)) {
        PreflightResult tried = preflight_module(module, args.load_timeout);
        if (tried.kind != PreflightResult::kPassed) {
            std::cerr << tried.message << "\n";
            return nullptr;
        }
    }
    // load_timeout is not passed on, because it only bounds the trial runs.
    SessionOptions options;
    options.fps = args.fps;
    options.module_dirs = args.module_dirs;
    std::string error;
    std::unique_ptr<Session> session = Session::open(args.target, options, &error);
    if (session == nullptr) {
        std::cerr << error << "\n";
        return nullptr;
    }
    // A session that opened but collected errors is discarded as well, so callers get either a
    // session with nothing pending or null.
    if (!report_errors(*session)) return nullptr;
    return session;
}

bool report_errors(Session& session) {
    // take_errors hands over the list and clears it, so calling this again at once prints nothing
    // and returns true.
    std::vector<std::string> errors = session.take_errors();
    for (const std::string& e : errors) std::cerr << e << "\n";
    return errors.empty();
}

// The text is split at the first '=', so "ALT=1=2" gives the token "ALT" and the value "1=2".
// "set" and "seti" are matched by name, and any other kind is handled as text.
bool apply_assignment(Session& session, const std::string& kind, const std::string& text, std::string* error) {
    size_t eq = text.find('=');
    if (eq == std::string::npos) {
        *error = "expected TOKEN=VALUE";
        return false;
    }
    const std::string word = text.substr(0, eq), value = text.substr(eq + 1);
    uint32_t token;
    if (!parse_token(word, &token)) {
        *error = "bad token '" + word + "'";
        return false;
    }
    if (kind == "set") {
        double v;
        if (!parse_double(value, &v)) {
            *error = "bad number '" + value + "'";
            return false;
        }
        return session.set_number(token, v, error);
    }
    if (kind == "seti") {
        uint32_t v;
        if (!parse_int32_value(value, &v)) {
            *error = "bad 32-bit integer '" + value + "'";
            return false;
        }
        return session.set_integer(token, v, error);
    }
    // The value arrives as UTF-8 from the command line and is converted before the session sees
    // it; if the conversion fails, its error is returned and the token is left unset.
    std::string cp1252;
    return utf8_to_western(value, &cp1252, error) && session.set_text(token, cp1252, error);
}

// A comma means coordinates: "10,-4" gives x=10, y=-4, each part limited to the int range.
// Otherwise the whole text is looked up as a gauge, so a gauge name containing a comma can only be
// reached through its coordinates.
bool click_point(Session& session, const std::string& text, int* x, int* y, std::string* error) {
    size_t comma = text.find(',');
    if (comma != std::string::npos) {
        int64_t a, b;
        if (!parse_integer(text.substr(0, comma), INT32_MIN, INT32_MAX, &a) ||
            !parse_integer(text.substr(comma + 1), INT32_MIN, INT32_MAX, &b)) {
            *error = "expected X,Y or a gauge";
            return false;
        }
        *x = int(a), *y = int(b);
        return true;
    }
    std::optional<size_t> gauge = session.find_gauge(text);
    if (!gauge) {
        *error = "expected X,Y or a gauge of the panel";
        return false;
    }
    if (!session.gauge_click_point(*gauge, x, y)) {
        *error = "the gauge has no click box";
        return false;
    }
    return true;
}

namespace {
// Written only by the handler and read by the loops; volatile sig_atomic_t is the type a signal
// handler may write.
volatile std::sig_atomic_t interrupted = 0;
// C linkage for the handler given to std::signal; all it does is set the flag.
extern "C" void note_interrupt(int) { interrupted = 1; }
}  // namespace

// Calling this again reinstalls handlers that set the same flag. The flag is never cleared, so
// after one interrupt every loop that reads it stops.
const volatile std::sig_atomic_t* stop_on_interrupt() {
    std::signal(SIGINT, note_interrupt);
    std::signal(SIGTERM, note_interrupt);
    return &interrupted;
}
