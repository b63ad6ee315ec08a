/*
 * Flies a scenario one frame at a time. The constructor builds the world and the timeline from the
 * scenario. Each frame first calls fly, which notes how many events were already applied, steps
 * the world and then asks the timeline for the events due at the new elapsed time. The frame then
 * makes the clicks those events carry and writes the tokens to the session, from the world or from
 * another token source. flight_click_problems checks the scenario's gauge clicks against a session
 * before the flight starts.
 */
#include "host/flight/flight.h"

#include <cmath>

namespace {

// A frame count is the duration's frames rounded down, with this much slack for durations that
// are whole frames up to rounding (10.05 s at 20 frames a second).
constexpr double kFrameSlack = 1e-6;

}  // namespace

Flight::Flight(Scenario scenario)
    : scenario_(std::move(scenario)), world_(start_world(scenario_)), timeline_(scenario_) {
    // Counts the click events so that clicks_ is sized once for every click the scenario holds.
    size_t clicks = 0;
    for (const ScenarioEvent& e : scenario_.events) clicks += e.click ? 1 : 0;
    clicks_.reserve(clicks);
}

int64_t Flight::frame_count(int fps) const {
    // A non-positive rate has no frames. Otherwise a 2 s duration at 30 fps floors to 60, and the
    // +1 counts frame 0, giving 61 frames (0 through 60).
    if (fps <= 0) return 0;
    return int64_t(std::floor(scenario_.duration_s * fps + kFrameSlack)) + 1;
}

std::span<const ScenarioEvent* const> Flight::fly(double dt_s) {
    // This is taken before the timeline advances, so last_events can slice out just this call's
    // events.
    events_before_ = timeline_.applied();
    // A dt of 0 or less leaves the world where it is, but the timeline still applies whatever is
    // due at the current time.
    if (dt_s > 0) world_.step(dt_s);
    return timeline_.advance(world_.elapsed_s(), world_);
}

std::span<const ScenarioEvent> Flight::last_events() const {
    return std::span<const ScenarioEvent>(scenario_.events)
        .subspan(events_before_, timeline_.applied() - events_before_);
}

void Flight::before_frame(Session& session) {
    // The first call passes dt 0, so frame 0 applies the events due at time 0 without moving the
    // world.
    frame(started_ ? 1.0 / session.fps() : 0.0, session);
}

void Flight::frame(double dt_s, Session& session) {
    started_ = true;
    clicks_.clear();
    for (const ScenarioEvent* e : fly(dt_s)) {
        // The point stays 0, 0 and the result stays at its default when no click point is found.
        FlightClick click{e, 0, 0, {}};
        // The gauges were checked before the flight (flight_click_problems); a click that has
        // no point now goes nowhere and hits nothing.
        if (flight_click_point(*e->click, session, &click.x, &click.y))
            click.result = session.click(click.x, click.y);
        clicks_.push_back(click);
    }
    // A token source replaces only the world's tokens; the clicks above were made either way.
    if (token_source_ != nullptr)
        token_source_->before_frame(session);
    else
        world_.write_tokens(session.token_sink());
}

bool flight_click_point(const ClickTarget& target, const Session& session, int* x, int* y) {
    if (!target.on_gauge) {
        *x = target.x, *y = target.y;
        return true;
    }
    std::optional<size_t> gauge = session.find_gauge(target.gauge);
    return gauge && session.gauge_click_point(*gauge, x, y);
}

std::vector<std::string> flight_click_problems(const Scenario& scenario, const Session& session) {
    // Gauges the session does not know are reported here, which is why the loop below skips them.
    std::vector<std::string> problems = unknown_click_gauges(
        scenario, [&](std::string_view name) { return session.find_gauge(name).has_value(); });
    int x, y;
    for (const ScenarioEvent& e : scenario.events) {
        if (!e.click || !e.click->on_gauge) continue;
        // A click is reported only when its gauge exists but flight_click_point finds no point for
        // it.
        if (!session.find_gauge(e.click->gauge) || flight_click_point(*e.click, session, &x, &y)) continue;
        problems.push_back(scenario.file + ":" + std::to_string(e.line) + ": event.click: gauge \"" +
                           e.click->gauge + "\" has no click box");
    }
    return problems;
}
