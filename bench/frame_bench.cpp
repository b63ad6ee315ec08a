// The frame benchmark: the navigation display installed in the host, drawn by the host and by a
// pixman reference in the same run, with heap allocations counted per frame and the picture
// compared with the reference's. Run by `make bench`; after the benchmarks it prints a summary
// with the ratios.
//
//   frame_bench [--pictures DIR] [Google Benchmark options]
//
// --pictures DIR writes each form's frame as drawn by the host and by both references as PNG.
#include "bench/counting_allocator.h"
#include "bench/display_harness.h"
#include "bench/pixman_reference.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Form = DisplayHarness::Form;
using Filter = PixmanReference::Filter;

// These names build the benchmark names and summary keys, so both sides must spell them the same.
const char* name(Form form) { return form == Form::arc ? "arc" : "rose"; }
const char* name(Filter filter) { return filter == Filter::nearest ? "nearest" : "bilinear"; }

// The flight's heading, degrees: nothing turned by it lies square to the screen, so no bitmap
// takes the exact-copy path a quarter turn allows.
constexpr double kHeading = 345;
// A standard-rate turn, 3 degrees a second, at 18 frames a second: degrees a frame.
constexpr double kTurnPerFrame = 3.0 / 18.0;

// One host may have a module loaded at a time: one display serves every benchmark.
DisplayHarness display;
// Built in main only after the display has drawn a frame, since it copies that frame's size and
// origin.
std::unique_ptr<PixmanReference> reference;
// The current heading, shared by prepare and turning_frame; prepare puts it back to kHeading so
// each benchmark starts from the same picture.
double heading = 0;

// Every benchmark calls this first, so what it does is outside the timed loop and outside the
// allocation count. The form switch is a knob click only when the form changes.
void prepare(Form form) {
    display.set_form(form);
    heading = kHeading;
    display.set_heading(heading);
    display.update();
    display.update();  // the display's module variables follow one pass behind
    display.draw();    // the first frame: whatever it makes once is not counted
}

// Heap allocations per iteration, as a counter.
class AllocationCount {
public:
    // The count is taken once, after prepare and before the loop, so it covers every iteration the
    // framework runs.
    AllocationCount() : start_(heap_allocations()) {}
    void report(benchmark::State& state) const {
        // kAvgIterations divides the total by the iteration count: 0 for a loop that allocates
        // nothing, 3 if three allocations happen each iteration.
        state.counters["allocs"] =
            benchmark::Counter(double(heap_allocations() - start_), benchmark::Counter::kAvgIterations);
    }

private:
    uint64_t start_;
};

// A whole frame as the host makes one: the update pass then the draw pass, with the flight's
// values unchanged between frames.
void frame(benchmark::State& state, Form form) {
    prepare(form);
    AllocationCount allocs;
    for (auto _ : state) {
        display.update();
        display.draw();
    }
    allocs.report(state);
}

// The update pass alone; with nothing drawn, this isolates the element routines' share of a frame.
void update_pass(benchmark::State& state, Form form) {
    prepare(form);
    AllocationCount allocs;
    for (auto _ : state) display.update();
    allocs.report(state);
}

// The draw pass alone, repeated on the same tree, after prepare has run the update passes once.
void draw_pass(benchmark::State& state, Form form) {
    prepare(form);
    AllocationCount allocs;
    for (auto _ : state) display.draw();
    allocs.report(state);
}

// Nothing moves: the update pass runs every routine, and the draw pass finds nothing changed.
void unchanged_frame(benchmark::State& state, Form form) {
    // The same loop as frame, registered under its own name so the summary can set it against the
    // update and draw passes for its draw share.
    prepare(form);
    AllocationCount allocs;
    for (auto _ : state) {
        display.update();
        display.draw();
    }
    allocs.report(state);
}

// A turn of kTurnPerFrame degrees a frame, wrapping at 360: from 359.9 the next heading is
// 360.0667, which becomes 0.0667. Every turned bitmap moves each frame, so the draw pass cannot
// skip them.
void turning_frame(benchmark::State& state, Form form) {
    prepare(form);
    AllocationCount allocs;
    for (auto _ : state) {
        heading += kTurnPerFrame;
        if (heading >= 360) heading -= 360;
        display.set_heading(heading);
        display.update();
        display.draw();
    }
    allocs.report(state);
}

// The reference's counterpart of frame: the host still runs the update pass, and pixman draws from
// the results it leaves. One draw before the loop builds what pixman caches on first use. No
// allocations are counted.
void reference_frame(benchmark::State& state, Form form, Filter filter) {
    prepare(form);
    reference->draw(filter);
    for (auto _ : state) {
        display.update();
        reference->draw(filter);
    }
}

// The reference's draw alone, set against draw_pass in the summary.
void reference_draw(benchmark::State& state, Form form, Filter filter) {
    prepare(form);
    reference->draw(filter);
    for (auto _ : state) reference->draw(filter);
}

// ---------------------------------------------------------------------------------------------
// The summary

struct Figures {
    // CPU and real time of one iteration, in nanoseconds whatever unit the benchmark reported in.
    double cpu_ns = 0, real_ns = 0;
    std::map<std::string, double> counters;
};

// Keeps each benchmark's figures (the median when repeated) while the console shows them.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // In colour on a terminal only, so that logs stay plain text.
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    // Figures by benchmark name, such as "frame/arc"; a median replaces the plain run stored under
    // the same name.
    std::map<std::string, Figures> figures;

    // Plain runs are kept only until a median arrives for their name, and other aggregates (mean,
    // standard deviation) are dropped, so with repetitions the summary uses the median and without
    // them the single run.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string key = run.run_name.str();
            if (!median && medians_.count(key)) continue;
            if (median) medians_.insert(key);
            // Adjusted times come in the run's unit; the multiplier is units a second, so a
            // millisecond run gives 1e9 / 1e3 = 1e6, and 2.5 ms becomes 2.5e6 ns.
            const double to_ns = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Figures f;
            f.cpu_ns = run.GetAdjustedCPUTime() * to_ns;
            f.real_ns = run.GetAdjustedRealTime() * to_ns;
            for (const auto& [counter, value] : run.counters) f.counters[counter] = value.value;
            figures[key] = f;
        }
    }

private:
    // Names whose median has been seen, so later plain runs of the same name cannot overwrite it.
    std::set<std::string> medians_;
};

// Keys as "frame/arc" or "reference_draw/rose/bilinear"; the benchmarks are registered under these
// same strings, which is how the summary finds their figures.
std::string key(const char* what, Form form) { return std::string(what) + "/" + name(form); }
std::string key(const char* what, Form form, Filter filter) {
    return key(what, form) + "/" + name(filter);
}

// Prints one row per figure with a column for each form; any figure that cannot be formed, because
// a benchmark was filtered out or a counter is missing, shows as "-".
void print_summary(const std::map<std::string, Figures>& f,
                   const std::map<std::string, PictureDifference>& pictures) {
    auto get = [&](const std::string& k) -> const Figures* {
        auto it = f.find(k);
        return it == f.end() ? nullptr : &it->second;
    };
    auto row = [&](const char* label, auto value_of) {
        std::printf("  %-46s", label);
        for (Form form : {Form::arc, Form::rose}) {
            const double v = value_of(form);
            // NaN is the only value not equal to itself, and every missing figure below is
            // returned as NaN.
            if (v != v)
                std::printf(" %12s", "-");
            else
                std::printf(" %12.3f", v);
        }
        std::printf("\n");
    };
    auto cpu_us = [&](const char* what) {
        return [&, what](Form form) {
            const Figures* x = get(key(what, form));
            return x ? x->cpu_ns / 1e3 : NAN;
        };
    };
    // Our CPU time over pixman's for the same form and filter: 40 us against 100 us gives 0.4,
    // under the bilinear goal of 0.5.
    auto ratio = [&](const char* ours, const char* theirs, Filter filter) {
        return [&, ours, theirs, filter](Form form) {
            const Figures* a = get(key(ours, form));
            const Figures* b = get(key(theirs, form, filter));
            return a && b ? a->cpu_ns / b->cpu_ns : NAN;
        };
    };
    // Reads a named counter from a benchmark's figures, scaled; NaN when the benchmark or the
    // counter is missing.
    auto counter = [&](const char* what, const char* name_of_counter, double scale) {
        return [&, what, name_of_counter, scale](Form form) {
            const Figures* x = get(key(what, form));
            if (!x) return double(NAN);
            auto c = x->counters.find(name_of_counter);
            return c == x->counters.end() ? NAN : c->second * scale;
        };
    };

    std::printf("\nFrame summary: CPU time a frame (the median when repeated), %s\n",
                "microseconds unless marked");
    std::printf("  %-46s %12s %12s\n", "", "arc", "rose");
    row("frame: update + draw", cpu_us("frame"));
    row("  ours / pixman bilinear (goal <= 0.5)", ratio("frame", "reference_frame", Filter::bilinear));
    row("  ours / pixman nearest (goal <= 1.0)", ratio("frame", "reference_frame", Filter::nearest));
    row("update pass", cpu_us("update"));
    row("draw pass", cpu_us("draw"));
    row("  ours / pixman bilinear", ratio("draw", "reference_draw", Filter::bilinear));
    row("  ours / pixman nearest", ratio("draw", "reference_draw", Filter::nearest));
    row("pixman bilinear draw", [&](Form form) {
        const Figures* x = get(key("reference_draw", form, Filter::bilinear));
        return x ? x->cpu_ns / 1e3 : NAN;
    });
    row("pixman nearest draw", [&](Form form) {
        const Figures* x = get(key("reference_draw", form, Filter::nearest));
        return x ? x->cpu_ns / 1e3 : NAN;
    });
    // A frame's draw pass: the frame less the update pass, both medians of this run.
    auto draw_share = [&](const char* what) {
        // All three must be present: a frame of 100 us with an update pass of 60 us and a full
        // draw pass of 50 us gives 100 * 40 / 50 = 80%.
        return [&, what](Form form) {
            const Figures* f = get(key(what, form));
            const Figures* u = get(key("update", form));
            const Figures* d = get(key("draw", form));
            return f && u && d ? 100.0 * (f->cpu_ns - u->cpu_ns) / d->cpu_ns : NAN;
        };
    };
    row("unchanged frame: update + draw", cpu_us("unchanged_frame"));
    row("  its draw pass / a full draw pass, % (goal < 2)", draw_share("unchanged_frame"));
    row("turning frame: update + draw", cpu_us("turning_frame"));
    row("  its draw pass / a full draw pass, %", draw_share("turning_frame"));
    row("heap allocations: update pass (goal 0)", counter("update", "allocs", 1));
    row("heap allocations: draw pass (goal 0)", counter("draw", "allocs", 1));
    row("heap allocations: frame (goal 0)", counter("frame", "allocs", 1));
    row("heap allocations: turning frame (goal 0)", counter("turning_frame", "allocs", 1));
    // what selects the field: 0 the mean difference, 1 the largest, 2 the share over 32 as a
    // percentage.
    auto picture = [&](Filter filter, int what) {
        return [&, filter, what](Form form) {
            auto it = pictures.find(key("picture", form, filter));
            if (it == pictures.end()) return double(NAN);
            const PictureDifference& d = it->second;
            return what == 0 ? d.mean : what == 1 ? double(d.largest) : 100.0 * d.share_over_32;
        };
    };
    row("picture vs pixman bilinear: mean difference", picture(Filter::bilinear, 0));
    row("  share of pixels more than 32 apart, %", picture(Filter::bilinear, 2));
    row("picture vs pixman nearest: mean difference", picture(Filter::nearest, 0));
    row("  share of pixels more than 32 apart, %", picture(Filter::nearest, 2));
    std::printf("  (differences: the largest of |red|, |green|, |blue|, 0 to 255, over the pixels "
                "either draws)\n");
}

// Runs before any benchmark, with each form prepared as the benchmarks prepare it, so the pictures
// compared are the ones the timed loops draw. Our frame is drawn once by prepare and compared
// against both filters.
std::map<std::string, PictureDifference> compare_with_reference(const char* pictures_dir) {
    std::map<std::string, PictureDifference> result;
    for (Form form : {Form::arc, Form::rose}) {
        prepare(form);
        for (Filter filter : {Filter::bilinear, Filter::nearest}) {
            reference->draw(filter);
            result[key("picture", form, filter)] =
                compare_pictures(display.frame().image, reference->frame().image);
            if (pictures_dir != nullptr) {
                std::string error;
                const std::string stem = std::string(pictures_dir) + "/" + name(form);
                write_png(stem + "-pixman-" + name(filter) + ".png", reference->frame().image, &error);
                write_png(stem + "-ours.png", display.frame().image, &error);
            }
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const char* pictures_dir = nullptr;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // The option and its value are taken out before Google Benchmark sees the arguments, which
        // it would otherwise reject; a final "--pictures" with no value is passed on unchanged.
        if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) {
            pictures_dir = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // Any argument left over is unknown to both this program and the library.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

    std::string error;
    // start fails without drawing anything, so nothing after it can run.
    if (!display.start(MAPSCOPE_MODULE, &error)) {
        std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        return 1;
    }
    // The reference needs a frame to copy its size and origin from, and the display has one only
    // after its first draw.
    prepare(Form::arc);
    reference = std::make_unique<PixmanReference>(display, display.frame());
    // Taken before the timing so that the comparison's own drawing does not appear in any
    // benchmark.
    const std::map<std::string, PictureDifference> pictures = compare_with_reference(pictures_dir);

    // The names registered here must match those built by key in print_summary, or their rows show
    // "-".
    for (Form form : {Form::arc, Form::rose}) {
        benchmark::RegisterBenchmark(key("frame", form).c_str(), frame, form);
        benchmark::RegisterBenchmark(key("update", form).c_str(), update_pass, form);
        benchmark::RegisterBenchmark(key("draw", form).c_str(), draw_pass, form);
        benchmark::RegisterBenchmark(key("unchanged_frame", form).c_str(), unchanged_frame, form);
        benchmark::RegisterBenchmark(key("turning_frame", form).c_str(), turning_frame, form);
        for (Filter filter : {Filter::nearest, Filter::bilinear}) {
            benchmark::RegisterBenchmark(key("reference_frame", form, filter).c_str(),
                                         reference_frame, form, filter);
            benchmark::RegisterBenchmark(key("reference_draw", form, filter).c_str(),
                                         reference_draw, form, filter);
        }
    }
    // Collects the figures while printing the usual console table.
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter.figures, pictures);
    // The reference holds the display and pixman images; it is released while the display still
    // exists, before the library shuts down.
    reference.reset();
    benchmark::Shutdown();
    return 0;
}
