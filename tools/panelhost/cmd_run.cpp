// panelhost run SCENARIO -o DIR [--feed ADDR:PORT] [--log-every N] [--keyframe-every SECONDS]
//               [--name NAME] [--no-video] [--no-picture] [--picture-fps N] [--picture-scale F]
//               [--picture-quality Q] [--video-scale N] [--fps N] [--modules DIR]
// Flies a scenario on its panel and records it into a folder (host/record/flight_recorder.h).
#include "host/flight/flight.h"
#include "host/live/feed_source.h"
#include "host/record/flight_recorder.h"
#include "tools/panelhost/cli_common.h"
#include "tools/panelhost/progress_bar.h"

#include <filesystem>
#include <iostream>

namespace {

#ifdef _WIN32
constexpr bool kMakesVideo = false;  // neither ffmpeg nor libwebp here
#else
constexpr bool kMakesVideo = true;
#endif

// With --fps absent, fps stays 0 and is passed to the session. Where kMakesVideo is false, video
// and picture are off by default and the options that tune them are not offered.
struct RunArgs {
    std::string scenario;
    std::string folder;
    std::string name;
    std::string feed;
    int fps = 0;
    std::vector<std::string> module_dirs;
    int64_t log_every = 1;
    double keyframe_every = 10;
    bool no_video = !kMakesVideo, no_picture = !kMakesVideo;
    double picture_fps = 6, picture_scale = 1;
    int picture_quality = 60;
    int video_scale = 2;
};

// The steps run in order: load the scenario, open a session on its panel (after the module trial
// runs), check the scenario's clicks against that session, then record. Each failure prints its
// message and returns the problem status before the recording starts.
int run(const RunArgs& a) {
    std::vector<std::string> problems;
    std::optional<Scenario> scenario = load_scenario(a.scenario, &problems);
    if (!scenario) {
        for (const std::string& p : problems) std::cerr << p << "\n";
        return kExitProblem;
    }
    SessionArgs session_args;
    session_args.target = scenario->panel;
    session_args.fps = a.fps;
    session_args.module_dirs = a.module_dirs;
    std::unique_ptr<Session> session = open_session(session_args);
    if (session == nullptr) return kExitProblem;
    // The scenario's clicks are checked against the opened panel, so a problem with them stops the
    // run before any flying.
    problems = flight_click_problems(*scenario, *session);
    if (!problems.empty()) {
        for (const std::string& p : problems) std::cerr << p << "\n";
        return kExitProblem;
    }

    // Read before the move on the next line, since the scenario is moved into the Flight.
    const double duration = scenario->duration_s;
    Flight flight(std::move(*scenario));
    FeedSource feed;
    RecordOptions o;
    o.folder = a.folder;
    // The default name is the scenario file's stem: "flights/takeoff.toml" gives "takeoff".
    o.name = a.name.empty() ? std::filesystem::path(a.scenario).stem().string() : a.name;
    o.video = !a.no_video;
    o.picture = !a.no_picture;
    o.video_scale = a.video_scale;
    o.picture_fps = a.picture_fps;
    o.picture_scale = a.picture_scale;
    o.picture_quality = a.picture_quality;
    o.keyframe_every_s = a.keyframe_every;
    o.log_every = a.log_every;
    // With --feed, token values come from the feed instead of the world model, the recorder is
    // given the feed's receiver, and recording runs in real time.
    if (!a.feed.empty()) {
        std::string error;
        if (!feed.open(a.feed, &error)) {
            std::cerr << "panelhost: --feed " << a.feed << ": " << error << "\n";
            return kExitProblem;
        }
        flight.set_token_source(&feed);
        o.feed = &feed.receiver();
        o.realtime = true;  // the feed comes at the sender's pace
    }
    ProgressBar progress(duration);
    // The interrupt flag goes to the recorder, so Ctrl-C can end a long recording early.
    o.stop = stop_on_interrupt();
    o.progress = [&](int64_t done, int64_t total) { progress.update(done, total); };
    // The progress bar is cleared before a warning is printed, so the message gets its own line.
    o.warn = [&](const std::string& message) {
        progress.clear();
        std::cerr << "panelhost: " << message << "\n";
    };

    // The rate is read now for the summary, because the session is reset before the summary
    // prints.
    const int fps = session->fps();
    RecordResult result;
    std::string error;
    bool ok = record_flight(*session, flight, o, &result, &error);
    progress.end();
    if (!ok) {
        std::cerr << "panelhost: run " << a.scenario << ": " << error << "\n";
        return kExitProblem;
    }
    session.reset();  // kills and unloads: nothing is expected to go wrong now
    std::cout << "run: " << result.frames << " frames, " << flight_time_text(duration) << " at "
              << fps << " frames a second, written to " << a.folder << ":\n";
    for (const std::string& name : result.outputs) std::cout << "  " << name << "\n";
    return 0;
}

}  // namespace

Subcommand add_run(CLI::App& app) {
    auto a = std::make_shared<RunArgs>();
    CLI::App* sub = app.add_subcommand(
        "run", "Fly a scenario on its panel and record it into a folder: video with sound (MP4), "
               "animated picture (WebP), WAV, key frames (PNG) and a log (JSON lines); see "
               "docs/flights.md.");
    sub->add_option("SCENARIO", a->scenario, "the scenario file (.toml; see docs/scenarios.md)")->required();
    sub->add_option("-o,--output", a->folder, "the folder to write into (made when missing)")
        ->required()->type_name("DIR");
    sub->add_option("--name", a->name, "the outputs' base name (default: the scenario's file name)");
    sub->add_option("--feed", a->feed,
                    "take token values from a network feed instead of the world model, in real time "
                    "(the scenario's clicks still apply; see docs/feed.md)")
        ->type_name("ADDR:PORT");
    // A log line every N frames, with N between 1 and 2^40.
    sub->add_option("--log-every", a->log_every, "a log line every N frames (default 1: every frame)")
        ->type_name("N")->check(CLI::Range(int64_t(1), int64_t(1) << 40));
    sub->add_option("--keyframe-every", a->keyframe_every,
                    "a key frame every SECONDS of the flight besides those at events (default 10; 0: "
                    "at events only)")
        ->type_name("SECONDS")->check(CLI::Range(0.0, 86400.0));
    sub->add_option("--fps", a->fps, "frames a second of the panel clock (default: the panel's)")
        ->check(CLI::Range(1, 1000));
    sub->add_option("--modules", a->module_dirs, "a folder searched for the panel's modules first")
        ->type_name("DIR");
    sub->add_flag("--no-video", a->no_video, "make no video");
    sub->add_flag("--no-picture", a->no_picture, "make no animated picture");
    // These options are added only where video can be made; elsewhere CLI11 does not know them.
    if (kMakesVideo) {
        sub->add_option("--video-scale", a->video_scale,
                        "video pixels per panel pixel (default 2: crisp thin lines)")
            ->check(CLI::Range(1, 4));
        sub->add_option("--picture-fps", a->picture_fps, "frames a second of the animated picture (default 6)")
            ->check(CLI::Range(0.01, 1000.0));
        sub->add_option("--picture-scale", a->picture_scale,
                        "the animated picture's size against the panel's (default 1)")
            ->check(CLI::Range(0.05, 1.0));
        sub->add_option("--picture-quality", a->picture_quality,
                        "the animated picture's quality, 0 (smallest) to 100 (default 60)")
            ->check(CLI::Range(0, 100));
    }
    // Where kMakesVideo is false, the footer gains a sentence saying this host makes neither
    // output.
    sub->footer(std::string(kModulesAreCode) +
                (kMakesVideo ? "" : " This host makes no video and no animated picture: the Linux host does."));
    return {sub, [a] { return run(*a); }};
}
