/*
 * Wraps the POSIX IPv4 calls at two levels: functions on NetSocket, which owns its descriptor and
 * closes it, and functions on plain descriptors, which the caller must close. The first level
 * turns failures into invalid sockets, false or negative codes, while much of the second passes on
 * the system's result with errno. Connected and accepted streams stay in blocking mode with a send
 * time-out, and reads that must not wait ask for that call by call with MSG_DONTWAIT. Addresses
 * travel as NetAddress and become sockaddr_in only around the system call.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

// How long one send may wait for the peer to take bytes before the connection counts as failed.
constexpr uint32_t kSendTimeoutMs = 5000;

// Only the port changes byte order, since ip is already in network order: port 8080 is 0x1F90 and
// lies in sin_port as the bytes 1F 90.
sockaddr_in ToSockaddr(const NetAddress& address) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = address.ip;
    out.sin_port = htons(address.port);
    return out;
}

NetAddress FromSockaddr(const sockaddr_in& in) { return {in.sin_addr.s_addr, ntohs(in.sin_port)}; }

bool ParseAddress(const char* address, uint16_t port, sockaddr_in* out) {
    NetAddress parsed{0, port};
    if (!Net_ParseDotted(address, &parsed.ip)) return false;
    *out = ToSockaddr(parsed);
    return true;
}

int SetTimeout(int fd, int option, uint32_t milliseconds) {
    // Split because tv_usec must stay below a second: 1500 ms becomes 1 s and 500000 us. Zero
    // gives a zero timeval, which the system takes as no time-out at all.
    timeval timeout{time_t(milliseconds / 1000), suseconds_t(milliseconds % 1000) * 1000};
    return setsockopt(fd, SOL_SOCKET, option, &timeout, sizeof timeout) == 0 ? 0 : -1;
}

int SetFlag(int fd, int level, int option) {
    const int on = 1;
    return setsockopt(fd, level, option, &on, sizeof on) == 0 ? 0 : -1;
}

// Streams carry small requests and their replies: each goes out at once, never held back to be
// joined with the next, and a send gives up after a while.
void SetStreamOptions(int fd) {
    Net_SetSendTimeout(fd, kSendTimeoutMs);
    Net_SetNoDelay(fd);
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
    // Forgetting the number makes a second Close do nothing; by then the system may have given
    // that number to another open file.
    fd_ = -1;
}

NetSocket Net_Listen(const char* address, uint16_t port) {
    sockaddr_in where;
    if (!ParseAddress(address, port, &where)) return {};
    // The listener is non-blocking so that Net_Accept returns at once when no connection waits.
    // Held by a NetSocket, the descriptor is closed on the failing returns below.
    NetSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid()) return {};
    const int on = 1;
    // Must come before bind: it lets the port be bound again while connections of an earlier
    // listener are still in TIME_WAIT.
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
    // On Linux accept4 does not take over the listener's non-blocking mode, so the stream blocks
    // and Net_Send can wait for room up to the send time-out.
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
    if (Net_WaitHandle(socket.Descriptor(), true, 0) > 0) {
        // A finished attempt counts as ready whether it was accepted or refused, so only the
        // pending error tells the two apart. An attempt still under way is not ready and skips
        // this check; its failure shows up in a later send or read.
        if (const int failure = Net_PendingError(socket.Descriptor()); failure != 0) {
            *error = failure;
            return {};
        }
    }
    // Back to waiting sends: a send before the connection is made waits for it, within the
    // streams' send time-out.
    Net_SetBlocking(socket.Descriptor(), true);
    SetStreamOptions(socket.Descriptor());
    return socket;
}

bool Net_Readable(const NetSocket& socket) { return socket.Valid() && Net_WaitHandle(socket.Descriptor(), false, 0) > 0; }

int64_t Net_Receive(const NetSocket& socket, void* bytes, size_t size) {
    if (!socket.Valid()) return kNetError;
    for (;;) {
        const ssize_t got = ::recv(socket.Descriptor(), bytes, size, MSG_DONTWAIT);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        // recv answers -1 for every failure, which is also the value of kNetWouldBlock, so errno
        // has to tell an empty stream from a broken one.
        return errno == EAGAIN || errno == EWOULDBLOCK ? kNetWouldBlock : kNetError;
    }
}

int64_t Net_Send(const NetSocket& socket, const void* bytes, size_t size) {
    if (!socket.Valid()) return -EBADF;
    const auto* at = static_cast<const uint8_t*>(bytes);
    size_t left = size;
    // The system may take only part of the bytes, so the loop goes on from where it stopped: 60 of
    // 100 sent moves at by 60 and leaves 40. An expired send time-out arrives as EAGAIN and ends
    // the call with -EAGAIN, without telling how many bytes had already gone.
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
        // A full send buffer ends the loop without an error: if 60 of 100 bytes went, the result
        // is 60 and the caller offers the other 40 later. Other errors return their negative
        // number even after a partial send.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got <= 0) return got < 0 ? -int64_t(errno) : -int64_t(EPIPE);
        sent += size_t(got);
    }
    return int64_t(sent);
}

NetSocket Net_OpenDatagram() { return NetSocket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }

int64_t Net_SendDatagram(const NetSocket& socket, const char* host, uint16_t port, const void* bytes, size_t size) {
    if (!socket.Valid() || !host) return -EBADF;
    NetAddress to{0, port};
    if (Net_Resolve(host, &to.ip) != 0) return -EHOSTUNREACH;
    const int64_t sent = Net_SendToHandle(socket.Descriptor(), to, bytes, size, MSG_DONTWAIT);
    return sent < 0 ? -int64_t(errno) : sent;
}

NetSocket Net_BindDatagram(uint16_t* port) {
    sockaddr_in where;
    // Port 0 lets the system pick a free port at bind; getsockname then overwrites where with the
    // port it chose.
    ParseAddress("127.0.0.1", 0, &where);
    NetSocket socket = Net_OpenDatagram();
    socklen_t length = sizeof where;
    if (!socket.Valid() || ::bind(socket.Descriptor(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        getsockname(socket.Descriptor(), reinterpret_cast<sockaddr*>(&where), &length) != 0)
        return {};
    *port = ntohs(where.sin_port);
    return socket;
}

// Unlike on a stream, 0 here can mean an empty datagram rather than the peer's end. Bytes of a
// datagram beyond size are dropped, not kept for the next read.
int64_t Net_ReceiveDatagram(const NetSocket& socket, void* bytes, size_t size) { return Net_Receive(socket, bytes, size); }

int Net_CreateHandle(bool datagram) {
    return ::socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
}

void Net_CloseHandle(int fd) {
    if (fd >= 0) ::close(fd);
}

int Net_SetNoDelay(int fd) { return SetFlag(fd, IPPROTO_TCP, TCP_NODELAY); }

int Net_SetLinger(int fd, bool on) {
    // The linger time of zero is what makes close drop unsent bytes and reset the connection; off
    // brings back the ordinary close, which goes on sending in the background.
    linger value{on ? 1 : 0, 0};
    return setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0 ? 0 : -1;
}

int Net_SetBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0 ? 0 : -1;
}

int Net_SetReceiveTimeout(int fd, uint32_t milliseconds) { return SetTimeout(fd, SO_RCVTIMEO, milliseconds); }
int Net_SetSendTimeout(int fd, uint32_t milliseconds) { return SetTimeout(fd, SO_SNDTIMEO, milliseconds); }
int Net_SetReuseAddress(int fd) { return SetFlag(fd, SOL_SOCKET, SO_REUSEADDR); }
int Net_SetBroadcast(int fd) { return SetFlag(fd, SOL_SOCKET, SO_BROADCAST); }

int Net_BindHandle(int fd, const NetAddress& address) {
    const sockaddr_in where = ToSockaddr(address);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 ? 0 : -1;
}

int Net_ListenHandle(int fd, int backlog) { return ::listen(fd, backlog) == 0 ? 0 : -1; }

int Net_AcceptHandle(int fd, NetAddress* peer) {
    sockaddr_in where{};
    socklen_t length = sizeof where;
    const int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&where), &length, SOCK_CLOEXEC);
    if (accepted >= 0) *peer = FromSockaddr(where);
    return accepted;
}

int Net_ConnectHandle(int fd, const NetAddress& address) {
    const sockaddr_in where = ToSockaddr(address);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) return 0;
    // After a 1 the caller can wait for writability with Net_WaitHandle and then read
    // Net_PendingError to learn whether the connection was made.
    return errno == EINPROGRESS || errno == EWOULDBLOCK ? 1 : -1;
}

int Net_WaitHandle(int fd, bool writable, int timeoutMs) {
    pollfd entry{fd, short(writable ? POLLOUT : POLLIN), 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        return ready > 0 ? 1 : 0;
    }
}

bool Net_PeerEnded(int fd) {
    pollfd entry{fd, POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int Net_PendingError(int fd) {
    int failure = 0;
    socklen_t length = sizeof failure;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) return errno;
    return failure;
}

int Net_BytesWaiting(int fd) {
    int waiting = 0;
    return ::ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

int64_t Net_ReadHandle(int fd, void* bytes, size_t size, int flags) { return ::recv(fd, bytes, size, flags); }

int64_t Net_WriteHandle(int fd, const void* bytes, size_t size, int flags) {
    return ::send(fd, bytes, size, flags | MSG_NOSIGNAL);
}

int64_t Net_ReceiveFromHandle(int fd, void* bytes, size_t size, int flags, NetAddress* from) {
    sockaddr_in where{};
    socklen_t length = sizeof where;
    const ssize_t got = ::recvfrom(fd, bytes, size, flags, reinterpret_cast<sockaddr*>(&where), &length);
    if (got >= 0) *from = FromSockaddr(where);
    return got;
}

int64_t Net_SendToHandle(int fd, const NetAddress& to, const void* bytes, size_t size, int flags) {
    const sockaddr_in where = ToSockaddr(to);
    return ::sendto(fd, bytes, size, flags | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&where), sizeof where);
}

bool Net_PeerAddress(int fd, NetAddress* peer) {
    sockaddr_in where{};
    socklen_t length = sizeof where;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&where), &length) != 0 || where.sin_family != AF_INET) return false;
    *peer = FromSockaddr(where);
    return true;
}

std::string Net_AddressText(uint32_t ip) {
    const auto* b = reinterpret_cast<const uint8_t*>(&ip);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

bool Net_ParseDotted(const char* text, uint32_t* ip) {
    in_addr direct{};
    if (!text || inet_pton(AF_INET, text, &direct) != 1) return false;
    *ip = direct.s_addr;
    return true;
}

int Net_Resolve(const char* name, uint32_t* ip) {
    if (Net_ParseDotted(name, ip)) return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(name, nullptr, &hints, &found);
    // These EAI codes are a set of their own, not errno values, which is why Net_SendDatagram
    // replaces them with EHOSTUNREACH.
    if (code != 0 || !found) return code != 0 ? code : EAI_NONAME;
    *ip = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return 0;
}

// The eventfd is a counter that Wake raises by one and poll reports as readable while it is above
// zero, so a Wake before the wait begins is not lost. Non-blocking mode lets the draining read
// stop once the counter is zero.
NetWaker::NetWaker() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

NetWaker::~NetWaker() { Net_CloseHandle(fd_); }

void NetWaker::Wake() {
    const uint64_t one = 1;
    (void)!::write(fd_, &one, sizeof one);
}

bool Net_WaitHandleOrWake(int fd, bool readable, bool writable, NetWaker& waker) {
    const short events = short((readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
    pollfd waits[2] = {{waker.fd_, POLLIN, 0}, {fd, events, 0}};
    for (;;) {
        // With nothing asked the handle is left out altogether, since poll would report its
        // hang-up or error even with events at 0 and end the wait.
        const int ready = ::poll(waits, events ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (waits[0].revents) {
            uint64_t count;
            // One read returns the whole count and sets it to zero: three Wakes before a wait give
            // 3 and end that one wait, not three. The next read fails with EAGAIN and ends the
            // loop.
            while (::read(waker.fd_, &count, sizeof count) > 0) {
            }
        }
        return ready >= 0;
    }
}

bool Net_RandomBytes(void* bytes, size_t size) {
    auto* at = static_cast<uint8_t*>(bytes);
    while (size > 0) {
        // getrandom may return fewer bytes than asked for, so the loop fills the rest; a size of 0
        // succeeds without a call.
        const ssize_t got = getrandom(at, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= size_t(got);
    }
    return true;
}

}  // namespace platform
