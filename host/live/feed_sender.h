// Sends a feed: each frame's tokens as datagrams (FeedEncoder) to one or more destinations
// (unicast, broadcast or multicast), through a non-blocking socket. A send that fails or would
// block is counted and the datagram dropped: the frame clock never waits for the network.
//
//   FeedSender sender;
//   if (!sender.open({endpoint}, &error)) ...
//   sender.send_frame(frame, [&](TokenSink& tokens) { world.write_tokens(tokens); });
#pragma once

#include "host/live/feed_encoder.h"
#include "host/live/feed_endpoint.h"
#include "platform/udp_socket.h"

#include <optional>
#include <string>
#include <vector>

struct FeedSenderOptions {
    bool with_names = true;        // token names in the lines (readable in a packet capture)
    int multicast_ttl = 1;         // routers a multicast datagram may cross: 1 = this network
    uint32_t sender_id = 0;        // 0: a random id, new at each open
};

struct FeedSenderStats {
    uint64_t datagrams = 0;        // sent, counting each destination
    uint64_t send_errors = 0;      // sends that failed or would have blocked
    uint64_t skipped_tokens = 0;   // values FeedEncoder would not send
};

class FeedSender final : private DatagramOut {
public:
    // Opens the socket for `destinations` (at least one). The multicast interface is the first
    // one a destination names. False with *error set when the socket cannot be made.
    bool open(const std::vector<FeedEndpoint>& destinations, std::string* error,
              const FeedSenderOptions& options = {});
    bool is_open() const { return socket_.is_open(); }

    TokenSink& begin_frame(uint32_t frame);
    void end_frame();
    template <class Write>
    void send_frame(uint32_t frame, Write&& write) {
        write(begin_frame(frame));
        end_frame();
    }

    uint32_t sender_id() const { return encoder_ ? encoder_->sender() : 0; }
    FeedSenderStats stats() const;
    // The system's reason for the latest send error.
    std::string last_error() const { return udp_error_text(socket_); }

private:
    void datagram(const char* data, size_t size) override;

    UdpSocket socket_;
    std::vector<UdpAddress> destinations_;
    std::optional<FeedEncoder> encoder_;
    FeedSenderStats stats_;
};
