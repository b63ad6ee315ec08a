/*
 * Wraps feed::FrameWriter, which hands each finished datagram through Forward to the DatagramOut.
 * Every value first passes sendable, and each rejected value is counted in skipped_.
 */
#include "host/live/feed_encoder.h"

FeedEncoder::FeedEncoder(uint32_t sender, DatagramOut& out, bool with_names)
    : writer_(sender, Forward{&out}) {
    writer_.set_names(with_names);
}

void FeedEncoder::begin_frame(uint32_t frame) { writer_.begin_frame(frame); }

void FeedEncoder::end_frame() { writer_.end_frame(); }

// A token the catalogue lacks, or one whose kind differs, is counted and dropped.
bool FeedEncoder::sendable(uint32_t token, TokenKind kind) {
    const TokenInfo* info = find_token(token);
    if (info != nullptr && info->kind == kind) return true;
    ++skipped_;
    return false;
}

void FeedEncoder::number(uint32_t token, double value) {
    if (sendable(token, TokenKind::Number)) writer_.number(token, value);
}

void FeedEncoder::integer(uint32_t token, uint32_t value) {
    if (sendable(token, TokenKind::Integer)) writer_.integer(token, value);
}

void FeedEncoder::text(uint32_t token, std::string_view text) {
    if (!sendable(token, TokenKind::Text)) return;
    // A text the writer refuses is also counted.
    if (!writer_.text(token, text.data(), text.size())) ++skipped_;
}
