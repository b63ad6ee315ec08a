// Sending and receiving a feed allocate nothing once running: every global allocation of this
// program is counted, and a hundred frames out and in, with junk among them, must add none.
// (Its own program: it replaces the global operator new.)
#include "host/live/feed_receiver.h"
#include "host/live/feed_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {
// Atomic counter of every global operator new and new[] call in this program.
std::atomic<size_t> allocations{0};
}

void* operator new(size_t size) {
    ++allocations;
    // A zero-size request asks malloc for 1 byte, so a zero-size new never gets a null pointer. It
    // throws only when memory runs out.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
// The deletes free with std::free to match the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// Counts sink writes so the test can check that every token was flushed each frame.
struct NullSink final : TokenSink {
    size_t writes = 0;
    void number(uint32_t, double) override { ++writes; }
    void integer(uint32_t, uint32_t) override { ++writes; }
    void text(uint32_t, std::string_view) override { ++writes; }
};

// Each frame changes every catalogue value: numbers move by 0.5, integers move by 1, and texts
// cycle through three different strings.
void write_frame(TokenSink& sink, uint32_t frame) {
    static const char* const texts[] = {"SPL", "TGO", "NDB\xb0"};
    for (const TokenInfo& t : kTokenCatalogue) {
        switch (t.kind) {
            case TokenKind::Number: sink.number(t.token, frame * 0.5 + t.token); break;
            case TokenKind::Integer: sink.integer(t.token, frame + t.token); break;
            case TokenKind::Text: sink.text(t.token, texts[frame % 3]); break;
        }
    }
}

TEST(FeedAllocation, SteadySendingAndReceivingAllocateNothing) {
    FeedEndpoint at;
    std::string error;
    ASSERT_TRUE(parse_feed_endpoint("127.0.0.1:0", true, &at, &error));
    FeedReceiver receiver;
    ASSERT_TRUE(receiver.open(at, &error)) << error;
    // The receiver bound port 0, so the sender must target the port it was given.
    at.address.port = receiver.local_address().port;
    FeedSender sender;
    ASSERT_TRUE(sender.open({at}, &error)) << error;
    UdpSocket junk;
    ASSERT_TRUE(junk.open_sender(0, 1));
    // Its trailer declares 2 token lines but only one precedes it, so the parser refuses it as
    // Truncated.
    const std::string junk_datagram = "panelfeed 1 0000beef 0 0\n0x51 f 0x1p+0\nend 2\n";  // cut short

    NullSink sink;
    // Frame 0 goes out and comes in before counting starts, so any first-use work falls outside
    // the measurement.
    sender.send_frame(0, [](TokenSink& s) { write_frame(s, 0); });
    receiver.poll(sink);

    const size_t before = allocations.load();
    for (uint32_t frame = 1; frame <= 100; ++frame) {
        sender.send_frame(frame, [&](TokenSink& s) { write_frame(s, frame); });
        junk.send_to(junk_datagram.data(), junk_datagram.size(), at.address);
        receiver.poll(sink);
        (void)receiver.health();
    }
    const size_t during = allocations.load() - before;

    EXPECT_EQ(during, 0u);
    FeedHealth h = receiver.health();
    // Frame 0 plus 100 frames, each expected as one accepted datagram.
    EXPECT_EQ(h.accepted, 101u);
    EXPECT_EQ(h.refused[size_t(DatagramFault::Truncated)], 100u);
    // Every token changes each frame, so each of the 101 polls writes the whole catalogue.
    EXPECT_EQ(sink.writes, 101 * kTokenCatalogueSize);
}

}  // namespace
