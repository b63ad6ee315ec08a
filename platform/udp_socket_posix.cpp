// POSIX sockets back-end of udp_socket.h.
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

sockaddr_in to_sockaddr(UdpAddress address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address.ip);
    sa.sin_port = htons(address.port);
    return sa;
}

// The header keeps the handle as intptr_t so one field serves both back-ends. Here it holds a file
// descriptor, and kNoHandle (-1) means none.
int fd_of(intptr_t handle) { return int(handle); }

}  // namespace

// errno is read before close(), because a failing close could overwrite it. The socket is left
// closed, so every open path that fails ends with is_open() false.
bool UdpSocket::fail(const char* step) {
    error_ = errno;
    error_step_ = step;
    close();
    return false;
}

// On a closed socket this does nothing, which lets the destructor and each open call use it
// freely.
void UdpSocket::close() {
    if (handle_ != kNoHandle) ::close(fd_of(handle_));
    handle_ = kNoHandle;
}

void UdpSocket::error_text(char* text, size_t capacity) const {
    if (capacity == 0) return;
    const char* reason = error_ != 0 ? std::strerror(error_) : "no error";
    // strncpy stops at capacity - 1 and the explicit terminator follows, so long messages are cut
    // but always terminated. A capacity of 1 gives an empty string.
    std::strncpy(text, reason, capacity - 1);
    text[capacity - 1] = '\0';
}

bool UdpSocket::open_sender(uint32_t multicast_interface, int multicast_ttl) {
    close();
    // SOCK_NONBLOCK makes sendto and recvmsg return EAGAIN instead of waiting, and send_to and
    // receive map that to WouldBlock.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail("create a socket");
    // The descriptor is stored before any option is set, so a failing setsockopt's fail() closes
    // it.
    handle_ = fd;
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return fail("allow broadcast");
    in_addr outgoing{htonl(multicast_interface)};
    if (multicast_interface != 0 &&
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &outgoing, sizeof outgoing) != 0)
        return fail("choose the multicast interface");
    // The option takes one byte, so the value is clamped to 0..255. For example, 300 becomes 255
    // and -1 becomes 0.
    unsigned char ttl = (unsigned char)(multicast_ttl < 0 ? 0 : multicast_ttl > 255 ? 255 : multicast_ttl);
    if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
        return fail("set the multicast hop limit");
    unsigned char loop = 1;
    if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0)
        return fail("loop multicast back");
    return true;
}

bool UdpSocket::open_receiver(UdpAddress local, uint32_t multicast_interface) {
    close();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail("create a socket");
    handle_ = fd;
    const bool group = udp_is_multicast(local.ip);
    if (group) {
        int on = 1;
        // SO_REUSEADDR lets several receivers on this machine bind the same group port.
        if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
            return fail("share the port");
    }
#ifdef SO_RXQ_OVFL
    int on = 1;
    // A failure here is ignored: without the option no control message arrives and queue_drops()
    // stays 0.
    setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);  // a count we report if we get it
#endif
    // Bound to the group's own address, the socket takes only that group's datagrams.
    sockaddr_in sa = to_sockaddr(local);
    // With port 0 the system picks a free port, which local_address() reads back.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return fail("bind");
    if (group) {
        ip_mreq request{};
        request.imr_multiaddr.s_addr = htonl(local.ip);
        // An interface of 0 is INADDR_ANY, which leaves the choice to the system.
        request.imr_interface.s_addr = htonl(multicast_interface);
        if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
            return fail("join the multicast group");
    }
    queue_drops_ = 0;
    return true;
}

UdpStatus UdpSocket::send_to(const void* data, size_t size, UdpAddress to) {
    if (handle_ == kNoHandle) {
        error_ = EBADF;
        error_step_ = "send";
        return UdpStatus::Failed;
    }
    sockaddr_in sa = to_sockaddr(to);
    // MSG_NOSIGNAL keeps a failed send from raising SIGPIPE. A UDP datagram goes whole or not at
    // all, so any non-negative result counts as Ok.
    ssize_t sent = ::sendto(fd_of(handle_), data, size, MSG_NOSIGNAL,
                            reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (sent >= 0) return UdpStatus::Ok;
    error_ = errno;
    error_step_ = "send";
    return errno == EAGAIN || errno == EWOULDBLOCK ? UdpStatus::WouldBlock : UdpStatus::Failed;
}

UdpStatus UdpSocket::receive(void* buffer, size_t capacity, size_t* size, UdpAddress* from) {
    if (handle_ == kNoHandle) {
        error_ = EBADF;
        error_step_ = "receive";
        return UdpStatus::Failed;
    }
    sockaddr_in sa{};
    iovec io{buffer, capacity};
    // This has room for exactly one control message, the 32-bit drop count that SO_RXQ_OVFL
    // attaches.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
    msghdr message{};
    message.msg_name = &sa;
    message.msg_namelen = sizeof sa;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // recvmsg is used rather than recvfrom so the control data and the MSG_TRUNC flag come back
    // with the datagram.
    ssize_t got = ::recvmsg(fd_of(handle_), &message, MSG_DONTWAIT);
    if (got < 0) {
        error_ = errno;
        error_step_ = "receive";
        return errno == EAGAIN || errno == EWOULDBLOCK ? UdpStatus::WouldBlock : UdpStatus::Failed;
    }
#ifdef SO_RXQ_OVFL
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        // The count is the socket's running total, so it replaces queue_drops_ rather than being
        // added to it.
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL &&
            c->cmsg_len >= CMSG_LEN(sizeof(uint32_t)))
            std::memcpy(&queue_drops_, CMSG_DATA(c), sizeof(uint32_t));
    }
#endif
    // MSG_TRUNC is not among the call's flags, so got is the number of bytes stored, at most
    // capacity.
    if (size != nullptr) *size = size_t(got);
    if (from != nullptr) {
        from->ip = ntohl(sa.sin_addr.s_addr);
        from->port = ntohs(sa.sin_port);
    }
    return (message.msg_flags & MSG_TRUNC) != 0 ? UdpStatus::Truncated : UdpStatus::Ok;
}

UdpAddress UdpSocket::local_address() const {
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    if (handle_ == kNoHandle ||
        ::getsockname(fd_of(handle_), reinterpret_cast<sockaddr*>(&sa), &length) != 0)
        return {};
    return UdpAddress{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}
