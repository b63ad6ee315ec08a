// What a feed receiver knows: the newest value of every catalogue token, each sender's place in
// its sequence, and counts of everything dropped. Datagrams come in as bytes with the time they
// arrived; no sockets here, so every rule can be driven by a table of datagrams and times.
//
// The rules (docs/feed.md, "Receiving"): per sender id, a datagram whose sequence number is
// newer than the last one accepted (by serial-number arithmetic, so 4294967295 is followed by 0)
// is accepted; one that is not newer is dropped as old, unless the sender has been silent for
// kRestartSilence seconds or the sequence lies more than kReorderWindow behind: then the sender
// has started again under the same id, and the datagram begins its new run. A new sender id is a
// new sender. Accepted values replace the token's value, whichever sender sent it.
//
// Nothing allocates after construction.
#pragma once

#include "framework/token_catalogue.h"
#include "host/live/feed_parser.h"
#include "host/panel/token_sink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// One sender as a receiver sees it.
struct FeedSenderHealth {
    uint32_t id = 0;
    uint32_t ip = 0;             // where its latest accepted datagram came from (IPv4, host order)
    uint16_t port = 0;
    uint32_t last_sequence = 0;
    uint32_t last_frame = 0;
    uint64_t datagrams = 0;      // accepted
    uint64_t dropped = 0;        // its datagrams dropped as old, and its token lines left out
    uint64_t lost = 0;           // sequence numbers passed over: never came, or came too late
    uint32_t restarts = 0;       // new runs under the same id
    double frame_rate = 0;       // frames a second over the last second; 0 once silent
    double age = 0;              // seconds since its latest accepted datagram
};

struct FeedHealth {
    static constexpr size_t kMaxSenders = 8;

    uint64_t received = 0;                               // datagrams read
    uint64_t accepted = 0;
    uint64_t refused[kDatagramFaultCount] = {};          // by DatagramFault (None stays 0)
    uint64_t old = 0;                                    // not newer than the sender's last
    uint64_t queue_overflow = 0;                         // dropped by the system: queue full
    uint64_t lines_dropped[kLineFaultCount] = {};        // by LineFault, in accepted datagrams
    uint64_t busy_polls = 0;                             // polls that stopped at their budget
    size_t sender_count = 0;
    FeedSenderHealth senders[kMaxSenders];               // the most recently heard first

    // Datagrams dropped for any reason (old ones included), and token lines left out.
    uint64_t dropped_datagrams() const;
    uint64_t dropped_lines() const;
};

// A token's newest value.
struct FeedTokenValue {
    TokenKind kind = TokenKind::Number;
    double number = 0;
    uint32_t integer = 0;
    char text[feed::kMaxTextSize] = {};
    uint8_t text_size = 0;

    std::string_view text_view() const { return {text, text_size}; }
};

class FeedReceiverState {
public:
    static constexpr uint32_t kReorderWindow = 64;   // datagrams
    static constexpr double kRestartSilence = 1.0;   // seconds

    // One datagram of `size` bytes (more than feed::kMaxDatagramSize: oversized, whatever the
    // bytes) from ip:port, arriving at `now` (seconds on a steady clock). True when accepted.
    bool accept(const char* data, size_t size, uint32_t from_ip, uint16_t from_port, double now);
    // The system's running count of datagrams it dropped for want of queue room.
    void set_queue_overflow(uint64_t total) { health_.queue_overflow = total; }
    void note_busy_poll() { ++health_.busy_polls; }

    // Writes the tokens whose value changed (bit for bit) since the last flush, in catalogue
    // order, each once; at the first flush, every token received.
    void flush(TokenSink& sink);

    // The newest value of a token; false when none has come.
    bool value(uint32_t token, FeedTokenValue* out) const;
    FeedHealth health(double now) const;

private:
    struct Sender {
        bool in_use = false;
        FeedSenderHealth shown;
        double last_time = 0;      // when its latest datagram was accepted
        double window_start = 0;   // the frame rate's measuring window
        uint32_t window_frames = 0;
    };
    struct Slot {
        bool set = false;
        bool changed = false;
        FeedTokenValue value;
    };

    Sender* sender_for(uint32_t id, double now, bool* is_new);
    void store(const FeedValue& v);

    ParsedDatagram parsed_;
    FeedHealth health_;
    Sender senders_[FeedHealth::kMaxSenders];
    Slot slots_[kTokenCatalogueSize];
};
