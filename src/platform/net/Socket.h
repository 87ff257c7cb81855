#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// IPv4 sockets over POSIX: a listener, the streams it accepts and datagrams. Nothing here waits
// for a peer: accepts and reads return at once, sends give up after a few seconds, so that a peer
// that stops reading cannot hold the game.

namespace platform {

class NetSocket {
public:
    NetSocket() = default;
    explicit NetSocket(int fd) : fd_(fd) {}
    ~NetSocket();
    NetSocket(NetSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    NetSocket& operator=(NetSocket&& other) noexcept;
    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;

    bool Valid() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    void Close();

private:
    int fd_ = -1;
};

// Listens on the dotted IPv4 address and port (0 picks a free port); invalid when the address is
// no IPv4 address or the port cannot be bound.
NetSocket Net_Listen(const char* address, uint16_t port);
// The address (dotted) and port the socket is bound to; false when it has none.
bool Net_LocalAddress(const NetSocket& socket, std::string* address, uint16_t* port);
// A connection waiting on the listener, or an invalid socket when none waits.
NetSocket Net_Accept(const NetSocket& listener);
// Connects a stream to the address and port, waiting for the connection (tests and tools).
NetSocket Net_Connect(const char* address, uint16_t port);
// Starts a stream connection to the address and port without waiting for it: a socket whose
// connection is under way (or made), or an invalid one with the C library's error number in *error
// when the attempt failed at once (a refusal on this machine counts as at once). Sends on the
// socket wait for the connection like every other send.
NetSocket Net_ConnectStart(const char* address, uint16_t port, int* error);
// Whether a read would not wait: bytes, the peer's end or an error are there.
bool Net_Readable(const NetSocket& socket);

// What a read without waiting gives besides a count of bytes.
inline constexpr int64_t kNetWouldBlock = -1;
inline constexpr int64_t kNetError = -2;
// Reads at most size bytes without waiting: the count, 0 when the peer has closed, kNetWouldBlock
// when nothing is there, kNetError on a failed connection.
int64_t Net_Receive(const NetSocket& socket, void* bytes, size_t size);
// Sends every byte; the count sent (all of them), else the negative error number.
int64_t Net_Send(const NetSocket& socket, const void* bytes, size_t size);
// Sends what the connection takes now without waiting: the count (0 when it takes nothing now),
// else the negative error number.
int64_t Net_SendAvailable(const NetSocket& socket, const void* bytes, size_t size);

// A socket for datagrams, and one datagram to a host name or address and port: the bytes sent,
// else the negative error number.
NetSocket Net_OpenDatagram();
int64_t Net_SendDatagram(const NetSocket& socket, const char* host, uint16_t port, const void* bytes, size_t size);
// A datagram socket bound to the loopback address on a free port (tests catch datagrams on it),
// and a read of one datagram without waiting (kNetWouldBlock when none is there).
NetSocket Net_BindDatagram(uint16_t* port);
int64_t Net_ReceiveDatagram(const NetSocket& socket, void* bytes, size_t size);

// Handle-level calls for the runner's socket record, on plain descriptors. Each failing call
// leaves the C library's error number in errno for the caller to report. Addresses are IPv4 in
// network byte order; ports are in host order.
struct NetAddress {
    uint32_t ip = 0;
    uint16_t port = 0;
};

// A new TCP or UDP descriptor, or -1.
int Net_CreateHandle(bool datagram);
void Net_CloseHandle(int fd);
// Socket options; 0 or -1.
int Net_SetNoDelay(int fd);
int Net_SetLinger(int fd, bool on);  // on: a close resets the connection at once
int Net_SetBlocking(int fd, bool blocking);
int Net_SetReceiveTimeout(int fd, uint32_t milliseconds);
int Net_SetSendTimeout(int fd, uint32_t milliseconds);
int Net_SetReuseAddress(int fd);
int Net_SetBroadcast(int fd);
int Net_BindHandle(int fd, const NetAddress& address);
int Net_ListenHandle(int fd, int backlog);
// An accepted descriptor with its peer, or -1.
int Net_AcceptHandle(int fd, NetAddress* peer);
// 0 when connected, 1 when the connection is under way on a non-blocking handle, -1 on failure.
int Net_ConnectHandle(int fd, const NetAddress& address);
// Waits at most timeoutMs (0: not at all, negative: without limit) for the handle to become
// readable (or writable): 1 ready, 0 not yet, -1 failed.
int Net_WaitHandle(int fd, bool writable, int timeoutMs);
// Whether the peer has ended its side (or the connection failed), without waiting.
bool Net_PeerEnded(int fd);
// The handle's pending error number (0 when none); reading it clears it.
int Net_PendingError(int fd);
// Bytes waiting to be read, 0 when the query fails.
int Net_BytesWaiting(int fd);
// One system receive or send (sends never raise a signal): the count, or -1.
int64_t Net_ReadHandle(int fd, void* bytes, size_t size, int flags);
int64_t Net_WriteHandle(int fd, const void* bytes, size_t size, int flags);
int64_t Net_ReceiveFromHandle(int fd, void* bytes, size_t size, int flags, NetAddress* from);
int64_t Net_SendToHandle(int fd, const NetAddress& to, const void* bytes, size_t size, int flags);
// The connected peer; false when there is none.
bool Net_PeerAddress(int fd, NetAddress* peer);
// "a.b.c.d" of the address.
std::string Net_AddressText(uint32_t ip);
// The address of dotted IPv4 text; false for anything else.
bool Net_ParseDotted(const char* text, uint32_t* ip);
// The first IPv4 address of a name from the system resolver (dotted text is taken as it is):
// 0, or the resolver's non-zero error code.
int Net_Resolve(const char* name, uint32_t* ip);

// Ends a wait of Net_WaitHandleOrWake from any thread.
class NetWaker {
public:
    NetWaker();
    ~NetWaker();
    NetWaker(const NetWaker&) = delete;
    NetWaker& operator=(const NetWaker&) = delete;
    void Wake();

private:
    friend bool Net_WaitHandleOrWake(int fd, bool readable, bool writable, NetWaker& waker);
    int fd_;
};
// Waits without limit until the handle is ready for what is asked (nothing asked: only the waker
// counts) or the waker has been woken since the last wait; false when the wait failed.
bool Net_WaitHandleOrWake(int fd, bool readable, bool writable, NetWaker& waker);

// Fills the bytes from the system's random source; false when it cannot.
bool Net_RandomBytes(void* bytes, size_t size);

}  // namespace platform
