// Where a feed goes to or comes from, as people write it: "127.0.0.1:52718",
// "192.168.1.255:52718" (broadcast), "239.255.70.1:52718" (a multicast group) or
// "239.255.70.1:52718@127.0.0.1" (the group on the interface with that address).
#pragma once

#include "platform/udp_socket.h"

#include <string>
#include <string_view>

struct FeedEndpoint {
    UdpAddress address;
    uint32_t multicast_interface = 0;  // 0: the system's choice
};

// False with *error set for anything else. A receiver may give port 0 (a free port).
bool parse_feed_endpoint(std::string_view text, bool allow_port_0, FeedEndpoint* out,
                         std::string* error);
// The endpoint as parse_feed_endpoint reads it.
std::string feed_endpoint_text(const FeedEndpoint& endpoint);
// "A.B.C.D:PORT"
std::string udp_address_text(UdpAddress address);
// "the step: the system's reason" of a socket's last failure.
std::string udp_error_text(const UdpSocket& socket);
