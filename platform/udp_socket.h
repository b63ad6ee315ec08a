// Non-blocking IPv4 UDP sockets: unicast, broadcast and multicast, sending and receiving. One
// interface with two back-ends, POSIX sockets (udp_socket_posix.cpp) and Winsock
// (udp_socket_win32.cpp); the bridge module sends through it, the host's feed sends and
// receives through it. No call blocks, allocates or throws; a failure is kept as the system's
// error code with the step that failed, for the caller to count or to report.
#pragma once

#include <cstddef>
#include <cstdint>

struct UdpAddress {
    uint32_t ip = 0;    // host byte order: 127.0.0.1 is 0x7f000001; 0 = any
    uint16_t port = 0;  // 0 = any (a receiver is given a free one)
};

constexpr uint32_t kUdpLoopback = 0x7f000001;

constexpr bool udp_is_multicast(uint32_t ip) { return (ip >> 28) == 0xe; }

// "A.B.C.D": four decimal numbers of 0 to 255 without leading zeros.
constexpr bool udp_parse_ipv4(const char* text, size_t size, uint32_t* ip) {
    uint32_t value = 0;
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= size || text[i] != '.') return false;
            ++i;
        }
        size_t start = i;
        uint32_t number = 0;
        while (i < size && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            number = number * 10 + uint32_t(text[i++] - '0');
        if (i == start || number > 255 || (text[start] == '0' && i - start > 1)) return false;
        value = (value << 8) | number;
    }
    if (i != size) return false;
    *ip = value;
    return true;
}

// "A.B.C.D:PORT", and for a multicast group optionally "A.B.C.D:PORT@E.F.G.H": the group and
// the address of the interface to use for it (*interface_ip 0 when not given). The port is 1 to
// 65535 unless `allow_port_0`.
constexpr bool udp_parse_endpoint(const char* text, size_t size, bool allow_port_0,
                                  UdpAddress* address, uint32_t* interface_ip) {
    size_t at = size;
    for (size_t i = 0; i < size; ++i)
        if (text[i] == '@') at = i;
    size_t colon = size;
    for (size_t i = 0; i < at; ++i)
        if (text[i] == ':') colon = i;
    if (colon == size) return false;
    uint32_t ip = 0;
    if (!udp_parse_ipv4(text, colon, &ip)) return false;
    uint32_t port = 0;
    size_t digits = at - colon - 1;
    if (digits == 0 || digits > 5 || (text[colon + 1] == '0' && digits > 1)) return false;
    for (size_t i = colon + 1; i < at; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        port = port * 10 + uint32_t(text[i] - '0');
    }
    if (port > 65535 || (port == 0 && !allow_port_0)) return false;
    uint32_t group_interface = 0;
    if (at != size) {
        if (!udp_is_multicast(ip)) return false;  // an interface only means something for a group
        if (!udp_parse_ipv4(text + at + 1, size - at - 1, &group_interface)) return false;
    }
    address->ip = ip;
    address->port = uint16_t(port);
    if (interface_ip != nullptr) *interface_ip = group_interface;
    return true;
}

// "A.B.C.D:PORT" into out (at least 22 bytes), NUL-terminated; returns its length.
inline size_t udp_format_address(UdpAddress address, char* out) {
    size_t n = 0;
    auto put_number = [&](uint32_t v) {
        char digits[5];
        int k = 0;
        do {
            digits[k++] = char('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (k > 0) out[n++] = digits[--k];
    };
    for (int part = 3; part >= 0; --part) {
        put_number((address.ip >> (8 * part)) & 0xff);
        out[n++] = part > 0 ? '.' : ':';
    }
    put_number(address.port);
    out[n] = '\0';
    return n;
}

enum class UdpStatus {
    Ok,
    WouldBlock,  // nothing waiting (receive), or no room in the send queue (send)
    Truncated,   // a datagram longer than the buffer: its first bytes were stored, the rest lost
    Failed,      // see error()
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket() { close(); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // A socket for sending anywhere: broadcast allowed; datagrams to multicast groups go out on
    // the interface with address `multicast_interface` (0: the system's choice), may cross
    // `multicast_ttl` routers (1: this network only) and loop back to receivers on this machine.
    bool open_sender(uint32_t multicast_interface, int multicast_ttl);

    // A socket that receives what is sent to `local`:
    //  - a unicast address of this machine (or 0 for all of them) and a port: datagrams to that
    //    address and port, and on address 0 also broadcasts to the port;
    //  - a broadcast address: broadcasts to the port (bound to the broadcast address where the
    //    system allows it, on Windows to address 0);
    //  - a multicast group: the group joined on the interface with address
    //    `multicast_interface` (0: the system's choice). Several receivers on one machine may
    //    share a group's port.
    // Port 0 takes a free port (local_address() tells which).
    bool open_receiver(UdpAddress local, uint32_t multicast_interface);

    bool is_open() const { return handle_ != kNoHandle; }
    void close();

    UdpStatus send_to(const void* data, size_t size, UdpAddress to);
    // One waiting datagram into `buffer`; *size is the number of bytes stored and *from the
    // sender (either may be null).
    UdpStatus receive(void* buffer, size_t capacity, size_t* size, UdpAddress* from);

    // The address the socket is bound to (receivers).
    UdpAddress local_address() const;
    // Datagrams the system dropped for want of room in this socket's receive queue, as far as
    // the system tells (Linux does; 0 elsewhere). Up to date as of the last receive.
    uint32_t queue_drops() const { return queue_drops_; }

    // The last failure: the system's error code, the step that failed ("bind", "join the
    // multicast group", ...), and the system's text for the code, into `text` (NUL-terminated,
    // cut to `capacity`).
    int error() const { return error_; }
    const char* error_step() const { return error_step_; }
    void error_text(char* text, size_t capacity) const;

private:
    static constexpr intptr_t kNoHandle = -1;
    bool fail(const char* step);

    intptr_t handle_ = kNoHandle;
    int error_ = 0;
    const char* error_step_ = "";
    uint32_t queue_drops_ = 0;
    bool winsock_started_ = false;  // Win32: this socket holds one Winsock start-up
};
