// A ten-minute flight of the demo panel: 10,800 frames at 18 a second, each an update of every
// gauge with its sound mixed and a draw of the whole panel, as panelhost run does before it
// encodes. Beside it in the same run, the same frames without drawing and the world model's
// own share (flying, events, tokens), for reference.
//
// Counters: frames a second; allocations a frame once the flight is under way (the hot path
// allocates nothing); and how much the resident memory grew from the first minute to the end
// (it stays flat however long the flight).
#include "bench/counting_allocator.h"
#include "host/flight/flight.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr int64_t kFrames = 10800;        // ten minutes at 18 frames a second
constexpr int64_t kUnderWay = 18 * 60;    // counted from the first minute on

// Resident memory, kB.
long resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// The demo flight, ten minutes long: its events in the first two and a half, then on it flies.
Scenario ten_minute_flight() {
    std::ifstream in(std::string(PANEL_DIR) + "/demo_flight.toml");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    s.replace(s.find("duration = 150"), 14, "duration = 600");
    std::vector<std::string> problems;
    std::optional<Scenario> scenario = parse_scenario(s, std::string(PANEL_DIR) + "/demo_flight.toml", &problems);
    if (!scenario) {
        std::fprintf(stderr, "%s\n", problems.empty() ? "no scenario" : problems.front().c_str());
        std::exit(1);
    }
    return *scenario;
}

Session& demo_panel() {
    static std::unique_ptr<Session> session = [] {
        SessionOptions options;
        options.module_dirs = {MODULE_DIR};
        std::string error;
        std::unique_ptr<Session> s = Session::open(std::string(PANEL_DIR) + "/demo.toml", options, &error);
        if (s == nullptr) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        return s;
    }();
    return *session;
}

enum class Work { Frames, FramesWithoutDrawing };

void fly(benchmark::State& state, Work work) {
    Session& session = demo_panel();
    const Scenario scenario = ten_minute_flight();
    uint64_t allocated = 0;
    long rss_start = 0, rss_end = 0;
    std::vector<int16_t> samples;
    samples.reserve(size_t(session.sample_rate()) * 4);
    for (auto _ : state) {
        Flight flight(scenario);
        session.set_frame_source(&flight);
        for (int64_t k = 0; k < kFrames; ++k) {
            if (k == kUnderWay) {
                allocated = heap_allocations();
                rss_start = resident_kb();
            }
            session.advance(1);
            if (work == Work::Frames) {
                session.draw();
                benchmark::DoNotOptimize(session.frame()->image.pixels.data());
            }
            samples.clear();
            session.take_samples(&samples);  // as the recorder takes each frame's sound
        }
        allocated = heap_allocations() - allocated;
        rss_end = resident_kb();
        session.set_frame_source(nullptr);
        if (session.has_errors()) state.SkipWithError(session.take_errors().front().c_str());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocs_per_frame"] = double(allocated) / double(kFrames - kUnderWay);
    state.counters["rss_growth_kb"] = double(rss_end - rss_start);
}

void BM_TenMinuteFlight(benchmark::State& state) { fly(state, Work::Frames); }
void BM_TenMinuteFlightWithoutDrawing(benchmark::State& state) { fly(state, Work::FramesWithoutDrawing); }

// The world's share alone: the same ten minutes flown, the tokens written nowhere.
void BM_TenMinuteFlightWorldOnly(benchmark::State& state) {
    struct Nowhere final : TokenSink {
        void number(uint32_t, double) override {}
        void integer(uint32_t, uint32_t) override {}
        void text(uint32_t, std::string_view) override {}
    } nowhere;
    const Scenario scenario = ten_minute_flight();
    for (auto _ : state) {
        Flight flight(scenario);
        for (int64_t k = 0; k < kFrames; ++k) {
            flight.fly(k == 0 ? 0 : 1.0 / 18);
            flight.world().write_tokens(nowhere);
        }
        benchmark::DoNotOptimize(flight.world().aircraft().position);
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_TenMinuteFlight)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TenMinuteFlightWithoutDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TenMinuteFlightWorldOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
