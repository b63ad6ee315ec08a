// Receives a feed on one endpoint (a unicast address, a broadcast address, or a multicast group
// joined on an interface) through a non-blocking socket. Each poll reads what is waiting, at
// most its budget of datagrams, so a flood costs a bounded time per frame (the rest waits, and
// what the system cannot queue it drops and counts); then it writes the tokens that changed to
// a TokenSink. Poll never blocks.
//
//   FeedReceiver receiver;
//   if (!receiver.open(endpoint, &error)) ...
//   each frame: receiver.poll(session_tokens);   receiver.health() for the page
#pragma once

#include "host/live/feed_endpoint.h"
#include "host/live/feed_receiver_state.h"
#include "platform/udp_socket.h"

#include <memory>
#include <string>

class FeedReceiver {
public:
    static constexpr size_t kDefaultPollBudget = 512;  // datagrams per poll

    FeedReceiver();
    ~FeedReceiver();

    // False with *error set when the endpoint cannot be bound or joined.
    bool open(const FeedEndpoint& endpoint, std::string* error,
              size_t poll_budget = kDefaultPollBudget);
    bool is_open() const { return socket_.is_open(); }
    // Where it listens (the port a port-0 endpoint was given).
    UdpAddress local_address() const { return socket_.local_address(); }

    // Reads the waiting datagrams (up to the budget) and writes the tokens they changed to
    // `sink`. Returns the number of datagrams read. `now`: seconds on a steady clock.
    size_t poll(TokenSink& sink);
    size_t poll(TokenSink& sink, double now);

    FeedHealth health() const;
    FeedHealth health(double now) const;
    const FeedReceiverState& state() const { return *state_; }
    // Receives that failed for another reason than an empty queue (each ends its poll).
    uint64_t receive_errors() const { return receive_errors_; }

    // Seconds on the steady clock the receiver uses when not told the time.
    static double clock_now();

private:
    UdpSocket socket_;
    std::unique_ptr<FeedReceiverState> state_;
    size_t budget_ = kDefaultPollBudget;
    uint64_t receive_errors_ = 0;
    char buffer_[feed::kMaxDatagramSize + 1];  // one byte more shows a datagram too long
};
