/*
 * Opens a sending socket for a list of destinations and routes each encoded datagram to all of
 * them. open checks every destination, takes the first nonzero multicast interface, opens the
 * socket, picks a sender id, and builds the FeedEncoder with this object as its DatagramOut.
 * begin_frame and end_frame use that encoder, so they must follow a successful open.
 */
#include "host/live/feed_sender.h"

#include <random>

bool FeedSender::open(const std::vector<FeedEndpoint>& destinations, std::string* error,
                      const FeedSenderOptions& options) {
    if (destinations.empty()) {
        *error = "a feed needs a destination";
        return false;
    }
    uint32_t outgoing = 0;
    destinations_.clear();
    for (const FeedEndpoint& d : destinations) {
        if (d.address.port == 0) {
            *error = "cannot send to port 0: " + feed_endpoint_text(d);
            return false;
        }
        if (outgoing == 0) outgoing = d.multicast_interface;
        destinations_.push_back(d.address);
    }
    if (!socket_.open_sender(outgoing, options.multicast_ttl)) {
        *error = "cannot open a socket to send the feed: " + udp_error_text(socket_);
        return false;
    }
    uint32_t id = options.sender_id;
    if (id == 0) {
        std::random_device random;
        id = uint32_t(random());
    }
    DatagramOut& out = *this;
    encoder_.emplace(id, out, options.with_names);
    stats_ = {};
    return true;
}

TokenSink& FeedSender::begin_frame(uint32_t frame) {
    encoder_->begin_frame(frame);
    return *encoder_;
}

void FeedSender::end_frame() { encoder_->end_frame(); }

// Counts are per destination: 2 destinations and 3 datagrams in a frame add 6.
void FeedSender::datagram(const char* data, size_t size) {
    for (const UdpAddress& to : destinations_) {
        if (socket_.send_to(data, size, to) == UdpStatus::Ok)
            ++stats_.datagrams;
        else
            ++stats_.send_errors;
    }
}

FeedSenderStats FeedSender::stats() const {
    FeedSenderStats s = stats_;
    // Before any successful open there is no encoder, so no tokens are counted as skipped.
    s.skipped_tokens = encoder_ ? encoder_->skipped() : 0;
    return s;
}
