// Winsock back-end of udp_socket.h. Each open socket holds one Winsock start-up (WSAStartup,
// which counts), given back when it closes: nothing happens while the library loads.
#include "platform/udp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstring>

namespace {

sockaddr_in to_sockaddr(UdpAddress address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address.ip);
    sa.sin_port = htons(address.port);
    return sa;
}

// The SOCKET is kept in the pointer-sized intptr_t field and converted back here.
SOCKET socket_of(intptr_t handle) { return SOCKET(handle); }

}  // namespace

// WSAGetLastError is read before close(), because closesocket and WSACleanup can change it.
bool UdpSocket::fail(const char* step) {
    error_ = WSAGetLastError();
    error_step_ = step;
    close();
    return false;
}

void UdpSocket::close() {
    if (handle_ != kNoHandle) closesocket(socket_of(handle_));
    handle_ = kNoHandle;
    // WSACleanup is called only when this socket took a start-up. This keeps Winsock's start-up
    // count balanced across repeated opens and closes.
    if (winsock_started_) WSACleanup();
    winsock_started_ = false;
}

void UdpSocket::error_text(char* text, size_t capacity) const {
    if (capacity == 0) return;
    text[0] = '\0';
    // FormatMessageA writes the system's text straight into `text`, cut to capacity. It returns 0
    // when error_ is 0 or the code has no message.
    DWORD length = error_ != 0 ? FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                                nullptr, DWORD(error_), 0, text, DWORD(capacity),
                                                nullptr)
                               : 0;
    // System messages end in a period and line break. Trimming these lets the text follow the step
    // name in one sentence.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                          text[length - 1] == ' ' || text[length - 1] == '.'))
        text[--length] = '\0';
    // This is the fallback when there is no system text. For example, an unknown code 123 gives
    // "error 123", and code 0 gives "no error".
    if (length == 0) std::snprintf(text, capacity, error_ != 0 ? "error %d" : "no error", error_);
}

// Starts Winsock for this socket and makes a non-blocking UDP socket.
static bool start_socket(intptr_t* handle, bool* started, int* error) {
    WSADATA data;
    // WSAStartup returns its error code directly; WSAGetLastError cannot be used before Winsock
    // has started.
    int result = WSAStartup(MAKEWORD(2, 2), &data);
    if (result != 0) {
        *error = result;
        return false;
    }
    *started = true;
    // From here on, a failure leaves *started true, and after socket() succeeds, *handle set. The
    // caller's close() then closes the socket and gives back the start-up.
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        *error = WSAGetLastError();
        return false;
    }
    *handle = intptr_t(s);
    u_long non_blocking = 1;
    // Non-blocking mode makes sendto and recvfrom fail with WSAEWOULDBLOCK instead of waiting.
    if (ioctlsocket(s, FIONBIO, &non_blocking) != 0) {
        *error = WSAGetLastError();
        return false;
    }
    return true;
}

bool UdpSocket::open_sender(uint32_t multicast_interface, int multicast_ttl) {
    // Closing first gives back any earlier start-up before start_socket takes a new one.
    close();
    if (!start_socket(&handle_, &winsock_started_, &error_)) {
        error_step_ = "create a socket";
        // error_ was already set by start_socket. close() releases whatever it obtained before
        // failing.
        close();
        return false;
    }
    SOCKET s = socket_of(handle_);
    BOOL on = TRUE;
    if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0)
        return fail("allow broadcast");
    in_addr outgoing{};
    outgoing.s_addr = htonl(multicast_interface);
    if (multicast_interface != 0 &&
        setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&outgoing),
                   sizeof outgoing) != 0)
        return fail("choose the multicast interface");
    // The value is clamped to 0..255 as on POSIX, but passed as a DWORD-sized integer.
    DWORD ttl = DWORD(multicast_ttl < 0 ? 0 : multicast_ttl > 255 ? 255 : multicast_ttl);
    if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl), sizeof ttl) != 0)
        return fail("set the multicast hop limit");
    DWORD loop = 1;
    if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_LOOP, reinterpret_cast<const char*>(&loop), sizeof loop) != 0)
        return fail("loop multicast back");
    return true;
}

bool UdpSocket::open_receiver(UdpAddress local, uint32_t multicast_interface) {
    close();
    if (!start_socket(&handle_, &winsock_started_, &error_)) {
        error_step_ = "create a socket";
        close();
        return false;
    }
    SOCKET s = socket_of(handle_);
    const bool group = udp_is_multicast(local.ip);
    // Windows binds neither to a group's address nor to a broadcast address: such receivers
    // take the port on every address.
    const bool any_address = group || (local.ip & 0xff) == 0xff;
    if (any_address) {
        BOOL on = TRUE;
        if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on) != 0)
            return fail("share the port");
    }
    sockaddr_in sa = to_sockaddr(UdpAddress{any_address ? 0u : local.ip, local.port});
    if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return fail("bind");
    if (group) {
        ip_mreq request{};
        request.imr_multiaddr.s_addr = htonl(local.ip);
        request.imr_interface.s_addr = htonl(multicast_interface);
        if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request),
                       sizeof request) != 0)
            return fail("join the multicast group");
    }
    // A new socket starts its drop count at 0, and it stays 0 because nothing here reports drops.
    queue_drops_ = 0;
    return true;
}

UdpStatus UdpSocket::send_to(const void* data, size_t size, UdpAddress to) {
    if (handle_ == kNoHandle) {
        error_ = WSAENOTSOCK;
        error_step_ = "send";
        return UdpStatus::Failed;
    }
    sockaddr_in sa = to_sockaddr(to);
    // The length is passed as int because Winsock takes int sizes.
    int sent = sendto(socket_of(handle_), static_cast<const char*>(data), int(size), 0,
                      reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (sent != SOCKET_ERROR) return UdpStatus::Ok;
    error_ = WSAGetLastError();
    error_step_ = "send";
    return error_ == WSAEWOULDBLOCK ? UdpStatus::WouldBlock : UdpStatus::Failed;
}

UdpStatus UdpSocket::receive(void* buffer, size_t capacity, size_t* size, UdpAddress* from) {
    if (handle_ == kNoHandle) {
        error_ = WSAENOTSOCK;
        error_step_ = "receive";
        return UdpStatus::Failed;
    }
    sockaddr_in sa{};
    int length = sizeof sa;
    int got = recvfrom(socket_of(handle_), static_cast<char*>(buffer), int(capacity), 0,
                       reinterpret_cast<sockaddr*>(&sa), &length);
    UdpStatus status = UdpStatus::Ok;
    if (got == SOCKET_ERROR) {
        error_ = WSAGetLastError();
        error_step_ = "receive";
        if (error_ == WSAEWOULDBLOCK) return UdpStatus::WouldBlock;
        // WSAEMSGSIZE means the datagram was larger than capacity. Winsock has filled the buffer
        // with its first bytes and discarded the rest.
        if (error_ != WSAEMSGSIZE) return UdpStatus::Failed;
        // The call reported SOCKET_ERROR rather than a count, so the stored length is set here to
        // the whole buffer.
        got = int(capacity);  // the buffer holds the datagram's first bytes
        status = UdpStatus::Truncated;
    }
    if (size != nullptr) *size = size_t(got);
    if (from != nullptr) {
        from->ip = ntohl(sa.sin_addr.s_addr);
        from->port = ntohs(sa.sin_port);
    }
    return status;
}

UdpAddress UdpSocket::local_address() const {
    sockaddr_in sa{};
    int length = sizeof sa;
    if (handle_ == kNoHandle ||
        getsockname(socket_of(handle_), reinterpret_cast<sockaddr*>(&sa), &length) != 0)
        return {};
    return UdpAddress{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}
