// The native bridge in the host: installed with a settings file that points at a feed receiver
// on 127.0.0.1, given token values, updated; the receiver must get those values, frame by frame.
#include "host/live/feed_receiver.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Value {
    uint32_t token;
    TokenKind kind;
    uint64_t bits;  // a float's bits, or the integer
    std::string text;
    bool operator==(const Value&) const = default;
};

// Keeps what the receiver writes.
struct Received final : TokenSink {
    std::vector<Value> values;
    void number(uint32_t token, double v) override {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        values.push_back({token, TokenKind::Number, bits, {}});
    }
    void integer(uint32_t token, uint32_t v) override { values.push_back({token, TokenKind::Integer, v, {}}); }
    void text(uint32_t token, std::string_view t) override {
        values.push_back({token, TokenKind::Text, 0, std::string(t)});
    }
};

// Sets every catalogue token in the host to a value of its kind for `frame`, and returns them
// in catalogue order, as the receiver writes them.
std::vector<Value> set_tokens(TestHost& host, int frame) {
    std::vector<Value> set;
    for (const TokenInfo& t : kTokenCatalogue) {
        Value v{t.token, t.kind, 0, {}};
        switch (t.kind) {
            case TokenKind::Number: {
                double d = std::sin(frame + t.token * 0.01) * 1000;
                host.tokens().set_number(t.token, d);
                std::memcpy(&v.bits, &d, 8);
                break;
            }
            case TokenKind::Integer:
                v.bits = uint32_t(frame * 1000 + t.token);
                host.tokens().set_integer(t.token, uint32_t(v.bits));
                break;
            case TokenKind::Text: {
                v.text = "ST" + std::to_string(frame) + "\xb0";
                std::string error;
                EXPECT_TRUE(host.tokens().set_text(t.token, v.text, &error)) << error;
                break;
            }
        }
        set.push_back(v);
    }
    return set;
}

int32_t named(const TestHost& host, const std::string& name) {
    for (const NamedInfo& v : host.named_variables())
        if (v.name == name) return v.value;
    ADD_FAILURE() << "no named variable " << name;
    return -1;
}

// A copy of the bridge in a folder of its own, with `settings` beside it as bridge.ini.
std::string bridge_with_settings(const std::string& folder, const std::string& settings) {
    fs::path dir = fs::path(SCRATCH_DIR) / folder;
    fs::create_directories(dir);
    fs::copy_file(fs::path(MODULE_DIR) / "bridge.so", dir / "bridge.so",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "bridge.ini") << settings;
    return (dir / "bridge.so").string();
}

class BridgeInHost : public ::testing::Test {
protected:
    void SetUp() override {
        FeedEndpoint at;
        std::string error;
        ASSERT_TRUE(parse_feed_endpoint("127.0.0.1:0", true, &at, &error));
        ASSERT_TRUE(receiver.open(at, &error)) << error;
        port = std::to_string(receiver.local_address().port);
    }
    void start(const std::string& folder, const std::string& settings) {
        std::string error;
        ASSERT_TRUE(host.load(bridge_with_settings(folder, settings), &error)) << error;
        ASSERT_TRUE(host.install(&error)) << error;
    }
    // Polls until `count` datagrams in all were accepted.
    void receive(Received& got, uint64_t count) {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (receiver.health().accepted < count && std::chrono::steady_clock::now() < give_up)
            if (receiver.poll(got) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(receiver.health().accepted, count);
    }

    FeedReceiver receiver;
    std::string port;
    TestHost host;
};

TEST_F(BridgeInHost, SendsWhatItReadsAtEveryUpdate) {
    start("sends", "# the test's receiver\nto = 127.0.0.1:" + port + "\n");
    for (int frame = 0; frame < 5; ++frame) {
        std::vector<Value> set = set_tokens(host, frame);
        host.update();
        Received got;
        receive(got, uint64_t(frame) + 1);
        ASSERT_EQ(got.values, set) << "frame " << frame;
    }
    EXPECT_EQ(named(host, "feed_bridge_sent"), 5);
    EXPECT_EQ(named(host, "feed_bridge_errors"), 0);
    FeedHealth h = receiver.health();
    ASSERT_EQ(h.sender_count, 1u);
    const uint32_t id = h.senders[0].id;
    EXPECT_EQ(h.senders[0].last_sequence, 4u);
    EXPECT_EQ(h.senders[0].last_frame, 4u);
    EXPECT_EQ(h.dropped_datagrams() + h.dropped_lines(), 0u);

    // Kill and install again: the same sender goes on, its sequence and frames unbroken.
    std::string error;
    ASSERT_TRUE(host.kill(&error)) << error;
    ASSERT_TRUE(host.install(&error)) << error;
    host.update();
    Received got;
    receive(got, 6);
    h = receiver.health();
    ASSERT_EQ(h.sender_count, 1u);
    EXPECT_EQ(h.senders[0].id, id);
    EXPECT_EQ(h.senders[0].last_sequence, 5u);
    EXPECT_EQ(h.senders[0].last_frame, 5u);
    EXPECT_TRUE(host.take_errors().empty());
}

TEST_F(BridgeInHost, CountsWhatItCannotSendAndSendsTheRest) {
    // Two settings lines it cannot use, names on, and one text over the feed's bound.
    start("counts", "to = 127.0.0.1:" + port + "\nspeed = 3\nttl = many\nnames = yes\n");
    std::vector<Value> set = set_tokens(host, 1);
    std::string error;
    ASSERT_TRUE(host.tokens().set_text(0x2f, std::string(65, 'x'), &error)) << error;
    host.update();
    host.update();
    Received got;
    receive(got, 2);
    std::erase_if(set, [](const Value& v) { return v.token == 0x2f; });
    EXPECT_EQ(got.values, set);
    EXPECT_EQ(named(host, "feed_bridge_errors"), 2 + 2);  // the two lines, the text twice
    EXPECT_EQ(named(host, "feed_bridge_sent"), 2);
}

TEST_F(BridgeInHost, WithoutASocketTheFrameStillRuns) {
    // A multicast interface this machine does not have: the socket cannot be made.
    start("nosocket", "to = 239.255.70.1:" + port + "\ninterface = 192.0.2.123\n");
    set_tokens(host, 0);
    for (int i = 0; i < 3; ++i) host.update();
    EXPECT_EQ(named(host, "feed_bridge_errors"), 1);
    EXPECT_EQ(named(host, "feed_bridge_sent"), 0);
    Received got;
    EXPECT_EQ(receiver.poll(got), 0u);
    EXPECT_TRUE(host.take_errors().empty());
}

}  // namespace
