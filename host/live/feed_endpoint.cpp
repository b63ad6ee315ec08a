/*
 * Converts feed endpoints between their written form and the platform's UdpAddress plus interface,
 * and formats a socket's last failure as text.
 */
#include "host/live/feed_endpoint.h"

bool parse_feed_endpoint(std::string_view text, bool allow_port_0, FeedEndpoint* out,
                         std::string* error) {
    // The endpoint is parsed into a local copy, so *out is left unchanged when parsing fails.
    FeedEndpoint endpoint;
    if (!udp_parse_endpoint(text.data(), text.size(), allow_port_0, &endpoint.address,
                            &endpoint.multicast_interface)) {
        *error = "not an IPv4 address and port: \"" + std::string(text) +
                 "\" (write A.B.C.D:PORT, or GROUP:PORT@INTERFACE for a multicast group)";
        return false;
    }
    *out = endpoint;
    return true;
}

std::string udp_address_text(UdpAddress address) {
    char text[24];
    size_t n = udp_format_address(address, text);
    return std::string(text, n);
}

std::string feed_endpoint_text(const FeedEndpoint& endpoint) {
    std::string text = udp_address_text(endpoint.address);
    // Interface 0 means the system's choice, so no "@" part is written.
    if (endpoint.multicast_interface != 0) {
        std::string on = udp_address_text(UdpAddress{endpoint.multicast_interface, 0});
        text += "@" + on.substr(0, on.rfind(':'));
    }
    return text;
}

std::string udp_error_text(const UdpSocket& socket) {
    char reason[256];
    socket.error_text(reason, sizeof reason);
    // Reads as the failed step, then the system's reason, for example "step: reason".
    return std::string(socket.error_step()) + ": " + reason;
}
