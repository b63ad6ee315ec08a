// Sender and receivers over real sockets on 127.0.0.1: one sender to a unicast, a multicast
// (joined on the loopback interface) and a broadcast receiver, frame by frame; a restarted
// sender; a flood of junk; and the messages of endpoints that cannot be used.
#include "host/live/feed_receiver.h"
#include "host/live/feed_sender.h"
#include "recording_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

FeedEndpoint endpoint(const std::string& text) {
    FeedEndpoint e;
    std::string error;
    EXPECT_TRUE(parse_feed_endpoint(text, true, &e, &error)) << error;
    return e;
}

// Opens a receiver on `text` (port 0: a free one) and gives the endpoint a sender uses to reach
// it: the same address with the port it was given.
FeedEndpoint open_receiver(FeedReceiver& receiver, const std::string& text, size_t budget = 512) {
    FeedEndpoint e = endpoint(text);
    std::string error;
    EXPECT_TRUE(receiver.open(e, &error, budget)) << error;
    e.address.port = receiver.local_address().port;
    return e;
}

// Polls until the receiver has accepted `count` datagrams in all (loopback delivers at once;
// the wait only guards against a slow machine).
void poll_until_accepted(FeedReceiver& receiver, TokenSink& sink, uint64_t count) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (receiver.health().accepted < count && std::chrono::steady_clock::now() < give_up) {
        if (receiver.poll(sink) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    receiver.poll(sink);
    ASSERT_EQ(receiver.health().accepted, count);
}

// A frame of every catalogue token, each changing from frame to frame.
void write_frame(TokenSink& sink, uint32_t frame) {
    for (const TokenInfo& t : kTokenCatalogue) {
        switch (t.kind) {
            case TokenKind::Number: sink.number(t.token, std::cos(frame * 0.1 + t.token) * 360); break;
            case TokenKind::Integer: sink.integer(t.token, frame * 7 + t.token); break;
            case TokenKind::Text:
                sink.text(t.token, "S" + std::to_string(frame) + std::string(40, '\xb0'));
                break;
        }
    }
}

TEST(FeedLoopback, UnicastMulticastAndBroadcastReceiversFollowTheSenderFrameByFrame) {
    FeedReceiver unicast, multicast, broadcast;
    std::vector<FeedEndpoint> to = {
        open_receiver(unicast, "127.0.0.1:0"),
        open_receiver(multicast, "239.255.70.1:0@127.0.0.1"),
        open_receiver(broadcast, "127.255.255.255:0"),
    };
    FeedReceiver* receivers[] = {&unicast, &multicast, &broadcast};

    // Names on, and long texts: every frame spans two datagrams.
    FeedSender sender;
    std::string error;
    ASSERT_TRUE(sender.open(to, &error)) << error;
    uint64_t datagrams = 0;
    for (uint32_t frame = 0; frame < 40; ++frame) {
        RecordingSink sent;
        write_frame(sent, frame);
        sender.send_frame(frame, [&](TokenSink& tokens) { sent.replay(tokens); });
        datagrams = sender.stats().datagrams / to.size();
        for (FeedReceiver* r : receivers) {
            RecordingSink got;
            poll_until_accepted(*r, got, datagrams);
            ASSERT_EQ(got.writes, sent.writes) << "frame " << frame;
        }
    }
    EXPECT_EQ(datagrams, 80u);
    EXPECT_EQ(sender.stats().send_errors, 0u);
    for (FeedReceiver* r : receivers) {
        FeedHealth h = r->health();
        EXPECT_EQ(h.dropped_datagrams(), 0u);
        EXPECT_EQ(h.dropped_lines(), 0u);
        ASSERT_EQ(h.sender_count, 1u);
        EXPECT_EQ(h.senders[0].id, sender.sender_id());
        EXPECT_EQ(h.senders[0].last_frame, 39u);
        EXPECT_EQ(h.senders[0].lost, 0u);
        EXPECT_EQ(h.senders[0].ip, kUdpLoopback);
    }

    // The sender starts again: a new id, its sequence from 0. Every receiver takes its first
    // frame at once.
    FeedSender restarted;
    ASSERT_TRUE(restarted.open(to, &error)) << error;
    ASSERT_NE(restarted.sender_id(), sender.sender_id());
    RecordingSink sent;
    write_frame(sent, 1000);
    restarted.send_frame(0, [&](TokenSink& tokens) { sent.replay(tokens); });
    for (FeedReceiver* r : receivers) {
        RecordingSink got;
        poll_until_accepted(*r, got, datagrams + restarted.stats().datagrams / to.size());
        EXPECT_EQ(got.writes, sent.writes);
        FeedHealth h = r->health();
        ASSERT_EQ(h.sender_count, 2u);
        EXPECT_EQ(h.senders[0].id, restarted.sender_id());
        EXPECT_EQ(h.dropped_datagrams(), 0u);
    }
}

// Datagrams that are no feed, or a feed cut short or too long: each is refused whole.
std::vector<std::string> junk_datagrams(size_t count) {
    std::mt19937 random(7);
    std::vector<std::string> junk;
    const std::string good = "panelfeed 1 0000beef 1 1\n0x51 f 0x1p+0\nend 1\n";
    for (size_t i = 0; i < count; ++i) {
        std::string d;
        switch (i % 3) {
            case 0:
                d.resize(1 + random() % 1400);
                for (char& c : d) c = char(random());
                d[0] = 'x';
                break;
            case 1: d = good.substr(0, random() % (good.size() - 1)); break;
            case 2: d = std::string(feed::kMaxDatagramSize + 1 + random() % 600, 'j'); break;
        }
        junk.push_back(d);
    }
    return junk;
}

TEST(FeedLoopback, AFloodIsReadAtMostABudgetAPollAndEveryDatagramIsAccountedFor) {
    const size_t budget = 64;
    FeedReceiver receiver;
    FeedEndpoint at = open_receiver(receiver, "127.0.0.1:0", budget);
    UdpSocket flood;
    ASSERT_TRUE(flood.open_sender(0, 1));
    const std::vector<std::string> junk = junk_datagrams(3000);
    size_t sent = 0;
    for (const std::string& d : junk)
        if (flood.send_to(d.data(), d.size(), at.address) == UdpStatus::Ok) ++sent;
    ASSERT_GT(sent, 2000u);

    RecordingSink sink;
    size_t polls = 0, read = 0;
    for (size_t n; (n = receiver.poll(sink)) > 0; ++polls) {
        ASSERT_LE(n, budget);
        read += n;
    }
    FeedHealth h = receiver.health();
    EXPECT_GT(polls, 1u);
    EXPECT_GE(h.busy_polls, 1u);
    EXPECT_LE(h.busy_polls, polls);
    EXPECT_EQ(h.received, read);
    EXPECT_EQ(h.accepted, 0u);
    uint64_t refused = 0;
    for (uint64_t n : h.refused) refused += n;
    EXPECT_EQ(refused, read);
    EXPECT_GT(h.refused[size_t(DatagramFault::Oversized)], 0u);
    EXPECT_TRUE(sink.writes.empty());

    // After the flood the feed comes through again.
    FeedSender sender;
    std::string error;
    ASSERT_TRUE(sender.open({at}, &error)) << error;
    sender.send_frame(0, [](TokenSink& tokens) { tokens.number(0x51, 123.0); });
    poll_until_accepted(receiver, sink, 1);
    EXPECT_EQ(sink.writes, std::vector<TokenWrite>{number_write(0x51, 123.0)});
    // What was not read, the system dropped and counted (as it tells with the next datagram it
    // queues): nothing went missing uncounted.
    h = receiver.health();
    EXPECT_EQ(h.received + h.queue_overflow, sent + 1);
    EXPECT_EQ(h.dropped_datagrams(), sent);
}

TEST(FeedEndpoints, ParsingAndOpeningSayWhatIsWrong) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"127.0.0.1:52718", true},
        {"239.255.70.1:52718@127.0.0.1", true},
        {"0.0.0.0:1", true},
        {"127.0.0.1", false},
        {"127.0.0.1:", false},
        {"127.0.0.1:65536", false},
        {"127.0.0.1:052718", false},
        {"127.0.0.256:1", false},
        {"127.0.0.01:1", false},
        {"127.0.0:1", false},
        {"localhost:1", false},
        {"127.0.0.1:1@127.0.0.1", false},  // an interface only for a group
        {"239.255.70.1:1@", false},
        {"[::1]:1", false},
    };
    for (const Case& c : cases) {
        FeedEndpoint e;
        std::string error;
        EXPECT_EQ(parse_feed_endpoint(c.text, false, &e, &error), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(feed_endpoint_text(e), c.text);
        } else {
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
        }
    }
    FeedEndpoint e;
    std::string error;
    EXPECT_FALSE(parse_feed_endpoint("127.0.0.1:0", false, &e, &error));
    EXPECT_TRUE(parse_feed_endpoint("127.0.0.1:0", true, &e, &error));

    // A port taken, an address this machine does not have, a group on such an interface.
    FeedReceiver first, second, elsewhere, group;
    FeedEndpoint taken = open_receiver(first, "127.0.0.1:0");
    EXPECT_FALSE(second.open(taken, &error));
    EXPECT_NE(error.find("cannot receive the feed on 127.0.0.1:"), std::string::npos) << error;
    EXPECT_NE(error.find("bind: "), std::string::npos) << error;
    EXPECT_FALSE(elsewhere.open(endpoint("192.0.2.123:0"), &error));
    EXPECT_NE(error.find("192.0.2.123:0: bind: "), std::string::npos) << error;
    EXPECT_FALSE(group.open(endpoint("239.255.70.1:0@192.0.2.123"), &error));
    EXPECT_NE(error.find("join the multicast group: "), std::string::npos) << error;

    // A receiver that could not open reads nothing and says so.
    RecordingSink sink;
    EXPECT_EQ(second.poll(sink), 0u);
    EXPECT_EQ(second.receive_errors(), 1u);
}

}  // namespace
