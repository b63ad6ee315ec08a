// panelhost script TARGET [FILE] [--fps N] [--wav FILE.wav] [--timebase] [--modules DIR]
#include "host/common/file_read.h"
#include "host/live/feed_source.h"
#include "host/script/script.h"
#include "tools/panelhost/cli_common.h"

#include <fstream>
#include <iostream>

namespace {

struct ScriptArgs {
    SessionArgs session;
    std::string file = "-";
    std::string wav;
    bool timebase = false;
    std::string feed;
};

// Checks and opens the script before opening the session, so a bad path fails before any module is
// loaded. File, session, feed and recording failures exit with kExitProblem, and a rejected --wav
// exits with kExitUsage.
int run(const ScriptArgs& a) {
    std::ifstream in;
    if (a.file != "-") {
        const std::string unusable = unusable_file_reason(a.file, FileUse::kStream);
        if (!unusable.empty()) {
            std::cerr << "panelhost: cannot read script " << a.file << ": it " << unusable << "\n";
            return kExitProblem;
        }
        // Binary mode keeps the script's bytes unchanged, line endings included.
        in.open(a.file, std::ios::binary);
        if (!in) {
            std::cerr << "panelhost: cannot open script " << a.file << "\n";
            return kExitProblem;
        }
    }
    std::unique_ptr<Session> session = open_session(a.session);
    if (session == nullptr) return kExitProblem;
    std::string error;
    if (!a.wav.empty() && !session->record_sound(a.wav, &error)) {
        std::cerr << "panelhost: --wav: " << error << "\n";
        return kExitUsage;
    }
    session->set_time_base_running(a.timebase);
    // The session keeps this feed's address, so the feed must outlive it; the explicit reset below
    // destroys the session first.
    FeedSource feed;
    if (!a.feed.empty()) {
        if (!feed.open(a.feed, &error)) {
            std::cerr << "panelhost: --feed " << a.feed << ": " << error << "\n";
            return kExitProblem;
        }
        session->set_frame_source(&feed);
    }
    ScriptRunner runner(*session, std::cout);
    // The second argument names the source, "stdin" or the path, and errors go to standard error.
    bool ok = runner.run(a.file == "-" ? std::cin : in, a.file == "-" ? "stdin" : a.file, std::cerr);
    // Flushes the script's output before the recording is finished and the session is torn down.
    std::cout.flush();
    // A failed recording turns an otherwise successful run into a problem exit.
    if (!session->finish_sound(&error)) {
        std::cerr << "panelhost: recording: " << error << "\n";
        ok = false;
    }
    // Resetting here, rather than at scope end, puts teardown failures before the exit code and
    // ends the session while the feed it points to still exists.
    session.reset();  // kills and unloads: problems on the way count
    return ok ? 0 : kExitProblem;
}

}  // namespace

Subcommand add_script(CLI::App& app) {
    // The options bind into *a, and the returned closure holds the shared pointer, so the parsed
    // values outlive this function.
    auto a = std::make_shared<ScriptArgs>();
    CLI::App* sub = app.add_subcommand(
        "script", "Run a script of commands (set, update, click, draw, dump, png, sound, ...) "
                  "against a module or a panel; see the README for the commands.");
    a->session.add_to(sub, "a module file, or a panel file (.toml)");
    sub->add_option("FILE", a->file, "the script; - (the default) reads standard input");
    sub->add_option("--wav", a->wav, "record what the gauges play into a WAV file")->type_name("FILE.wav");
    sub->add_flag("--timebase", a->timebase, "the clock sets the time base (token 0x1) every frame");
    sub->add_option("--feed", a->feed,
                    "take token values from a network feed before every frame (see docs/feed.md)")
        ->type_name("ADDR:PORT");
    sub->footer(kModulesAreCode);
    // Pairs the subcommand with a deferred call, which runs only after parsing has filled *a.
    return {sub, [a] { return run(*a); }};
}
