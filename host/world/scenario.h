// Scenario files: a flight in TOML (docs/scenarios.md): the panel to show, the start time and
// duration, the aircraft's start state, the wind, the stations, the radios and a timeline of
// events. Reading checks every key, type, range and reference, and reports each problem as
// "FILE:LINE: problem".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/world/world.h"

// Where a click goes: a screen point of the panel, or a gauge (by its name or its module's),
// which the panel clicks in its first click box.
struct ClickTarget {
    bool on_gauge = false;
    int x = 0, y = 0;   // screen pixels, when !on_gauge
    std::string gauge;  // when on_gauge
};

struct HeadingChange {
    double heading_deg = 0;
    TurnDirection turn = TurnDirection::Shortest;
};

struct AltitudeChange {
    double altitude_ft = 0;
    double rate_fpm = 0;  // size of the vertical speed
};

// One [[event]]: everything it sets, applied together at `at_s`.
struct ScenarioEvent {
    double at_s = 0;  // seconds from the start
    int line = 0;     // of its [[event]] header in the file
    std::optional<HeadingChange> heading;
    std::optional<AltitudeChange> altitude;
    std::optional<double> speed_kt;
    std::optional<bool> gear_up;
    std::optional<double> throttle;  // 0 to 1
    std::optional<bool> on_ground;
    std::optional<std::string> nav1, nav2, adf;  // idents; "" switches off
    std::optional<double> course1_deg;
    std::optional<ClickTarget> click;
    std::vector<TokenValue> tokens;  // raw values, held from now on
    std::vector<uint32_t> release;   // tokens whose raw values end now

    // Whether the panel has to act on it (the world model cannot).
    bool needs_panel() const { return click.has_value(); }
};

struct Scenario {
    std::string file;   // the scenario file as named to the reader
    std::string panel;  // the panel file, resolved against the scenario's folder
    int panel_line = 0;
    double start_time_of_day_s = 0;
    double duration_s = 0;
    AircraftState aircraft;
    Wind wind;
    std::vector<Station> stations;
    std::string nav1, nav2, adf;  // idents tuned at the start; "" off
    double course1_deg = 0;
    std::vector<ScenarioEvent> events;  // in time order
};

// Reads and checks a scenario file. On failure returns nothing and fills *problems with one
// "FILE:LINE: problem" message per problem, in line order.
std::optional<Scenario> load_scenario(const std::string& path, std::vector<std::string>* problems);
// The same from text already in memory; `path` names it in messages and is the base of the
// panel file's path.
std::optional<Scenario> parse_scenario(std::string_view text, const std::string& path,
                                       std::vector<std::string>* problems);

// The reader cannot know the panel's gauges: once the panel is loaded, the caller checks the
// clicks on gauges with this. Returns a "FILE:LINE: problem" message for every click whose
// gauge `known` does not accept.
std::vector<std::string> unknown_click_gauges(const Scenario& scenario,
                                              const std::function<bool(std::string_view)>& known);

// The world at the scenario's start: aircraft, wind, clock, stations, radios and course.
World start_world(const Scenario& scenario);
