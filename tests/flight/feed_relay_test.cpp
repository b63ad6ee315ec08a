// The feed end to end between programs: panelhost feed flies a scenario and sends to two
// panelhost run receivers on this machine, one by unicast and one on a multicast group joined on
// the loopback interface. Each receiver logs, every frame, the sender and frame it last heard;
// its tokens must then be exactly the sender's tokens of that frame (the world model flown by
// panelhost run without a feed). The sender is started twice: the receivers take up its new run.
#include "platform/udp_socket.h"
#include "tests/flight/tool_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace {

using namespace flight_test;

const std::string kPanel = std::string(PANEL_DIR) + "/demo.toml";

// A port nobody uses now on 127.0.0.1 (the system's pick for a socket that is then closed).
uint16_t free_port() {
    UdpSocket socket;
    if (!socket.open_receiver(UdpAddress{kUdpLoopback, 0}, 0)) return 0;
    return socket.local_address().port;
}

// The sender's flight: turning, changing speed, tuning and a raw value, so that every frame's
// tokens differ from the last.
const char kSenderFlight[] = R"(
start = "23:59:58"
duration = 1.5
[aircraft]
position = [52.0, 4.0]
altitude = 3000
heading = 350
ias = 220
gear = "up"
[wind]
from = 200
speed = 35
[[station]]
ident = "SPL"
kind = "vor"
position = [52.3, 4.76]
range = 130
[[station]]
ident = "RK"
kind = "ndb"
position = [52.1, 4.5]
range = 40
[radios]
nav1 = "SPL"
course1 = 45
[[event]]
at = 0.2
heading = 20
speed = 250
[[event]]
at = 0.7
adf = "RK"
tokens = { vor1_flags = 0x81 }
)";

// The receivers' flight: longer than both of the sender's runs; the HSI button clicked, which the
// feed does not touch.
const char kReceiverFlight[] = R"(
start = "10:00:00"
duration = 8
[aircraft]
position = [0, 0]
altitude = 0
heading = 0
ias = 0
[[event]]
at = 0.5
click = "Panel.toggle.32"
)";

TEST(FeedRelay, ReceiversFollowTheSenderFrameByFrameAndTakeUpItsRestart) {
    const fs::path dir = fresh_folder("");
    const std::string sender_file = (dir / "sender.toml").string(), receiver_file = (dir / "receiver.toml").string();
    write_text(sender_file, "panel = \"" + kPanel + "\"\n" + kSenderFlight);
    write_text(receiver_file, "panel = \"" + kPanel + "\"\n" + kReceiverFlight);

    // What the sender sends, frame by frame: the same flight, recorded.
    ToolRun reference = panelhost({"run", sender_file, "-o", (dir / "reference").string(), "--no-video",
                                   "--no-picture"},
                                  dir / "reference");
    ASSERT_EQ(reference.status, 0) << reference.err;
    std::vector<nlohmann::json> sent = read_log(dir / "reference/sender.jsonl");
    ASSERT_EQ(sent.size(), 28u);

    const uint16_t unicast_port = free_port(), group_port = free_port();
    ASSERT_TRUE(unicast_port != 0 && group_port != 0);
    std::mt19937 random(std::random_device{}());
    const std::string unicast = "127.0.0.1:" + std::to_string(unicast_port);
    const std::string group = "239.255." + std::to_string(100 + random() % 100) + "." +
                              std::to_string(1 + random() % 250) + ":" + std::to_string(group_port) +
                              "@127.0.0.1";
    const std::vector<std::string> receivers = {unicast, group};
    std::vector<std::unique_ptr<Process>> running;
    for (size_t i = 0; i < receivers.size(); ++i) {
        const std::string out = (dir / ("receiver" + std::to_string(i))).string();
        running.push_back(std::make_unique<Process>(
            std::vector<std::string>{PANELHOST, "run", receiver_file, "-o", out, "--no-video", "--no-picture",
                                     "--feed", receivers[i]},
            out));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // both listening
    for (int run = 0; run < 2; ++run) {
        ToolRun r = panelhost({"feed", sender_file, "--to", unicast, "--to", group},
                              dir / ("sender" + std::to_string(run)));
        ASSERT_EQ(r.status, 0) << r.err;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    for (size_t i = 0; i < running.size(); ++i) ASSERT_EQ(running[i]->wait(), 0) << running[i]->err();

    for (size_t i = 0; i < receivers.size(); ++i) {
        SCOPED_TRACE("receiver on " + receivers[i]);
        std::vector<nlohmann::json> log = read_log(dir / ("receiver" + std::to_string(i)) / "receiver.jsonl");
        ASSERT_EQ(log.size(), 145u);
        std::vector<std::string> senders;        // in the order heard
        std::map<std::string, std::set<int>> frames;  // heard, by sender
        for (const nlohmann::json& line : log) {
            const int64_t k = line["frame"];
            EXPECT_FALSE(line.contains("aircraft")) << "the world model is off";
            EXPECT_EQ(line["windows"][1]["shown"], k >= 9) << "the click at 0.5 s still happens";
            const nlohmann::json& feed = line["feed"];
            if (feed["sender"].is_null()) {
                EXPECT_TRUE(senders.empty()) << "frame " << k;
                continue;
            }
            const std::string id = feed["sender"];
            if (senders.empty() || senders.back() != id) senders.push_back(id);
            const int f = feed["frame"];
            frames[id].insert(f);
            ASSERT_LT(size_t(f), sent.size());
            EXPECT_EQ(line["tokens"], sent[f]["tokens"]) << "frame " << k << ", sender frame " << f;
        }
        ASSERT_EQ(senders.size(), 2u) << "two runs, two sender ids, one after the other";
        for (const std::string& id : senders) {
            EXPECT_GE(frames[id].size(), 14u) << "most of the 28 frames of run " << id;
            EXPECT_EQ(*frames[id].rbegin(), 27) << "the last frame of each run arrives";
        }
        EXPECT_LT(*frames[senders[1]].begin(), 5) << "the second run taken up from its start";
    }
}

}  // namespace
