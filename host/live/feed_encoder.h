// A frame's token values written as feed datagrams: a TokenSink that fills datagrams and hands
// each one, once full or at the end of the frame, to a DatagramOut (a socket, a test's list).
#pragma once

#include "framework/feed_format.h"
#include "host/panel/token_sink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class DatagramOut {
public:
    virtual void datagram(const char* data, size_t size) = 0;

protected:
    ~DatagramOut() = default;
};

class FeedEncoder final : public TokenSink {
public:
    // `sender` is the id every datagram carries; `with_names` adds each token's name.
    FeedEncoder(uint32_t sender, DatagramOut& out, bool with_names);

    // Between begin_frame and end_frame the TokenSink calls add token lines. A token the
    // catalogue does not know, a value of another kind than the catalogue's, and a text longer
    // than feed::kMaxTextSize or holding a NUL are not sent, only counted: receivers would
    // drop them.
    void begin_frame(uint32_t frame);
    void end_frame();

    void number(uint32_t token, double value) override;
    void integer(uint32_t token, uint32_t value) override;
    void text(uint32_t token, std::string_view text) override;

    uint32_t sender() const { return writer_.sender(); }
    uint32_t next_sequence() const { return writer_.next_sequence(); }
    uint64_t skipped() const { return skipped_; }

private:
    struct Forward {
        DatagramOut* out;
        void operator()(const char* data, size_t size) const { out->datagram(data, size); }
    };
    bool sendable(uint32_t token, TokenKind kind);

    feed::FrameWriter<Forward> writer_;
    uint64_t skipped_ = 0;
};
