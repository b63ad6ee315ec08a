// Speed of the feed's reading, each against a reference in the same run:
//  - reading a frame's floats in the feed's spelling, against the C library's strtod reading
//    the same texts;
//  - a receiver's poll over a queue of junk datagrams (what a flood costs a frame), against a
//    plain loop that only takes the same datagrams off the socket.
#include "host/live/feed_encoder.h"
#include "host/live/feed_parser.h"
#include "host/live/feed_receiver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds 33 texts with the feed's own float writer, so both readers below see exactly the
// spellings a sender produces. sin(i) scaled by 10^(i % 7) mixes signs and spreads magnitudes over
// seven decades; for example, i = 3 gives sin(3) * 1000, about 141.1.
std::vector<std::string> float_texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < 33; ++i) {
        char buffer[32];
        feed::TextOut out{buffer, buffer + sizeof buffer};
        feed::put_float(out, std::sin(i) * std::pow(10.0, i % 7));
        texts.emplace_back(buffer, out.at);
    }
    return texts;
}

// Times the feed's reader over every text. read_float's result is ignored. DoNotOptimize keeps
// each value alive so the loop is not removed. Items count one text per pass.
void BM_ReadFloats_Feed(benchmark::State& state) {
    const std::vector<std::string> texts = float_texts();
    for (auto _ : state) {
        for (const std::string& t : texts) {
            double v;
            feed::read_float(feed::Field{t.data(), t.size()}, &v);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_ReadFloats_Feed);

// The reference reads the same hexadecimal spellings with strtod. c_str() gives strtod the
// terminator it needs, while read_float takes a pointer and a length instead.
void BM_ReadFloats_Strtod(benchmark::State& state) {
    const std::vector<std::string> texts = float_texts();
    for (auto _ : state) {
        for (const std::string& t : texts) benchmark::DoNotOptimize(std::strtod(t.c_str(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_ReadFloats_Strtod);

// Keeps only the latest datagram the encoder hands out, so after end_frame it holds the datagram
// that is parsed below.
struct Collected final : DatagramOut {
    std::string last;
    void datagram(const char* data, size_t size) override { last.assign(data, size); }
};

// Encodes one frame that holds every catalogue token once, with names off. It then times only
// parse_datagram on that fixed datagram, reusing one heap-allocated ParsedDatagram across
// iterations.
void BM_ParseFrameDatagram(benchmark::State& state) {
    Collected out;
    FeedEncoder encoder(1, out, false);
    encoder.begin_frame(0);
    for (const TokenInfo& t : kTokenCatalogue) {
        if (t.kind == TokenKind::Number) encoder.number(t.token, std::sin(t.token) * 360);
        if (t.kind == TokenKind::Integer) encoder.integer(t.token, t.token);
        if (t.kind == TokenKind::Text) encoder.text(t.token, "SPL");
    }
    encoder.end_frame();
    auto parsed = std::make_unique<ParsedDatagram>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_datagram(out.last.data(), out.last.size(), parsed.get()));
    }
    // Throughput is the datagram's size once per iteration.
    state.SetBytesProcessed(state.iterations() * int64_t(out.last.size()));
}
BENCHMARK(BM_ParseFrameDatagram);

// A receiver and a socket sending it `count` junk datagrams of mixed kinds.
struct Flood {
    FeedReceiver receiver;
    UdpSocket sender;
    UdpAddress at;
    std::vector<std::string> junk;

    // Opens the receiver on a free loopback port (the true argument permits port 0), with count as
    // its budget, so one poll may take a whole fill. Odd i gives 200 'x' bytes, which are no feed.
    // Even i gives a feed header with sequence i and one line whose value 1 is a decimal float, a
    // spelling the format refuses. Each fill resends the same sequence numbers.
    explicit Flood(size_t count) {
        FeedEndpoint e;
        std::string error;
        parse_feed_endpoint("127.0.0.1:0", true, &e, &error);
        receiver.open(e, &error, count);
        at = receiver.local_address();
        sender.open_sender(0, 1);
        for (size_t i = 0; i < count; ++i) {
            std::string d = i % 2 ? std::string(200, 'x')
                                  : "panelfeed 1 0000beef " + std::to_string(i) + " 0\n0x51 f 1\nend 1\n";
            junk.push_back(d);
        }
    }
    // Sends each junk datagram once to `at`. Callers run it with timing paused, so only the
    // receiving side is measured.
    void fill() {
        for (const std::string& d : junk) sender.send_to(d.data(), d.size(), at);
    }
};

// Discards every token, so the poll's cost includes no consumer.
struct NullSink final : TokenSink {
    void number(uint32_t, double) override {}
    void integer(uint32_t, uint32_t) override {}
    void text(uint32_t, std::string_view) override {}
};

constexpr size_t kFlood = 128;  // fits the default receive queue

// Each iteration refills the queue untimed, then times one poll that reads and accounts for the
// datagrams. kFlood is also the budget, so one poll can drain a fill.
void BM_PollFlood_Receiver(benchmark::State& state) {
    Flood flood(kFlood);
    NullSink sink;
    for (auto _ : state) {
        state.PauseTiming();
        flood.fill();
        state.ResumeTiming();
        benchmark::DoNotOptimize(flood.receiver.poll(sink));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kFlood));
}
BENCHMARK(BM_PollFlood_Receiver);

// The reference reuses Flood for its junk and fill(), but points `at` at a plain socket. The timed
// part then only takes datagrams off that socket, and the Flood's receiver gets nothing.
void BM_PollFlood_ReceiveOnly(benchmark::State& state) {
    Flood flood(kFlood);
    UdpSocket socket;
    socket.open_receiver(UdpAddress{kUdpLoopback, 0}, 0);
    flood.at = socket.local_address();
    char buffer[feed::kMaxDatagramSize + 1];
    for (auto _ : state) {
        state.PauseTiming();
        flood.fill();
        state.ResumeTiming();
        // Stops at kFlood even when more is queued, to match the receiver's budget. Any status
        // other than WouldBlock counts as a datagram taken.
        size_t size = 0, n = 0;
        while (n < kFlood && socket.receive(buffer, sizeof buffer, &size, nullptr) != UdpStatus::WouldBlock) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kFlood));
}
BENCHMARK(BM_PollFlood_ReceiveOnly);

}  // namespace

BENCHMARK_MAIN();
