/*
 * Wraps one system socket, with the buffers, time-outs and flags that belong to it. An outgoing or
 * listening socket gets its handle from CreateHandle or Open, and an accepted one is constructed
 * around its handle. Calls that read, send or accept store a failure as the thread's last socket
 * error, so callers can log it afterwards. The record owns its main and broadcast handles and
 * closes them when destroyed.
 */
#include "network/sockets/TvSocket.h"

#include "network/sockets/NetworkSettings.h"
#include "network/sockets/SocketErrors.h"
#include "network/sockets/SocketResolve.h"
#include "runtime/diagnostics/Console.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace {

constexpr size_t kAcceptedBufferSize = 4096;

}  // namespace

tvSocket::tvSocket(int32_t kind_) : kind(kind_) {}

tvSocket::tvSocket(int handle_, int32_t kind_, bool smallBuffer) : handle(handle_), kind(kind_) {
    if (smallBuffer) AllocReceiveBuffer(kAcceptedBufferSize);
}

// FreeBuffers drops the WebSocket client before the URL it was made from is released.
tvSocket::~tvSocket() {
    FreeBuffers();
    url.reset();
    platform::Net_CloseHandle(handle);
    platform::Net_CloseHandle(broadcastHandle);
}

void tvSocket::AllocReceiveBuffer(size_t size) { receiveBuffer.assign(size, 0); }

void tvSocket::FreeBuffers() {
    client.reset();
    receiveBuffer.clear();
    // clear keeps the capacity, so the memory is given back by a separate request.
    receiveBuffer.shrink_to_fit();
    subProtocol.clear();
}

void tvSocket::CreateHandle() {
    // An existing handle is kept, so calling this again, as Open and ConnectWrap may, does not
    // leak one.
    if (handle < 0) handle = platform::Net_CreateHandle(kind == eSocketType_udp);
}

// Returns 0 only when the options that matter were set; a failure to go non-blocking is logged but
// does not fail the call. The last result is that of the time-outs.
int tvSocket::Open() {
    if (kind != eSocketType_tcp && kind != eSocketType_udp && !IsWebSocket()) return -1;
    CreateHandle();
    if (handle < 0) {
        g_DebugConsole->Output("Error: Can't create socket\n");
        return -1;
    }
    if (kind != eSocketType_udp) {
        if (platform::Net_SetNoDelay(handle) != 0) {
            g_DebugConsole->Output("Error (0x%8x): Could not set socket option\n", errno);
            return -1;
        }
        if (platform::Net_SetLinger(handle, debuggerLink) != 0) {
            g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", errno);
            return -1;
        }
    }
    if (platform::Net_SetBlocking(handle, false) != 0) g_DebugConsole->Output("Error: Can't put socket into ASYNC mode\n");
    return SetTimeouts(readTimeout, writeTimeout);
}

// Tries a plain bind first and allows address reuse only when that fails, for instance when old
// connections still occupy the port. The second result is final.
int tvSocket::Bind(const platform::NetAddress& where) {
    int result = platform::Net_BindHandle(handle, where);
    if (result == 0) return 0;
    g_DebugConsole->Output("Error (0x%8x): Can't bind port\n", errno);
    g_DebugConsole->Output("Setting SO_REUSEADDR and retrying...");
    platform::Net_SetReuseAddress(handle);
    result = platform::Net_BindHandle(handle, where);
    if (result != 0) g_DebugConsole->Output("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", errno);
    return result;
}

int tvSocket::Listen(int backlog) {
    const int result = platform::Net_ListenHandle(handle, backlog);
    if (result != 0) g_DebugConsole->Output("Error: Can't listen to socket\n");
    return result;
}

// Returns the new handle, which the caller must take over, or a negative value. The client's
// address is left in peer, where the next accept replaces it.
int tvSocket::Accept() {
    const int accepted = platform::Net_AcceptHandle(handle, &peer);
    if (accepted < 0) {
        Socket_TakeErrno();
        Socket_LogLastError();
    }
    return accepted;
}

void tvSocket::Close() {
    platform::Net_CloseHandle(handle);
    // Without the reset the destructor would close the same number again, and the system may have
    // given it to another socket by then.
    handle = -1;
}

// The values are stored even when setting them fails, so they can be applied again to a later
// handle.
int tvSocket::SetTimeouts(uint32_t readMs, uint32_t writeMs) {
    readTimeout = readMs;
    writeTimeout = writeMs;
    const int readResult = platform::Net_SetReceiveTimeout(handle, readMs);
    const int writeResult = platform::Net_SetSendTimeout(handle, writeMs);
    // Both are tried before either is reported, and a read failure takes precedence.
    return readResult != 0 ? readResult : writeResult;
}

int tvSocket::SetLinger() {
    const int result = platform::Net_SetLinger(handle, true);
    if (result != 0) g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", errno);
    return result;
}

int tvSocket::BytesAvailable() const { return handle < 0 ? 0 : platform::Net_BytesWaiting(handle); }

// Returns 0 while the connect is pending, 1 when it succeeded and -1 when it failed. The zero wait
// makes it return at once.
int tvSocket::PollConnect() {
    const int ready = platform::Net_WaitHandle(handle, true, 0);
    if (ready == 0) return 0;
    // When the wait itself failed the reason is in errno; otherwise it is the error pending on the
    // handle, 0 meaning connected.
    const int failure = ready < 0 ? errno : platform::Net_PendingError(handle);
    if (failure != 0) {
        Socket_SetLastError(failure);
        return -1;
    }
    return 1;
}

int64_t tvSocket::Read(void* buffer, size_t size, int flags) {
    // The socket's own ioFlags are added to the flags of each call.
    const int64_t got = platform::Net_ReadHandle(handle, buffer, size, flags | ioFlags);
    if (got < 0) Socket_TakeErrno();
    return got;
}

int64_t tvSocket::Send(const void* data, size_t size) {
    const int64_t sent = platform::Net_WriteHandle(handle, data, size, ioFlags);
    if (sent < 0) Socket_TakeErrno();
    return sent;
}

// The sender's address and port are written only on success; after a failure the caller's
// variables are unchanged.
int64_t tvSocket::ReceiveFrom(void* buffer, size_t size, int flags, std::string* fromAddress, int32_t* fromPort) {
    platform::NetAddress from;
    const int64_t got = platform::Net_ReceiveFromHandle(handle, buffer, size, flags | ioFlags, &from);
    if (got < 0) {
        Socket_TakeErrno();
        return got;
    }
    *fromAddress = platform::Net_AddressText(from.ip);
    *fromPort = from.port;
    return got;
}

int tvSocket::SendDatagram(int fd, const platform::NetAddress& to, const void* data, size_t size) {
    const int64_t sent = platform::Net_SendToHandle(fd, to, data, size, ioFlags);
    if (sent < 0) {
        Socket_TakeErrno();
        Socket_LogLastError();
        return -2;
    }
    // A short send is an error of its own: 100 of 120 bytes gives -3, a failed call -2 and a full
    // send 0.
    return size_t(sent) < size ? -3 : 0;
}

// Adds -1, for a name that does not resolve, to the results of SendDatagram.
int tvSocket::SendTo(const char* to, int32_t toPort, const void* data, size_t size) {
    uint32_t ip = 0;
    if (!Socket_ResolveAddress(to, &ip)) {
        Socket_LogLastError();
        return -1;
    }
    return SendDatagram(handle, {ip, uint16_t(toPort)}, data, size);
}

int tvSocket::Broadcast(int32_t toPort, const void* data, size_t size) {
    // Broadcasts use a separate datagram handle, made on first use and kept until the record is
    // destroyed, so the main handle needs no broadcast permission.
    if (broadcastHandle < 0) {
        broadcastHandle = platform::Net_CreateHandle(true);
        if (broadcastHandle < 0) return -1;
        platform::Net_SetBroadcast(broadcastHandle);
    }
    return SendDatagram(broadcastHandle, {Network_BroadcastAddress(), uint16_t(toPort)}, data, size);
}

void tvSocket::FetchPeerAddress() {
    platform::NetAddress found;
    // When the peer cannot be found, the stored address and port stay as they were.
    if (!platform::Net_PeerAddress(handle, &found)) return;
    address = platform::Net_AddressText(found.ip);
    otherPort = found.port;
}

// Asks the system for the real address, which also gives the port it picked when the socket was
// bound to port 0. On failure bound is not written.
bool tvSocket::LocalAddress(platform::NetAddress* bound) const {
    sockaddr_in where{};
    socklen_t length = sizeof where;
    if (handle < 0 || ::getsockname(handle, reinterpret_cast<sockaddr*>(&where), &length) != 0) return false;
    *bound = {where.sin_addr.s_addr, ntohs(where.sin_port)};
    return true;
}
