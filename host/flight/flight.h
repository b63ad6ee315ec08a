// A scenario flown on a panel: the world model and the scenario's timeline, turned into what a
// session needs before each frame. Front ends that fly (panelhost run, feed and serve, the
// benchmarks) share this one loop:
//
//   before frame 0:  the events due at 0 applied, their clicks made, the tokens written
//   before frame k:  the world flown 1/fps on, the events then due applied, their clicks made on
//                    the session (a click on a gauge goes to its first click box), the world's
//                    tokens (or another source's, such as a network feed) written to the session
//
// so frame k shows the world at k / fps seconds, with every event at or before that time done.
#pragma once

#include "host/session.h"
#include "host/world/flight_timeline.h"
#include "host/world/scenario.h"

#include <span>
#include <string>
#include <vector>

// A click the flight made, and what it hit.
struct FlightClick {
    const ScenarioEvent* event = nullptr;
    int x = 0, y = 0;     // the screen point clicked
    ClickResult result;   // result.hit false: no gauge took it (a hidden window, say)
};

class Flight final : public FrameSource {
public:
    explicit Flight(Scenario scenario);
    Flight(const Flight&) = delete;
    Flight& operator=(const Flight&) = delete;

    // Another source of token values in place of the world's (a network feed); null: the
    // world's. The timeline's clicks still apply. Not owned.
    void set_token_source(FrameSource* source) { token_source_ = source; }

    // FrameSource: flies one frame of the session's clock on (nothing before the first frame).
    void before_frame(Session& session) override;
    // The same with a time of the caller's (a real-time clock, 0 to stay): for live panels.
    void frame(double dt_s, Session& session);

    // The world's part of a frame, without a panel: flies dt_s seconds on and applies the events
    // then due. Returns the events that need the panel (clicks), which the caller may ignore.
    std::span<const ScenarioEvent* const> fly(double dt_s);

    const Scenario& scenario() const { return scenario_; }
    const World& world() const { return world_; }
    // For a live panel's pilot: commands and raw values given between frames.
    World& world() { return world_; }
    double elapsed_s() const { return world_.elapsed_s(); }
    // Frames from 0 to the duration, both included, at `fps`.
    int64_t frame_count(int fps) const;
    // The events applied by the latest frame (or fly), in file order.
    std::span<const ScenarioEvent> last_events() const;
    // The clicks made by the latest frame, in file order.
    std::span<const FlightClick> last_clicks() const { return clicks_; }

private:
    Scenario scenario_;
    World world_;
    FlightTimeline timeline_;
    FrameSource* token_source_ = nullptr;
    bool started_ = false;
    size_t events_before_ = 0;  // events applied before the latest frame
    std::vector<FlightClick> clicks_;
};

// Checks the scenario's clicks on gauges against the panel: every click must name a gauge of the
// session that has a click box. One "FILE:LINE: problem" message per click that does not.
std::vector<std::string> flight_click_problems(const Scenario& scenario, const Session& session);

// Where a click goes on this session: a screen point, or the centre of a gauge's first click
// box. False for a gauge the session does not have or that has no click box.
bool flight_click_point(const ClickTarget& target, const Session& session, int* x, int* y);
