// The flight loop on the demo panel: frame k shows the world at k/fps with every event up to
// then done, clicks reach the gauges, and another token source can stand in for the world.
#include "host/flight/flight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// The folder of demo panels; scenarios parsed here resolve their panel path against it.
const std::string kPanels = PANEL_DIR;

// Modules are looked for in MODULE_DIR. On failure it records a non-fatal failure and returns
// null, so each caller still asserts on the result.
std::unique_ptr<Session> open_panel(const std::string& panel) {
    SessionOptions options;
    options.module_dirs = {MODULE_DIR};
    std::string error;
    std::unique_ptr<Session> session = Session::open(panel, options, &error);
    EXPECT_NE(session, nullptr) << error;
    return session;
}

// The text is parsed as if it were test_flight.toml in `folder`, so a relative panel path resolves
// there. A refused text yields a default Scenario after recording the first problem.
Scenario scenario(const std::string& text, const std::string& folder = kPanels) {
    std::vector<std::string> problems;
    std::optional<Scenario> s = parse_scenario(text, folder + "/test_flight.toml", &problems);
    EXPECT_TRUE(s.has_value()) << (problems.empty() ? "" : problems.front());
    return s.value_or(Scenario{});
}

// The base flight, 2 s heading 090; each test appends its events.
const char kStart[] = R"(
panel = "demo.toml"
start = "10:00:00"
duration = 2
[aircraft]
position = [0, 0]
altitude = 3000
heading = 90
ias = 200
)";

// NaN when the session has no reading for the token, which lets a test check that a token was
// never written.
double token(const Session& session, uint32_t number) {
    for (const TokenReading& t : session.tokens())
        if (t.token == number) return t.number;
    return NAN;
}

// A window the session does not list counts as hidden.
bool shown(const Session& session, int32_t window) {
    for (const WindowInfo& w : session.windows())
        if (w.id == window) return w.shown;
    return false;
}

TEST(FlightLoop, FrameShowsTheWorldAtItsTimeWithItsEventsDone) {
    auto session = open_panel(kPanels + "/demo.toml");
    ASSERT_NE(session, nullptr);
    Flight flight(scenario(std::string(kStart) + R"(
[[event]]
at = 0.5
heading = 120
[[event]]
at = 1
click = "Panel.toggle.32"
)"));
    // At 18 frames a second, 2 s gives 37 frames, both ends included.
    EXPECT_EQ(flight.frame_count(18), 37);
    session->set_frame_source(&flight);
    for (int k = 0; k < 37; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        // Each advance of one frame asks the flight, as frame source, for that frame's world.
        session->advance(1);
        ASSERT_FALSE(session->has_errors()) << session->take_errors().front();
        EXPECT_NEAR(flight.elapsed_s(), k / 18.0, 1e-9);
        // The turn is commanded at frame 9 and flown from there on, 3 degrees a second.
        const double heading = k <= 9 ? 90 : 90 + (k - 9) * 3 / 18.0;
        EXPECT_NEAR(flight.world().aircraft().heading_deg, heading, 1e-9);
        // Compared exactly: the token carries the model's heading unchanged.
        EXPECT_EQ(token(*session, 0x51), flight.world().aircraft().heading_deg);
        EXPECT_EQ(token(*session, 0x1), k) << "the time base: one tick a frame";
        EXPECT_EQ(shown(*session, 32), k >= 18) << "the HSI button clicked at 1 s";
        // Events run only at frames 9 and 18, the click at frame 18 alone.
        EXPECT_EQ(flight.last_events().size(), k == 9 || k == 18 ? 1u : 0u);
        ASSERT_EQ(flight.last_clicks().size(), k == 18 ? 1u : 0u);
        if (k == 18) {
            const FlightClick& c = flight.last_clicks()[0];
            EXPECT_TRUE(c.result.hit);
            EXPECT_EQ(session->gauge(c.result.gauge).name, "Panel.toggle.32");
        }
    }
}

// A feed in place of the world: its values reach the gauges, the clicks still happen, and a
// live panel's own clock (steps of any size) runs the timeline.
TEST(FlightLoop, AnotherSourceGivesTheTokensWhileTheClicksStillApply) {
    // Writes heading 7 before every frame in place of the world.
    struct Heading7 final : FrameSource {
        void before_frame(Session& s) override { s.token_sink().number(0x51, 7); }
    } source;
    auto session = open_panel(kPanels + "/demo.toml");
    ASSERT_NE(session, nullptr);
    Flight flight(scenario(std::string(kStart) + "[[event]]\nat = 1\nclick = \"Panel.toggle.32\"\n"));
    flight.set_token_source(&source);
    // The steps add up to 0.9 s, still short of the 1 s click; the fourth step of 0.1 brings the
    // clock to 1.0 and the click fires.
    for (double dt : {0.0, 0.6, 0.3}) {
        flight.frame(dt, *session);
        EXPECT_EQ(token(*session, 0x51), 7);
        EXPECT_TRUE(std::isnan(token(*session, 0x3d))) << "nothing of the world's";
        EXPECT_FALSE(shown(*session, 32));
    }
    flight.frame(0.1, *session);
    EXPECT_NEAR(flight.elapsed_s(), 1.0, 1e-9);
    EXPECT_TRUE(shown(*session, 32));
}

TEST(FlightLoop, ClicksOnGaugesAreCheckedAgainstThePanel) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(SCRATCH_DIR) / "click_checks";
    fs::create_directories(dir);
    // A lampkey gauge named Panel.toggle.32 and the bridge named Feed Bridge beside it.
    std::ofstream(dir / "panel.toml") << R"(
[[window]]
id = 0
position = [0, 0]
size = [300, 200]
[[gauge]]
module = "lampkey"
name = "Panel.toggle.32"
window = 0
position = [0, 0]
[[gauge]]
module = "bridge"
name = "Feed Bridge"
window = 0
position = [150, 0]
)";
    auto session = open_panel((dir / "panel.toml").string());
    ASSERT_NE(session, nullptr);
    // Clicks by module name, by an unknown name, on a gauge without a click box, and by
    // coordinates.
    Scenario s = scenario(R"(panel = "panel.toml"
start = "10:00:00"
duration = 5
[aircraft]
position = [0, 0]
altitude = 0
heading = 0
ias = 0
[[event]]
at = 1
click = "lampkey"
[[event]]
at = 2
click = "Navexa"
[[event]]
at = 3
click = "Feed Bridge"
[[event]]
at = 4
click = [10, 10]
)", dir.string());
    const std::string file = s.file;
    // Exactly two problems, each with the scenario line of its click: the module name and the
    // coordinate click pass the check.
    EXPECT_EQ(flight_click_problems(s, *session),
              (std::vector<std::string>{
                  file + ":12: event.click: the panel has no gauge named \"Navexa\" (neither a gauge name nor a module)",
                  file + ":15: event.click: gauge \"Feed Bridge\" has no click box"}));
}

}  // namespace
