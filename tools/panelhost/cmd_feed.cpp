// panelhost feed SCENARIO --to ADDR:PORT [--to ...] [--rate HZ] [--realtime|--fast] [--names]
//                [--ttl N]
// Flies a scenario with the world model and sends its tokens every frame as a network feed
// (docs/feed.md): a stand-in for a simulator with the bridge module. The scenario's clicks are
// the receiving panels' business and are not sent.
#include "host/common/json_format.h"
#include "host/flight/flight.h"
#include "host/live/feed_sender.h"
#include "tools/panelhost/cli_common.h"
#include "tools/panelhost/progress_bar.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

namespace {

// CLI11 fills these before run is called. realtime stays true unless --fast is given, and a ttl of
// 1 keeps multicast on the local network.
struct FeedArgs {
    std::string scenario;
    std::vector<std::string> to;
    int rate = kDefaultFramesPerSecond;
    bool realtime = true;
    bool names = false;
    int ttl = 1;
};

// The scenario is loaded first, then every --to is parsed, so one bad address ends the command
// with the usage status before any socket opens. Only after that is the sender opened.
int run(const FeedArgs& a) {
    std::vector<std::string> problems;
    std::optional<Scenario> scenario = load_scenario(a.scenario, &problems);
    if (!scenario) {
        for (const std::string& p : problems) std::cerr << p << "\n";
        return kExitProblem;
    }
    std::vector<FeedEndpoint> destinations;
    for (const std::string& text : a.to) {
        FeedEndpoint e;
        std::string error;
        if (!parse_feed_endpoint(text, false, &e, &error)) {
            std::cerr << "panelhost: --to " << text << ": " << error << "\n";
            return kExitUsage;
        }
        destinations.push_back(e);
    }
    FeedSender sender;
    FeedSenderOptions options;
    options.with_names = a.names;
    options.multicast_ttl = a.ttl;
    std::string error;
    if (!sender.open(destinations, &error, options)) {
        std::cerr << "panelhost: feed: " << error << "\n";
        return kExitProblem;
    }
    // Eight hex digits plus the terminator fit in 16 bytes, so the 32-bit sender id is printed in
    // full.
    char id[16];
    std::snprintf(id, sizeof id, "%08x", unsigned(sender.sender_id()));
    std::cerr << "feed: flying " << a.scenario << " at " << a.rate << " frames a second"
              << (a.realtime ? "" : ", as fast as it goes") << ", sender " << id << "\n";

    const double duration = scenario->duration_s;
    Flight flight(std::move(*scenario));
    // The frame count comes from the flight at this rate; at 18 frames a second each step is 1/18
    // ≈ 0.0556 s.
    const int64_t frames = flight.frame_count(a.rate);
    const double step = 1.0 / a.rate;
    const volatile std::sig_atomic_t* stop = stop_on_interrupt();
    ProgressBar progress(duration);
    const auto began = std::chrono::steady_clock::now();
    int64_t sent = 0;
    // The loop checks the interrupt flag before each frame, so Ctrl-C ends it after the current
    // frame is sent.
    for (int64_t k = 0; k < frames && !*stop; ++k) {
        // Each frame sleeps until an absolute time, began + k·step, so a slow frame is made up by
        // a shorter sleep rather than drifting: at 18 Hz, frame 36 is due 2 s after began.
        if (a.realtime)
            std::this_thread::sleep_until(
                began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(double(k) * step)));
        // The first frame flies a zero step, so frame 0 sends the scenario's starting state.
        flight.fly(k == 0 ? 0.0 : step);  // the clicks are for the receiving panels
        // The frame number is the frame's sequence number, cut to 32 bits; the world writes its
        // tokens into the sender's sink through the callback.
        sender.send_frame(uint32_t(k), [&](TokenSink& tokens) { flight.world().write_tokens(tokens); });
        sent = k + 1;
        progress.update(sent, frames);
    }
    progress.end();
    const FeedSenderStats stats = sender.stats();
    std::cerr << "feed: " << sent << " frames, " << stats.datagrams << " datagrams sent";
    if (stats.send_errors > 0) std::cerr << ", " << stats.send_errors << " sends failed (" << sender.last_error() << ")";
    if (stats.skipped_tokens > 0) std::cerr << ", " << stats.skipped_tokens << " values not sendable";
    std::cerr << "\n";
    // An interrupted feed ends with the problem status even though the frames counted in sent went
    // out.
    return *stop ? kExitProblem : 0;
}

}  // namespace

Subcommand add_feed(CLI::App& app) {
    // The arguments live in a shared_ptr so they outlast this function: CLI11's bindings write
    // into them, and the run lambda keeps a copy of the pointer.
    auto a = std::make_shared<FeedArgs>();
    CLI::App* sub = app.add_subcommand(
        "feed", "Fly a scenario with the world model and send its tokens every frame as a network "
                "feed to panels elsewhere (see docs/feed.md).");
    sub->add_option("SCENARIO", a->scenario, "the scenario file (.toml; see docs/scenarios.md)")->required();
    sub->add_option("--to", a->to,
                    "where to send: an address, a broadcast address or a multicast group "
                    "(GROUP:PORT@INTERFACE chooses the interface); repeat for more")
        ->required()->type_name("ADDR:PORT");
    sub->add_option("--rate", a->rate, "frames a second (default 18)")->check(CLI::Range(1, 1000));
    // "!--fast" binds --fast to the same bool, negated, so --fast sets realtime to false.
    sub->add_flag("--realtime,!--fast", a->realtime,
                  "--realtime (the default) sends at the pace of a simulator; --fast as fast as it goes");
    sub->add_flag("--names", a->names, "token names in the lines (readable in a capture, more bytes)");
    sub->add_option("--ttl", a->ttl, "routers a multicast datagram may cross (default 1: this network)")
        ->check(CLI::Range(1, 255));
    return {sub, [a] { return run(*a); }};
}
