// The bridge module under a scenario: a panel holding the bridge gauge, flown by a host's
// `panelhost run`, the bridge sending to a socket of this program on 127.0.0.1. Every frame it
// must send what the world model computed for that frame (the same scenario flown here).
// Run against the native host with bridge.so, and under Wine against panelhost.exe with
// bridge.dll, whose maths library may differ from ours in the last bit: floats are compared to
// a billionth.
//
//   bridge_flight_test SCRATCH_DIR BRIDGE_MODULE HOST_COMMAND...
#include "host/flight/flight.h"
#include "host/live/feed_parser.h"
#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The command line after the program's name, set by main before any test runs: the scratch folder,
// the bridge module, then the host command's words.
std::vector<std::string> arguments;

// One 64 by 32 window holding only the bridge gauge, so the bridge is the only module the host
// loads.
const char kPanel[] = R"(title = "The bridge alone"
[[window]]
id = 0
position = [0, 0]
size = [64, 32]
[[gauge]]
module = "bridge"
name = "Feed Bridge"
window = 0
position = [8, 6]
)";

// A 2 s flight whose events change heading, altitude, gear and throttle, clear nav2 and force a
// raw token, so the tokens differ between frames.
const char kScenario[] = R"(panel = "panel.toml"
start = "08:15:30"
duration = 2
[aircraft]
position = [51.5, -0.5]
altitude = 4500
heading = 300
ias = 180
gear = "down"
throttle = 0.4
[wind]
from = 40
speed = 22
[[station]]
ident = "LON"
kind = "vor"
position = [51.49, -0.47]
range = 120
[[station]]
ident = "EPM"
kind = "vor"
position = [51.32, -0.37]
range = 120
[[station]]
ident = "OCK"
kind = "ndb"
position = [51.3, -0.45]
range = 50
[radios]
nav1 = "LON"
nav2 = "EPM"
adf = "OCK"
course1 = 125
[[event]]
at = 0.5
heading = 250
altitude = 3000
rate = 1500
[[event]]
at = 1.2
gear = "up"
throttle = 0
nav2 = ""
tokens = { vor1_deviation = 12.5 }
)";

// Single quotes keep spaces in paths and arguments as one word for the shell.
std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

// What the world writes, by token.
struct Values final : TokenSink {
    // One map per token kind, keyed by token number; the checks use at(), so a token the bridge
    // sends but the world never wrote fails the test.
    std::map<uint32_t, double> numbers;
    std::map<uint32_t, uint32_t> integers;
    std::map<uint32_t, std::string> texts;
    void number(uint32_t t, double v) override { numbers[t] = v; }
    void integer(uint32_t t, uint32_t v) override { integers[t] = v; }
    void text(uint32_t t, std::string_view v) override { texts[t] = std::string(v); }
};

// The host flies the whole scenario first, then the same scenario is flown here frame by frame and
// each datagram is compared with it.
TEST(BridgeInAFlight, SendsWhatTheWorldComputedEveryFrame) {
    const fs::path dir = fs::path(arguments[0]);
    // The scratch folder is emptied first so nothing from an earlier run is read.
    fs::remove_all(dir);
    fs::create_directories(dir / "modules");
    UdpSocket socket;
    // Port 0 lets the system pick a port, which is written into bridge.ini. The socket is open
    // before the host starts, so datagrams queue in its receive buffer while system() blocks.
    ASSERT_TRUE(socket.open_receiver(UdpAddress{kUdpLoopback, 0}, 0));
    const fs::path module = arguments[1];
    fs::copy_file(module, dir / "modules" / module.filename());
    std::ofstream(dir / "modules/bridge.ini") << "to = 127.0.0.1:" << socket.local_address().port << "\n";
    std::ofstream(dir / "panel.toml") << kPanel;
    std::ofstream(dir / "flight.toml") << kScenario;

    std::string host;
    // Everything after the module is the host command, each word quoted; "run ..." is appended to
    // it.
    for (size_t i = 2; i < arguments.size(); ++i) host += shell_quoted(arguments[i]) + " ";
    const std::string command = "cd " + shell_quoted(dir.string()) + " && " + host +
                                "run flight.toml -o out --no-video --no-picture --modules modules >out.txt 2>err.txt";
    // Only after the host has exited are the queued datagrams read; on failure the command and the
    // host's stderr are shown.
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << std::ifstream(dir / "err.txt").rdbuf();

    std::vector<std::string> problems;
    // The scenario is loaded from the file the host flew, so both compute from the same input.
    std::optional<Scenario> scenario = load_scenario((dir / "flight.toml").string(), &problems);
    ASSERT_TRUE(scenario.has_value()) << problems.front();
    Flight flight(std::move(*scenario));
    const int64_t frames = flight.frame_count(kDefaultFramesPerSecond);
    // 2 s with both ends included: 2 × 18 + 1 = 37 frames.
    ASSERT_EQ(frames, 37);

    // One parse target is reused for every datagram.
    auto parsed = std::make_unique<ParsedDatagram>();
    char buffer[feed::kMaxDatagramSize + 1];
    for (int64_t k = 0; k < frames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        // Frame 0 is the world at the start (dt 0); each later frame moves it on by 1/fps, so
        // frame k stands at k/fps like the host's.
        flight.fly(k == 0 ? 0.0 : 1.0 / kDefaultFramesPerSecond);
        Values world;
        flight.world().write_tokens(world);

        size_t size = 0;
        // Each datagram is given up to 5 s, polling every 2 ms while the socket would block.
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        UdpStatus status;
        while ((status = socket.receive(buffer, sizeof buffer, &size, nullptr)) == UdpStatus::WouldBlock &&
               std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(status, UdpStatus::Ok);
        ASSERT_EQ(parse_datagram(buffer, size, parsed.get()), DatagramFault::None);
        // One datagram per frame, in order, each carrying its frame number and the whole token
        // catalogue.
        EXPECT_EQ(parsed->frame, uint32_t(k));
        EXPECT_EQ(parsed->value_count, kTokenCatalogueSize);
        for (size_t i = 0; i < parsed->value_count; ++i) {
            const FeedValue& v = parsed->values[i];
            SCOPED_TRACE(std::string(find_token(v.token)->name));
            switch (v.kind) {
                case TokenKind::Number: {
                    const double expected = world.numbers.at(v.token);
                    // The tolerance is relative with an absolute floor: for an altitude of 4500 it
                    // is 4.5e-6, and for values below 1 it is 1e-9.
                    EXPECT_NEAR(v.number, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
                    break;
                }
                case TokenKind::Integer: EXPECT_EQ(v.integer, world.integers.at(v.token)); break;
                case TokenKind::Text: EXPECT_EQ(parsed->text(v), world.texts.at(v.token)); break;
            }
        }
    }
    // After the last frame the queue must be empty, so the bridge sent no extra datagram.
    size_t size = 0;
    EXPECT_EQ(socket.receive(buffer, sizeof buffer, &size, nullptr), UdpStatus::WouldBlock) << "nothing more";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken out its own flags, so argc counts only the scratch folder,
    // the module and at least one host word.
    if (argc < 4) {
        std::fprintf(stderr, "usage: bridge_flight_test SCRATCH_DIR BRIDGE_MODULE HOST_COMMAND...\n");
        return 2;
    }
    // Copied only once the count is checked, so the test can index [0] and [1] without checking.
    arguments.assign(argv + 1, argv + argc);
    return RUN_ALL_TESTS();
}
