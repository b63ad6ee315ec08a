// A scenario's events on the flight's clock: each is applied to the world once, when its time
// has come; the ones the world cannot carry out (clicks) are handed back for the panel.
#pragma once

#include <span>
#include <vector>

#include "host/world/scenario.h"

class FlightTimeline {
public:
    // Keeps a reference to the scenario, which must outlive the timeline.
    explicit FlightTimeline(const Scenario& scenario);

    // Applies to the world every event not applied yet whose time is at or before elapsed_s,
    // in file order, and returns those of them that need the panel (ScenarioEvent::needs_panel),
    // in the same order. The span stays valid until the next call. Allocates nothing but what
    // holding a raw value needs.
    std::span<const ScenarioEvent* const> advance(double elapsed_s, World& world);

    bool finished(double elapsed_s) const;    // the flight's duration has passed
    size_t applied() const { return next_; }  // events applied so far

private:
    const Scenario& scenario_;
    size_t next_ = 0;
    std::vector<const ScenarioEvent*> for_panel_;
};

// Applies one event's world part: commands, tuning, course, raw values.
void apply_event(const ScenarioEvent& event, World& world);
