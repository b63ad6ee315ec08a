// A network feed as the panel's source of token values: before each frame it takes what the
// feed has brought since the last one. The world model is then off; when the feed stops the
// panel keeps its last values.
#pragma once

#include "host/live/feed_receiver.h"
#include "host/session.h"

#include <string>

class FeedSource final : public FrameSource {
public:
    // False with *error set when the endpoint ("ADDR:PORT", "GROUP:PORT@IFACE") is bad or
    // cannot be bound.
    bool open(const std::string& endpoint, std::string* error);
    void before_frame(Session& session) override { receiver_.poll(session.token_sink()); }
    const FeedReceiver& receiver() const { return receiver_; }

private:
    FeedReceiver receiver_;
};
