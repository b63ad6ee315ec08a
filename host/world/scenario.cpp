/*
 * Checks a scenario's click events against the panel's gauges and builds the world a scenario
 * starts in.
 */
#include "host/world/scenario.h"

std::vector<std::string> unknown_click_gauges(const Scenario& scenario,
                                              const std::function<bool(std::string_view)>& known) {
    std::vector<std::string> problems;
    for (const ScenarioEvent& e : scenario.events) {
        // Skipped: events without a click, clicks not aimed at a gauge, and gauges that `known`
        // accepts.
        if (!e.click || !e.click->on_gauge || known(e.click->gauge)) continue;
        problems.push_back(scenario.file + ":" + std::to_string(e.line) +
                           ": event.click: the panel has no gauge " + "named \"" + e.click->gauge +
                           "\" (neither a gauge name nor a module)");
    }
    return problems;
}

World start_world(const Scenario& s) {
    // After construction, the three radios and course 1 take the scenario's starting settings.
    World world(s.aircraft, s.wind, s.start_time_of_day_s, s.stations);
    // The reader checked the idents against the stations.
    world.tune(Radio::Nav1, s.nav1);
    world.tune(Radio::Nav2, s.nav2);
    world.tune(Radio::Adf, s.adf);
    world.set_course1(s.course1_deg);
    return world;
}
