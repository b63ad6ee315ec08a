// libFuzzer target: the datagram reader and the receiver's state over any bytes. Besides staying
// inside its buffers (the sanitizers watch), the reader must accept only the format's one
// spelling: a datagram it accepts whole, written again from what it read, gives the same bytes.
#include "host/live/feed_parser.h"
#include "host/live/feed_receiver_state.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct NullSink final : TokenSink {
    void number(uint32_t, double) override {}
    void integer(uint32_t, uint32_t) override {}
    void text(uint32_t, std::string_view) override {}
};

// Writes what was read back into a datagram; false when the writer has no room for it (the
// reader takes a trailer shorter than the room the writer keeps for one).
bool rewrite(const ParsedDatagram& p, feed::DatagramWriter& w) {
    w.begin(p.sender, p.sequence, p.frame);
    for (size_t i = 0; i < p.value_count; ++i) {
        const FeedValue& v = p.values[i];
        feed::DatagramWriter::Line line = feed::DatagramWriter::Line::Refused;
        switch (v.kind) {
            case TokenKind::Number: line = w.add_number(v.token, v.number, v.named); break;
            case TokenKind::Integer: line = w.add_integer(v.token, v.integer, v.named); break;
            case TokenKind::Text: {
                std::string_view t = p.text(v);
                line = w.add_text(v.token, t.data(), t.size(), v.named);
                break;
            }
        }
        if (line == feed::DatagramWriter::Line::Full) return false;
        if (line != feed::DatagramWriter::Line::Added) __builtin_trap();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static ParsedDatagram* parsed = new ParsedDatagram;
    static feed::DatagramWriter* writer = new feed::DatagramWriter;
    static FeedReceiverState* state = new FeedReceiverState;
    static double now = 0;
    const char* data = reinterpret_cast<const char*>(bytes);

    if (parse_datagram(data, size, parsed) == DatagramFault::None) {
        if (parsed->value_count > feed::kMaxTokenLines) __builtin_trap();
        if (parsed->dropped_lines() == 0 && rewrite(*parsed, *writer)) {
            size_t written = 0;
            const char* again = writer->finish(&written);
            if (written != size || std::memcmp(again, data, size) != 0) __builtin_trap();
        }
    }

    // The receiver keeps its state from input to input, as it would from datagram to datagram.
    state->accept(data, size, 0x7f000001, 52718, now);
    now += 0.25;
    NullSink sink;
    state->flush(sink);
    return 0;
}
