/*
 * Ties a non-blocking UdpSocket to a FeedReceiverState. open binds the socket and resets the
 * state. Each poll hands up to budget_ datagrams to the state, all with one shared arrival time,
 * then records busy polls and system queue drops and flushes the changed tokens to the sink once.
 */
#include "host/live/feed_receiver.h"

#include <chrono>

FeedReceiver::FeedReceiver() : state_(std::make_unique<FeedReceiverState>()) {}

FeedReceiver::~FeedReceiver() = default;

double FeedReceiver::clock_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool FeedReceiver::open(const FeedEndpoint& endpoint, std::string* error, size_t poll_budget) {
    if (!socket_.open_receiver(endpoint.address, endpoint.multicast_interface)) {
        *error = "cannot receive the feed on " + feed_endpoint_text(endpoint) + ": " +
                 udp_error_text(socket_);
        return false;
    }
    // A budget of 0 becomes 1, so every poll tries at least one read.
    budget_ = poll_budget > 0 ? poll_budget : 1;
    *state_ = FeedReceiverState{};
    receive_errors_ = 0;
    return true;
}

size_t FeedReceiver::poll(TokenSink& sink) { return poll(sink, clock_now()); }

size_t FeedReceiver::poll(TokenSink& sink, double now) {
    size_t read = 0;
    while (read < budget_) {
        size_t size = 0;
        UdpAddress from;
        UdpStatus status = socket_.receive(buffer_, sizeof buffer_, &size, &from);
        if (status == UdpStatus::WouldBlock) break;
        if (status == UdpStatus::Failed) {
            ++receive_errors_;
            break;
        }
        ++read;
        // A datagram cut to the buffer is longer than any feed datagram: count it as such.
        if (status == UdpStatus::Truncated) size = sizeof buffer_;
        state_->accept(buffer_, size, from.ip, from.port, now);
    }
    // This is also counted when exactly budget_ datagrams happened to be waiting.
    if (read == budget_) state_->note_busy_poll();
    state_->set_queue_overflow(socket_.queue_drops());
    // Flushing after the loop writes each changed token once per poll, with its newest value.
    state_->flush(sink);
    return read;
}

FeedHealth FeedReceiver::health() const { return health(clock_now()); }

FeedHealth FeedReceiver::health(double now) const { return state_->health(now); }
