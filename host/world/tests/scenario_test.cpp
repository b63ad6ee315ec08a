// Scenario files: a good one read whole, bad ones each with its message (file:line: problem),
// and the timeline applying the events on the frame clock.
#include "host/world/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/world/flight_timeline.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own per test, with an (empty) panel file for scenarios to name.
class ScenarioFiles : public ::testing::Test {
protected:
    // The test name keys the folder so tests do not share files, and remove_all clears whatever an
    // earlier run left behind. The panel file exists only so the panel check in the reader passes.
    void SetUp() override {
        dir =
            fs::path(SCRATCH_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "panel.toml") << "# a panel\n";
    }
    // Returns the full path, because every expected message starts with it.
    std::string write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    fs::path dir;
};

const char* kGood = R"(panel = "panel.toml"
start = 10:50:00
duration = 120

[aircraft]
position = [52.0, 4.0]
altitude = 3000
heading = 90
ias = 220
gear = "up"
throttle = 0.6
on_ground = false

[wind]
from = 270
speed = 25

[[station]]
ident = "SPL"
kind = "vor"
position = [52.3, 4.76]
range = 130

[[station]]
ident = "TGO"
kind = "vor"
position = [51.9, 4.3]
range = 80.5

[[station]]
ident = "RK"
kind = "ndb"
position = [52.1, 4.5]
range = 40

[radios]
nav1 = "SPL"
nav2 = "TGO"
adf = "RK"
course1 = 45

[[event]]
at = 5.0
heading = 120
turn = "left"

[[event]]
at = 8
click = "Panel.toggle.32"

[[event]]
at = 10
altitude = 1500
rate = 800
speed = 180
gear = "down"
throttle = 0.1

[[event]]
at = 10
click = [300, 40]
tokens = { vor1_flags = 129, 0x999 = 1.5, vor1_ident = "X°", 0x3a = { float = 0.5 } }

[[event]]
at = 20
altitude = 1000
release = ["vor1_flags", 0x999]
nav1 = ""
course1 = 300
on_ground = true
)";

// Checks that every value lands in its field, including the panel path resolved against the test
// folder and the unquoted start 10:50:00 read as 39000 s.
TEST_F(ScenarioFiles, AGoodFileReadWhole) {
    std::vector<std::string> problems;
    std::optional<Scenario> s = load_scenario(write("good.toml", kGood), &problems);
    ASSERT_TRUE(s) << ::testing::PrintToString(problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s->panel, (dir / "panel.toml").string());
    EXPECT_EQ(s->panel_line, 1);
    EXPECT_EQ(s->start_time_of_day_s, 10 * 3600 + 50 * 60);
    EXPECT_EQ(s->duration_s, 120);

    const AircraftState& a = s->aircraft;
    EXPECT_EQ(a.position.lat_deg, 52.0);
    EXPECT_EQ(a.position.lon_deg, 4.0);
    EXPECT_EQ(a.altitude_ft, 3000);
    EXPECT_EQ(a.heading_deg, 90);
    EXPECT_EQ(a.ias_kt, 220);
    EXPECT_TRUE(a.gear_up);
    EXPECT_EQ(a.throttle, 0.6);
    EXPECT_FALSE(a.on_ground);
    EXPECT_EQ(s->wind.from_deg, 270);
    EXPECT_EQ(s->wind.speed_kt, 25);

    // Stations keep file order, so index 1 is the second [[station]] table.
    ASSERT_EQ(s->stations.size(), 3u);
    EXPECT_EQ(s->stations[1].ident, "TGO");
    EXPECT_EQ(s->stations[1].kind, StationKind::Vor);
    EXPECT_EQ(s->stations[1].position.lat_deg, 51.9);
    EXPECT_EQ(s->stations[1].range_nm, 80.5);
    EXPECT_EQ(s->stations[2].kind, StationKind::Ndb);
    EXPECT_EQ(s->nav1, "SPL");
    EXPECT_EQ(s->nav2, "TGO");
    EXPECT_EQ(s->adf, "RK");
    EXPECT_EQ(s->course1_deg, 45);

    // Both events at 10 s are kept, in file order, because equal times pass the time-order check.
    ASSERT_EQ(s->events.size(), 5u);
    const ScenarioEvent& turn = s->events[0];
    EXPECT_EQ(turn.line, 42);
    EXPECT_EQ(turn.at_s, 5.0);
    ASSERT_TRUE(turn.heading);
    EXPECT_EQ(turn.heading->heading_deg, 120);
    EXPECT_EQ(turn.heading->turn, TurnDirection::Left);
    // A heading change is applied by the world model alone, so the panel has nothing to do for it.
    EXPECT_FALSE(turn.needs_panel());

    const ScenarioEvent& click = s->events[1];
    ASSERT_TRUE(click.click);
    EXPECT_TRUE(click.click->on_gauge);
    EXPECT_EQ(click.click->gauge, "Panel.toggle.32");

    const ScenarioEvent& descent = s->events[2];
    ASSERT_TRUE(descent.altitude);
    EXPECT_EQ(descent.altitude->altitude_ft, 1500);
    EXPECT_EQ(descent.altitude->rate_fpm, 800);
    EXPECT_EQ(descent.speed_kt, 180);
    // gear = "down" in an event stores false, not an empty optional.
    EXPECT_EQ(descent.gear_up, false);
    EXPECT_EQ(descent.throttle, 0.1);

    const ScenarioEvent& raw = s->events[3];
    ASSERT_TRUE(raw.click);
    EXPECT_FALSE(raw.click->on_gauge);
    EXPECT_EQ(raw.click->x, 300);
    EXPECT_EQ(raw.click->y, 40);
    ASSERT_EQ(raw.tokens.size(), 4u);  // in key order: 0x3a, 0x999, vor1_flags, vor1_ident
    EXPECT_EQ(raw.tokens[0].token, 0x3au);
    EXPECT_EQ(raw.tokens[0].kind, TokenKind::Number);
    EXPECT_EQ(raw.tokens[0].number, 0.5);
    EXPECT_EQ(raw.tokens[1].token, 0x999u);
    EXPECT_EQ(raw.tokens[1].number, 1.5);
    EXPECT_EQ(raw.tokens[2].token, 0x2au);
    EXPECT_EQ(raw.tokens[2].kind, TokenKind::Integer);
    EXPECT_EQ(raw.tokens[2].integer, 129u);
    EXPECT_EQ(raw.tokens[3].kind, TokenKind::Text);
    EXPECT_EQ(raw.tokens[3].text, "X\xB0");  // the degree sign in the Western code page

    const ScenarioEvent& last = s->events[4];
    EXPECT_EQ(last.altitude->rate_fpm, 1000);  // the rate when none is given
    EXPECT_EQ(last.release, (std::vector<uint32_t>{0x2a, 0x999}));
    EXPECT_EQ(last.nav1, "");
    EXPECT_EQ(last.course1_deg, 300);
    EXPECT_EQ(last.on_ground, true);
}

// The smallest good file; each case changes one line of it (or adds lines) and expects exactly
// these problems, as LINE: problem.
const char* kBase = R"(panel = "panel.toml"
start = "10:50:00"
duration = 60

[aircraft]
position = [52.0, 4.0]
altitude = 3000
heading = 90
ias = 220

[[station]]
ident = "SPL"
kind = "vor"
position = [52.3, 4.76]
range = 130

[radios]
nav1 = "SPL"

[[event]]
at = 5
heading = 120
)";

// The expected problems omit the path; the test adds path + ":" to each before comparing.
struct BadCase {
    const char* line;         // a whole line of kBase
    const char* replacement;  // its new text, possibly several lines
    std::vector<std::string> problems;
};

// The search includes the newline, so only a whole line matches, and only its first occurrence is
// replaced. The newline itself stays, so an empty replacement leaves a blank line and later line
// numbers do not shift.
std::string replace_line(std::string text, const std::string& line, const std::string& with) {
    size_t at = text.find(line + "\n");
    if (at == std::string::npos)
        ADD_FAILURE() << "no line " << line;
    else
        text.replace(at, line.size(), with);
    return text;
}

TEST_F(ScenarioFiles, BadFilesNameTheLineAndTheProblem) {
    // The message shows the resolved full path, so the expectation is built from the test folder.
    const std::string missing_panel = (dir / "nope.toml").string();
    const BadCase cases[] = {
        {"start = \"10:50:00\"",
         "start = 10:50:00x",
         {"2: invalid line format: expected newline, but got 'x'."}},
        {"ias = 220", "ias = 220\nhedding = 5", {"10: unknown key aircraft.hedding"}},
        {"ias = 220", "ias = 220\n[winds]\nfrom = 3", {"10: unknown key winds"}},
        {"heading = 90",
         "heading = \"90\"",
         {"8: aircraft.heading must be a number in degrees, not a string"}},
        {"heading = 90",
         "heading = 400",
         {"8: aircraft.heading 400 is out of range: 0 to 360 degrees"}},
        {"heading = 90",
         "heading = -0.5",
         {"8: aircraft.heading -0.5 is out of range: 0 to 360 degrees"}},
        {"ias = 220", "ias = -5", {"9: aircraft.ias -5 is out of range: 0 to 999 knots"}},
        {"altitude = 3000",
         "altitude = nan",
         {"7: aircraft.altitude nan is out of range: -1500 to 60000 feet"}},
        {"ias = 220",
         "ias = 220\nthrottle = 1.5",
         {"10: aircraft.throttle 1.5 is out of range: 0 to 1 (0 idle to 1 full)"}},
        {"ias = 220",
         "ias = 220\ngear = \"retracted\"",
         {"10: aircraft.gear \"retracted\" is not \"up\" or \"down\""}},
        {"ias = 220",
         "ias = 220\non_ground = 1",
         {"10: aircraft.on_ground must be true or false, not an integer"}},
        {"position = [52.0, 4.0]",
         "position = [95.0, 4.0]",
         {"6: aircraft.position latitude 95 is out of range: -90 to 90 degrees"}},
        {"position = [52.0, 4.0]",
         "position = [52.0, 181]",
         {"6: aircraft.position longitude 181 is out of range: -180 to 180 degrees"}},
        {"position = [52.0, 4.0]",
         "position = [52.0]",
         {"6: aircraft.position must be [latitude, longitude] in degrees, not an array"}},
        {"heading = 90", "", {"5: aircraft.heading is missing (degrees)"}},
        {"duration = 60", "", {"1: duration is missing (seconds)"}},
        {"duration = 60",
         "duration = 0",
         {"3: duration 0 is out of range: more than 0 to 86400 seconds"}},
        {"start = \"10:50:00\"",
         "start = \"25:00:00\"",
         {"2: start \"25:00:00\" is not a time of day HH:MM:SS"}},
        {"start = \"10:50:00\"",
         "start = \"10:50\"",
         {"2: start \"10:50\" is not a time of day HH:MM:SS"}},
        {"panel = \"panel.toml\"",
         "panel = \"nope.toml\"",
         {"1: panel file \"nope.toml\" not found (looked for " + missing_panel + ")"}},
        {"ident = \"SPL\"",
         "ident = \"spl\"",
         {"12: station.ident \"spl\" must be 1 to 4 capital letters or digits",
          "18: radios.nav1 names no station: \"SPL\""}},
        {"range = 130",
         "range = 130\n[[station]]\nident = \"SPL\"\nkind = \"ndb\"\nposition = [1, 2]\nrange = 5",
         {"17: station.ident \"SPL\" is already used on line 12"}},
        {"kind = \"vor\"",
         "kind = \"dme\"",
         {"13: station.kind \"dme\" is not \"vor\" or \"ndb\""}},
        {"range = 130",
         "range = 0",
         {"15: station.range 0 is out of range: more than 0 to 1000 nautical miles"}},
        {"nav1 = \"SPL\"", "nav1 = \"XYZ\"", {"18: radios.nav1 names no station: \"XYZ\""}},
        {"nav1 = \"SPL\"", "adf = \"SPL\"", {"18: radios.adf \"SPL\" is a VOR; adf tunes NDBs"}},
        {"at = 5", "at = 70", {"21: event.at 70 is past the end of the flight (duration 60 s)"}},
        {"heading = 120",
         "heading = 120\n[[event]]\nat = 3\nspeed = 200",
         {"24: event.at 3 comes before the event on line 20 (at 5); events go in time order"}},
        {"at = 5", "", {"20: event.at is missing (seconds from the start)"}},
        {"heading = 120",
         "",
         {"20: event does nothing: give it a heading, altitude, speed, gear, throttle, on_ground, "
          "nav1, nav2, "
          "adf, course1, click, tokens or release"}},
        {"heading = 120",
         "turn = \"left\"",
         {"22: event.turn goes with a heading in the same event"}},
        {"heading = 120",
         "altitude = 1000\nrate = -500",
         {"23: event.rate -500 is out of range: more than 0 to 20000 feet per minute"}},
        {"heading = 120", "speed = -1", {"22: event.speed -1 is out of range: 0 to 999 knots"}},
        {"heading = 120",
         "nav2 = \"SPL\"\nadf = \"QQ\"",
         {"23: event.adf names no station: \"QQ\""}},
        {"heading = 120",
         "click = [1.5, 2]",
         {"22: event.click must be whole screen pixels, not a float"}},
        {"heading = 120",
         "click = [-1, 2]",
         {"22: event.click -1 is out of range: 0 to 65535 screen pixels"}},
        {"heading = 120",
         "click = 5",
         {"22: event.click must be [x, y] in screen pixels or a gauge's name, not an integer"}},
        {"heading = 120",
         "tokens = { headng = 5 }",
         {"22: event.tokens: \"headng\" is neither a token of the catalogue nor a token number"}},
        {"heading = 120",
         "tokens = { vor1_flags = 1.5 }",
         {"22: event.tokens.vor1_flags must be a whole number, not a float"}},
        {"heading = 120",
         "tokens = { heading = \"north\" }",
         {"22: event.tokens.heading: heading is a float token, not a text token"}},
        {"heading = 120",
         "tokens = { vor1_ident = { int = 3 } }",
         {"22: event.tokens.vor1_ident: vor1_ident is a text token, not an integer token"}},
        {"heading = 120",
         "tokens = { vor1_flags = 4294967296 }",
         {"22: event.tokens.vor1_flags 4294967296 does not fit in 32 bits"}},
        {"heading = 120",
         "tokens = { vor1_ident = \"\xE2\x9C\x88\" }",
         {"22: event.tokens.vor1_ident: character \xE2\x9C\x88 (U+2708) has no byte in the Windows "
          "Western "
          "code page"}},
        {"heading = 120",
         "tokens = { 0x999 = { bits = 3 } }",
         {"22: event.tokens.0x999 must be a value or one of { int = N }, { float = X }, { text = "
          "\"...\" }"}},
        {"heading = 120",
         "release = [\"nothing\"]",
         {"22: event.release: \"nothing\" is neither a token of the catalogue nor a token number"}},
        {"[[event]]", "[event]", {"20: event must be written as [[event]] tables, not a table"}},
    };
    // n gives each case its own file, so each message carries a distinct path.
    int n = 0;
    for (const BadCase& c : cases) {
        std::string path = write("bad" + std::to_string(n++) + ".toml",
                                 replace_line(kBase, c.line, c.replacement));
        std::vector<std::string> expected;
        for (const std::string& p : c.problems)
            expected.push_back(path + ":" + p);
        std::vector<std::string> problems;
        // The problems must match exactly, so an extra, missing or reordered message fails the
        // case.
        EXPECT_FALSE(load_scenario(path, &problems)) << c.replacement;
        EXPECT_EQ(problems, expected) << "with " << c.replacement;
    }
}

// Files made to hurt the TOML parser (a nest deep enough to overflow its stack, a key of so
// many parts that it would take minutes) get a message instead; brackets, braces and dots in
// strings and comments count for nothing.
TEST_F(ScenarioFiles, HostileFilesGetAMessage) {
    // 100000 levels of nesting, far beyond the 32-deep limit that the message names.
    const std::string deep_array =
        "a = " + std::string(100000, '[') + std::string(100000, ']') + "\n";
    std::string deep_table = "a = ";
    for (int i = 0; i < 100000; ++i)
        deep_table += "{ b = ";
    deep_table += "1" + std::string(100000, '}') + "\n";
    std::string long_key = "a";
    for (int i = 0; i < 100000; ++i)
        long_key += ".a";
    long_key += " = 1\n";
    const std::pair<std::string, std::string> cases[] = {
        {"\n" + deep_array, "2: arrays and inline tables nested more than 32 deep"},
        {deep_table, "1: arrays and inline tables nested more than 32 deep"},
        {"x = 1\n\n" + long_key, "3: a key of more than 16 dotted parts"},
        {"[" + long_key.substr(0, long_key.size() - 5) + "]\n",
         "1: a key of more than 16 dotted parts"},
    };
    int n = 0;
    for (const auto& [text, problem] : cases) {
        std::string path = write("hostile" + std::to_string(n++) + ".toml", text);
        std::vector<std::string> problems;
        EXPECT_FALSE(load_scenario(path, &problems));
        EXPECT_EQ(problems, std::vector<std::string>{path + ":" + problem});
    }

    std::string harmless =
        std::string(kBase) + "# [[[[{{{{ a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r\n" +
        "tokens = { vor1_ident = \"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[{.\", \"0x999\" = 1.5 }\n" +
        "release = ['''a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r''']\n";
    std::vector<std::string> problems;
    load_scenario(write("harmless.toml", harmless), &problems);
    EXPECT_EQ(problems, std::vector<std::string>{
                            (dir / "harmless.toml").string() +
                            ":25: event.release: \"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r\" is "
                            "neither a token of the catalogue nor a token number"});
}

// kBase has to pass on its own, or every bad case would also carry its problems. problems is
// reused, since each load overwrites it.
TEST_F(ScenarioFiles, TheBaseIsGoodAndAMissingFileIsNamed) {
    std::vector<std::string> problems;
    EXPECT_TRUE(load_scenario(write("base.toml", kBase), &problems));
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);

    // A file that does not exist is named without a line number.
    std::string none = (dir / "none.toml").string();
    EXPECT_FALSE(load_scenario(none, &problems));
    EXPECT_EQ(problems,
              std::vector<std::string>{none + ": cannot read: No such file or directory"});
}

// parse_scenario reads from memory, so gauges.toml never has to exist; only the panel it names
// must. Of the three gauge clicks, only "Navexa" is rejected by the callback, so there is one
// message at its [[event]] line, 72.
TEST_F(ScenarioFiles, ClicksOnGaugesTheCallerDoesNotKnow) {
    std::vector<std::string> problems;
    std::optional<Scenario> s = parse_scenario(
        std::string(kGood) +
            "\n[[event]]\nat = 30\nclick = \"Navexa\"\n[[event]]\nat = 31\nclick = \"lampkey\"\n",
        (dir / "gauges.toml").string(), &problems);
    ASSERT_TRUE(s) << ::testing::PrintToString(problems);
    auto known = [](std::string_view name) {
        return name == "Panel.toggle.32" || name == "lampkey";
    };
    EXPECT_EQ(unknown_click_gauges(*s, known),
              std::vector<std::string>{
                  (dir / "gauges.toml").string() +
                  ":72: event.click: the panel has no gauge named \"Navexa\" (neither a gauge "
                  "name nor a module)"});
}

// Flown at 18 frames a second as a run loop flies it: each event applies on the first frame
// at or after its time (5.0 s is frame 90, though 90 steps of 1/18 s add up to a hair less),
// once; clicks come back for the panel with their line; raw values are held and released.
TEST_F(ScenarioFiles, TheTimelineAppliesEventsOnTheFrameClock) {
    std::vector<std::string> problems;
    std::optional<Scenario> s = load_scenario(write("good.toml", kGood), &problems);
    ASSERT_TRUE(s);
    // start_world tunes the radios and sets the course from the scenario's start values.
    World world = start_world(*s);
    EXPECT_EQ(world.reading(Radio::Nav1).station->ident, "SPL");
    EXPECT_EQ(world.reading(Radio::Adf).station->ident, "RK");
    EXPECT_EQ(world.course1_deg(), 45);

    // Every event that advance returns is recorded, and only the two click events are expected
    // back.
    FlightTimeline timeline(*s);
    std::vector<std::pair<int, int>> clicks;  // frame, line
    int turning_from = -1, descending_from = -1, frames = 0;
    double t = 0;
    // t is built up in steps of 1/18, so it drifts slightly below the exact times, which is what
    // the frame counts below test.
    for (int frame = 0; !timeline.finished(t); ++frame, ++frames) {
        for (const ScenarioEvent* e : timeline.advance(t, world))
            clicks.emplace_back(frame, e->line);
        double heading = world.aircraft().heading_deg;
        world.step(1.0 / 18);
        t += 1.0 / 18;
        // A left turn from 90 to 120 goes down through 0, so the first frame whose step lowers the
        // heading marks the start of the turn.
        if (turning_from < 0 && world.aircraft().heading_deg < heading) turning_from = frame;
        if (descending_from < 0 && world.vertical_speed_fpm() < 0) descending_from = frame;
        // Frame 181 is one past frame 180, where the 10 s event applies, so its gear and throttle
        // must already hold.
        if (frame == 10 * 18 + 1) {
            EXPECT_FALSE(world.aircraft().gear_up);
            EXPECT_EQ(world.aircraft().throttle, 0.1);
        }
    }
    // 120 s at 18 frames a second is 2160 frames, so finished stops at the duration.
    EXPECT_EQ(frames, 120 * 18);
    EXPECT_EQ(turning_from, 90);  // turned left at 5 s
    EXPECT_EQ(descending_from, 180);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{144, 47}, {180, 59}}));
    // All five events of kGood are applied once, and a further advance returns nothing.
    EXPECT_EQ(timeline.applied(), 5u);
    EXPECT_TRUE(timeline.advance(t, world).empty());

    // The last event switched nav1 off, set course1 to 300 and put the aircraft on the ground.
    EXPECT_EQ(world.reading(Radio::Nav1).station, nullptr);
    EXPECT_EQ(world.course1_deg(), 300);
    EXPECT_TRUE(world.aircraft().on_ground);
}

// A single advance to 10.0 s applies every event up to then; raw values stay in the world until
// the release at 20 s.
TEST_F(ScenarioFiles, RawValuesAreHeldUntilReleased) {
    std::vector<std::string> problems;
    std::optional<Scenario> s = load_scenario(write("good.toml", kGood), &problems);
    ASSERT_TRUE(s);
    World world = start_world(*s);
    // Records the last value written for each token, one map per kind.
    struct Last final : TokenSink {
        void number(uint32_t t, double v) override { numbers[t] = v; }
        void integer(uint32_t t, uint32_t v) override { integers[t] = v; }
        void text(uint32_t t, std::string_view v) override { texts[t] = v; }
        std::map<uint32_t, double> numbers;
        std::map<uint32_t, uint32_t> integers;
        std::map<uint32_t, std::string> texts;
    };
    FlightTimeline timeline(*s);
    // Applies the events at 5, 8 and both at 10 s, including the one carrying tokens.
    timeline.advance(10.0, world);
    Last held;
    world.write_tokens(held);
    EXPECT_EQ(held.integers[0x2a], 129u);
    EXPECT_EQ(held.numbers[0x999], 1.5);
    EXPECT_EQ(held.numbers[0x3a], 0.5);
    EXPECT_EQ(held.texts[0x2f], "X\xB0");

    // The 20 s event releases two of the four held tokens and switches nav1 off.
    timeline.advance(20.0, world);
    Last released;
    world.write_tokens(released);
    EXPECT_EQ(released.integers[0x2a], 0u);  // nav1 switched off at the same event
    // The released token is no longer written at all.
    EXPECT_EQ(released.numbers.count(0x999), 0u);
    EXPECT_EQ(released.numbers[0x3a], 0.5);  // still held
}

}  // namespace
