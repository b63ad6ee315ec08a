// panelhost render TARGET -o FILE.png [--set TOKEN=VALUE ...] [--seti ...] [--sets ...]
//                  [--click X,Y|GAUGE ...] [--updates N] [--fps N] [--wav FILE.wav]
// Token values first, then the clicks in order, then the frames, then one draw.
#include "tools/panelhost/cli_common.h"

#include <iostream>

namespace {

struct RenderArgs {
    SessionArgs session;
    std::string output;
    // Each list keeps its option's values in command-line order. The lists are applied in groups,
    // all of set, then seti, then sets, so when a --sets and a --set name the same token, the text
    // value is the one that stays.
    std::vector<std::string> set, seti, sets, clicks;
    int64_t updates = 2;
    std::string wav;
};

// Prints, for example, "panelhost: --click 5: expected X,Y or a gauge" and gives the problem
// status.
int fail(const std::string& option, const std::string& value, const std::string& error) {
    std::cerr << "panelhost: " << option << " " << value << ": " << error << "\n";
    return kExitProblem;
}

int run(const RenderArgs& a) {
    std::unique_ptr<Session> session = open_session(a.session);
    if (session == nullptr) return kExitProblem;
    std::string error;
    // Recording begins before any assignment or click, so everything after it, clicks included,
    // goes into the WAV.
    if (!a.wav.empty() && !session->record_sound(a.wav, &error)) {
        std::cerr << "panelhost: --wav: " << error << "\n";
        return kExitUsage;
    }
    // The kind's name goes to apply_assignment, which uses it to choose the parser, and it is also
    // used in the error message.
    for (const auto& [kind, list] : {std::pair{"set", &a.set}, {"seti", &a.seti}, {"sets", &a.sets}})
        for (const std::string& v : *list)
            if (!apply_assignment(*session, kind, v, &error)) return fail(std::string("--") + kind, v, error);
    for (const std::string& c : a.clicks) {
        int x, y;
        if (!click_point(*session, c, &x, &y, &error)) return fail("--click", c, error);
        session->click(x, y);
        // Errors are checked after each click, so a click that fails is reported before any later
        // click runs.
        if (!report_errors(*session)) return kExitProblem;
    }
    // The update frames run after the values and clicks, so the picture shows the state they lead
    // to; with --updates 0 the single draw follows them directly.
    session->advance(a.updates);
    if (!report_errors(*session)) return kExitProblem;
    session->draw();
    if (!report_errors(*session)) return kExitProblem;
    const Frame* frame = session->frame();
    // A null frame after draw means nothing was drawn, which this reports as no installed gauge.
    if (frame == nullptr) {
        std::cerr << "panelhost: nothing drawn: no gauge is installed\n";
        return kExitProblem;
    }
    bool ok = true;
    // "-" sends the PNG bytes to standard output instead of a file, and only when encoding
    // succeeded.
    if (a.output == "-") {
        std::vector<uint8_t> bytes;
        ok = encode_png(frame->image, &bytes, &error);
        if (ok) std::cout.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    } else {
        ok = write_png(a.output, frame->image, &error);
    }
    if (!ok) std::cerr << "panelhost: -o " << a.output << ": " << error << "\n";
    // The recording is finished even when the picture failed; either failure ends with the problem
    // status.
    if (!session->finish_sound(&error)) {
        std::cerr << "panelhost: recording: " << error << "\n";
        ok = false;
    }
    // The session is ended here, before the status is returned.
    session.reset();
    return ok ? 0 : kExitProblem;
}

}  // namespace

Subcommand add_render(CLI::App& app) {
    auto a = std::make_shared<RenderArgs>();
    CLI::App* sub = app.add_subcommand("render", "Make one picture of a module or a panel.");
    a->session.add_to(sub, "a module file, or a panel file (.toml)");
    sub->add_option("-o,--output", a->output, "the PNG file to write; - writes standard output")
        ->required()->type_name("FILE.png");
    sub->add_option("--set", a->set, "a 64-bit float token value")->type_name("TOKEN=VALUE");
    sub->add_option("--seti", a->seti, "a 32-bit integer token value")->type_name("TOKEN=INT");
    sub->add_option("--sets", a->sets, "a text token value")->type_name("TOKEN=TEXT");
    sub->add_option("--click", a->clicks,
                    "a click at a point (a screen point of a panel, a root-image pixel of a module) "
                    "or on a gauge's first click box")
        ->type_name("X,Y|GAUGE");
    sub->add_option("--updates", a->updates, "frames run before the picture (default 2: every gauge's steady picture)")
        ->check(CLI::Range(int64_t(0), int64_t(100000)));
    sub->add_option("--wav", a->wav, "record what the gauges play into a WAV file")->type_name("FILE.wav");
    sub->footer(kModulesAreCode);
    return {sub, [a] { return run(*a); }};
}
