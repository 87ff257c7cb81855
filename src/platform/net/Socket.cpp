#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

// How long one send may wait for the peer to take bytes before the connection counts as failed.
constexpr int kSendTimeoutSeconds = 5;

bool ParseAddress(const char* address, uint16_t port, sockaddr_in* out) {
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    return address && inet_pton(AF_INET, address, &out->sin_addr) == 1;
}

// Streams carry small requests and their replies: each goes out at once, never held back to be
// joined with the next, and a send gives up after a while.
void SetStreamOptions(int fd) {
    timeval timeout{kSendTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

NetSocket::~NetSocket() { Close(); }

NetSocket& NetSocket::operator=(NetSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void NetSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

NetSocket Net_Listen(const char* address, uint16_t port) {
    sockaddr_in where;
    if (!ParseAddress(address, port, &where)) return {};
    NetSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid()) return {};
    const int on = 1;
    setsockopt(socket.Descriptor(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(socket.Descriptor(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(socket.Descriptor(), 4) != 0)
        return {};
    return socket;
}

bool Net_LocalAddress(const NetSocket& socket, std::string* address, uint16_t* port) {
    sockaddr_in where{};
    socklen_t length = sizeof where;
    if (!socket.Valid() || getsockname(socket.Descriptor(), reinterpret_cast<sockaddr*>(&where), &length) != 0 ||
        where.sin_family != AF_INET)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &where.sin_addr, text, sizeof text);
    *address = text;
    *port = ntohs(where.sin_port);
    return true;
}

NetSocket Net_Accept(const NetSocket& listener) {
    if (!listener.Valid()) return {};
    NetSocket socket(::accept4(listener.Descriptor(), nullptr, nullptr, SOCK_CLOEXEC));
    if (socket.Valid()) SetStreamOptions(socket.Descriptor());
    return socket;
}

NetSocket Net_Connect(const char* address, uint16_t port) {
    sockaddr_in where;
    if (!ParseAddress(address, port, &where)) return {};
    NetSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid() || ::connect(socket.Descriptor(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
        return {};
    SetStreamOptions(socket.Descriptor());
    return socket;
}

NetSocket Net_ConnectStart(const char* address, uint16_t port, int* error) {
    *error = 0;
    sockaddr_in where;
    if (!ParseAddress(address, port, &where)) {
        *error = EINVAL;
        return {};
    }
    NetSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid()) {
        *error = errno;
        return {};
    }
    if (::connect(socket.Descriptor(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 && errno != EINPROGRESS) {
        *error = errno;
        return {};
    }
    // A peer on this machine answers within the call: a refusal is already there to be read.
    pollfd entry{socket.Descriptor(), POLLOUT, 0};
    int failure = 0;
    socklen_t length = sizeof failure;
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLERR | POLLHUP)) &&
        getsockopt(socket.Descriptor(), SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure != 0) {
        *error = failure;
        return {};
    }
    // Back to waiting sends: a send before the connection is made waits for it, within the
    // streams' send time-out.
    ::fcntl(socket.Descriptor(), F_SETFL, ::fcntl(socket.Descriptor(), F_GETFL) & ~O_NONBLOCK);
    SetStreamOptions(socket.Descriptor());
    return socket;
}

bool Net_Readable(const NetSocket& socket) {
    if (!socket.Valid()) return false;
    pollfd entry{socket.Descriptor(), POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && entry.revents != 0;
}

int64_t Net_Receive(const NetSocket& socket, void* bytes, size_t size) {
    if (!socket.Valid()) return kNetError;
    for (;;) {
        const ssize_t got = ::recv(socket.Descriptor(), bytes, size, MSG_DONTWAIT);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kNetWouldBlock : kNetError;
    }
}

int64_t Net_Send(const NetSocket& socket, const void* bytes, size_t size) {
    if (!socket.Valid()) return -EBADF;
    const auto* at = static_cast<const uint8_t*>(bytes);
    size_t left = size;
    while (left > 0) {
        const ssize_t sent = ::send(socket.Descriptor(), at, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return sent < 0 ? -int64_t(errno) : -int64_t(EPIPE);
        at += sent;
        left -= size_t(sent);
    }
    return int64_t(size);
}

int64_t Net_SendAvailable(const NetSocket& socket, const void* bytes, size_t size) {
    if (!socket.Valid()) return -EBADF;
    const auto* at = static_cast<const uint8_t*>(bytes);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t got = ::send(socket.Descriptor(), at + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got <= 0) return got < 0 ? -int64_t(errno) : -int64_t(EPIPE);
        sent += size_t(got);
    }
    return int64_t(sent);
}

NetSocket Net_OpenDatagram() { return NetSocket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }

int64_t Net_SendDatagram(const NetSocket& socket, const char* host, uint16_t port, const void* bytes, size_t size) {
    if (!socket.Valid() || !host) return -EBADF;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return -EHOSTUNREACH;
    sockaddr_in where;
    std::memcpy(&where, found->ai_addr, sizeof where);
    freeaddrinfo(found);
    where.sin_port = htons(port);
    const ssize_t sent = ::sendto(socket.Descriptor(), bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&where), sizeof where);
    return sent < 0 ? -int64_t(errno) : int64_t(sent);
}

NetSocket Net_BindDatagram(uint16_t* port) {
    sockaddr_in where;
    ParseAddress("127.0.0.1", 0, &where);
    NetSocket socket = Net_OpenDatagram();
    socklen_t length = sizeof where;
    if (!socket.Valid() || ::bind(socket.Descriptor(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        getsockname(socket.Descriptor(), reinterpret_cast<sockaddr*>(&where), &length) != 0)
        return {};
    *port = ntohs(where.sin_port);
    return socket;
}

int64_t Net_ReceiveDatagram(const NetSocket& socket, void* bytes, size_t size) { return Net_Receive(socket, bytes, size); }

}  // namespace platform
