// The receiver's rules, driven by datagrams and arrival times: which datagrams are taken and
// which are dropped as old, how a restarted sender is picked up, what is counted, and what the
// sink is given.
#include "host/live/feed_receiver_state.h"
#include "recording_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrom = 0x7f000001;  // 127.0.0.1

// A datagram from `sender` whose one line sets the heading to `heading`.
std::string datagram(uint32_t sender, uint32_t sequence, double heading, uint32_t frame = 0) {
    // %08x pads the sender to the eight hex digits the header needs. The heading goes through
    // put_float, so the line is in the canonical spelling the parser accepts.
    char header[64];
    std::snprintf(header, sizeof header, "panelfeed 1 %08x %u %u\n", sender, sequence, frame);
    char buffer[64];
    feed::TextOut out{buffer, buffer + sizeof buffer};
    feed::put_float(out, heading);
    return header + ("0x51 f " + std::string(buffer, out.at)) + "\nend 1\n";
}

// Every datagram comes from kFrom, port 5000. `now` is in seconds, on the same scale as the times
// given to health().
bool accept(FeedReceiverState& state, const std::string& d, double now) {
    return state.accept(d.data(), d.size(), kFrom, 5000, now);
}

// -1 means no value yet; the headings sent start at 1 and grow.
double heading(const FeedReceiverState& state) {
    FeedTokenValue v;
    return state.value(0x51, &v) ? v.number : -1;
}

struct Step {
    uint32_t sender;
    uint32_t sequence;
    double time;
    bool accepted;
};

struct RuleCase {
    const char* what;
    std::vector<Step> steps;
    uint64_t old, lost;
    uint32_t restarts;  // of the first sender
};

// Each case feeds a fresh state datagrams with headings 1, 2, … in order. In these cases, a
// sequence 64 behind the newest is old, while one 100 behind starts a new run. 4294967295 is
// followed by 0 in order. Skipping sequence 1 counts it lost once, even when it arrives later as
// old. At 0.5 s of silence the restart is refused, but at 1.0 s it is taken.
TEST(FeedReceiverRules, SequencesRestartsAndCounts) {
    const uint32_t A = 0xa, B = 0xb;
    const RuleCase cases[] = {
        {"in order", {{A, 0, 0.00, true}, {A, 1, 0.05, true}, {A, 2, 0.10, true}}, 0, 0, 0},
        {"a duplicate is old", {{A, 0, 0.00, true}, {A, 1, 0.05, true}, {A, 1, 0.06, false}}, 1, 0, 0},
        {"a late one is old, its gap lost",
         {{A, 0, 0.00, true}, {A, 2, 0.05, true}, {A, 1, 0.06, false}, {A, 3, 0.10, true}}, 1, 1, 0},
        {"the sequence wraps",
         {{A, 4294967294u, 0.0, true}, {A, 4294967295u, 0.1, true}, {A, 0, 0.2, true}, {A, 1, 0.3, true}},
         0, 0, 0},
        {"64 behind is still late", {{A, 100, 0.0, true}, {A, 36, 0.1, false}}, 1, 0, 0},
        {"more than 64 behind starts a new run",
         {{A, 100, 0.0, true}, {A, 0, 0.1, true}, {A, 1, 0.15, true}, {A, 2, 0.2, true}}, 0, 0, 1},
        {"after a second of silence the sequence may start again",
         {{A, 10, 0.0, true}, {A, 0, 0.5, false}, {A, 1, 1.0, true}, {A, 2, 1.05, true}}, 1, 0, 1},
        {"a new sender id is a new sender",
         {{A, 500, 0.0, true}, {B, 0, 0.1, true}, {B, 1, 0.2, true}, {A, 501, 0.3, true}}, 0, 0, 0},
        {"each sender has its own sequence",
         {{A, 5, 0.0, true}, {B, 9, 0.0, true}, {A, 4, 0.1, false}, {B, 8, 0.1, false}}, 2, 0, 0},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = std::make_unique<FeedReceiverState>();
        double value = 1;
        for (const Step& s : c.steps) {
            SCOPED_TRACE("sequence " + std::to_string(s.sequence));
            double before = heading(*state);
            EXPECT_EQ(accept(*state, datagram(s.sender, s.sequence, value), s.time), s.accepted);
            // Only an accepted datagram changes the value.
            EXPECT_EQ(heading(*state), s.accepted ? value : before);
            // Each datagram gets a distinct heading, so a change shows which datagram was applied.
            value += 1;
        }
        // Health is read at the last step's time. Every datagram here is well formed, so each is
        // either accepted or old.
        FeedHealth h = state->health(c.steps.back().time);
        EXPECT_EQ(h.old, c.old);
        EXPECT_EQ(h.accepted + h.old, c.steps.size());
        uint64_t lost = 0;
        for (size_t i = 0; i < h.sender_count; ++i) lost += h.senders[i].lost;
        EXPECT_EQ(lost, c.lost);
        for (size_t i = 0; i < h.sender_count; ++i) {
            if (h.senders[i].id == A) {
                EXPECT_EQ(h.senders[i].restarts, c.restarts);
            }
        }
    }
}

// Refused datagrams count in `received` and under their fault. A datagram with bad lines is still
// accepted: its good line sets the heading to 0x1p+1 = 2, and each left-out line is counted in
// total and against its sender. That gives 4 received = 3 refused + 1 accepted.
TEST(FeedReceiverRules, RefusedDatagramsAndLeftOutLinesAreCounted) {
    auto state = std::make_unique<FeedReceiverState>();
    const std::string junk = "junk";
    const std::string future = "panelfeed 2 0000000a 0 0\nend 0\n";
    const std::string oversized(feed::kMaxDatagramSize + 1, 'x');
    const std::string bad_lines =
        "panelfeed 1 0000000a 0 0\n0x51 f 0x1p+1\n0x99 f 0x1p+0\n0x51 i 1\nend 3\n";
    EXPECT_FALSE(accept(*state, junk, 0));
    EXPECT_FALSE(accept(*state, future, 0));
    EXPECT_FALSE(accept(*state, oversized, 0));
    EXPECT_TRUE(accept(*state, bad_lines, 0));
    FeedHealth h = state->health(0);
    EXPECT_EQ(h.received, 4u);
    EXPECT_EQ(h.accepted, 1u);
    EXPECT_EQ(h.refused[size_t(DatagramFault::NotFeed)], 1u);
    EXPECT_EQ(h.refused[size_t(DatagramFault::UnsupportedVersion)], 1u);
    EXPECT_EQ(h.refused[size_t(DatagramFault::Oversized)], 1u);
    EXPECT_EQ(h.dropped_datagrams(), 3u);
    EXPECT_EQ(h.lines_dropped[size_t(LineFault::UnknownToken)], 1u);
    EXPECT_EQ(h.lines_dropped[size_t(LineFault::WrongKind)], 1u);
    EXPECT_EQ(h.dropped_lines(), 2u);
    ASSERT_EQ(h.sender_count, 1u);
    EXPECT_EQ(h.senders[0].dropped, 2u);
    EXPECT_EQ(heading(*state), 2.0);
}

// flush gives the sink each token changed since the last flush, once, with its newest value, in
// catalogue order. So 0x2b, set to 1 and then 0, is written only as 0.
TEST(FeedReceiverSink, GetsEachChangedTokenOnceWithItsNewestValue) {
    auto state = std::make_unique<FeedReceiverState>();
    accept(*state, datagram(1, 0, 10.0), 0);
    accept(*state, datagram(1, 1, 20.0), 0);
    const std::string more =
        "panelfeed 1 00000001 2 0\n0x2b i 1\n0x2f s \"SPL\"\n0x2b i 0\nend 3\n";
    accept(*state, more, 0);
    RecordingSink sink;
    state->flush(sink);
    // Catalogue order: 0x2b before 0x2f before 0x51.
    EXPECT_EQ(sink.writes, (std::vector<TokenWrite>{integer_write(0x2b, 0), text_write(0x2f, "SPL"),
                                                    number_write(0x51, 20.0)}));
    RecordingSink again;
    state->flush(again);
    EXPECT_TRUE(again.writes.empty());
    // An old datagram changes nothing, nor does the same value again: nothing is written.
    accept(*state, datagram(1, 1, 99.0), 0.1);
    // Sequence 3 is new but repeats heading 20, so no token changes.
    accept(*state, datagram(1, 3, 20.0), 0.1);
    state->flush(again);
    EXPECT_TRUE(again.writes.empty());
    // A NaN is a change from 20, and the same NaN again is none.
    accept(*state, datagram(1, 4, std::nan("")), 0.2);
    accept(*state, datagram(1, 5, std::nan("")), 0.2);
    state->flush(again);
    ASSERT_EQ(again.writes.size(), 1u);
    EXPECT_EQ(again.writes[0], number_write(0x51, std::nan("")));
}

// Sender 1 sends 37 frames at t = frame / 18 from 0 to 2 s, 74 datagrams in all. Ages are now
// minus the last arrival: 2.75 - 2.5 = 0.25 and 2.75 - 2.0 = 0.75. The sender heard most recently
// is listed first.
TEST(FeedReceiverHealth, RateAgeAndSenderOrder) {
    auto state = std::make_unique<FeedReceiverState>();
    // Sender 1: 18 frames a second, two datagrams a frame, for two seconds.
    uint32_t sequence = 0;
    for (int frame = 0; frame <= 36; ++frame) {
        double t = frame / 18.0;
        accept(*state, datagram(1, sequence++, 1, uint32_t(frame)), t);
        accept(*state, datagram(1, sequence++, 1, uint32_t(frame)), t);
    }
    accept(*state, datagram(2, 0, 1), 2.5);  // another sender, heard later
    FeedHealth h = state->health(2.75);
    ASSERT_EQ(h.sender_count, 2u);
    EXPECT_EQ(h.senders[0].id, 2u);
    EXPECT_EQ(h.senders[1].id, 1u);
    EXPECT_DOUBLE_EQ(h.senders[0].age, 0.25);
    EXPECT_DOUBLE_EQ(h.senders[1].age, 0.75);
    EXPECT_NEAR(h.senders[1].frame_rate, 18.0, 0.01);
    EXPECT_EQ(h.senders[1].datagrams, 74u);
    EXPECT_EQ(h.senders[1].last_frame, 36u);
    EXPECT_EQ(h.senders[1].ip, kFrom);
    // Silent for more than a second: no rate.
    EXPECT_EQ(state->health(4.0).senders[1].frame_rate, 0.0);
}

// kMaxSenders + 2 senders are heard at times 1, 2, … in order of id. Only the kMaxSenders newest
// are kept, newest first, which runs from id kMaxSenders + 2 down to 3, so ids 1 and 2 are
// dropped.
TEST(FeedReceiverHealth, KeepsTheSendersHeardMostRecently) {
    auto state = std::make_unique<FeedReceiverState>();
    for (uint32_t id = 1; id <= FeedHealth::kMaxSenders + 2; ++id)
        EXPECT_TRUE(accept(*state, datagram(id, 0, 1), id));
    FeedHealth h = state->health(20);
    ASSERT_EQ(h.sender_count, FeedHealth::kMaxSenders);
    EXPECT_EQ(h.senders[0].id, FeedHealth::kMaxSenders + 2);
    EXPECT_EQ(h.senders[FeedHealth::kMaxSenders - 1].id, 3u);
    // A forgotten sender is new again when it comes back.
    EXPECT_TRUE(accept(*state, datagram(1, 0, 1), 30));
}

}  // namespace
