#include "host/world/flight_timeline.h"

namespace {

// An event is due this much before its time, so that a frame clock whose sum of steps falls a
// hair short of the event's time (5.0 s after 90 steps of 1/18 s) does not hold it a frame.
constexpr double kDueSlackS = 1e-6;

}  // namespace

FlightTimeline::FlightTimeline(const Scenario& scenario) : scenario_(scenario) {
    for_panel_.reserve(scenario.events.size());
}

std::span<const ScenarioEvent* const> FlightTimeline::advance(double elapsed_s, World& world) {
    for_panel_.clear();
    const std::vector<ScenarioEvent>& events = scenario_.events;
    while (next_ < events.size() && events[next_].at_s <= elapsed_s + kDueSlackS) {
        const ScenarioEvent& e = events[next_++];
        apply_event(e, world);
        if (e.needs_panel()) for_panel_.push_back(&e);
    }
    return for_panel_;
}

bool FlightTimeline::finished(double elapsed_s) const {
    return elapsed_s + kDueSlackS >= scenario_.duration_s;
}

void apply_event(const ScenarioEvent& e, World& world) {
    if (e.heading) world.command_heading(e.heading->heading_deg, e.heading->turn);
    if (e.altitude) world.command_altitude(e.altitude->altitude_ft, e.altitude->rate_fpm);
    if (e.speed_kt) world.command_speed(*e.speed_kt);
    if (e.gear_up) world.set_gear_up(*e.gear_up);
    if (e.throttle) world.set_throttle(*e.throttle);
    if (e.on_ground) world.set_on_ground(*e.on_ground);
    // The reader checked the idents against the stations.
    if (e.nav1) world.tune(Radio::Nav1, *e.nav1);
    if (e.nav2) world.tune(Radio::Nav2, *e.nav2);
    if (e.adf) world.tune(Radio::Adf, *e.adf);
    if (e.course1_deg) world.set_course1(*e.course1_deg);
    for (uint32_t token : e.release)
        world.release(token);
    for (const TokenValue& v : e.tokens)
        world.hold(v);
}
