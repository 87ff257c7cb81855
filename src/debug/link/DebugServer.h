#pragma once

#include "platform/net/Socket.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The listening end of the debugger link: accepts connections, greets them, checks their login,
// gathers their bytes into whole packets and hands those to the link. One debugger at a time: a
// new login drops the one before. Nothing here waits for a peer: what a connection does not take
// at once waits in its queue. Every call runs under the socket table lock.

// The two words a debugger logs in with and the two the runner confirms with.
struct DebugLoginWords {
    uint32_t login[2];
    uint32_t confirmation[2];
};

// One accepted connection: its socket, when it was accepted, the bytes received and not yet
// handled, the reply being built, and the bytes queued for the peer that it has not taken yet
// (those of `outgoing` from `outgoingSent` on).
struct DebugClient {
    platform::NetSocket socket;
    bool loggedIn = false;
    int64_t acceptedAt = 0;
    std::vector<uint8_t> received;
    std::vector<uint8_t> reply;
    std::vector<uint8_t> outgoing;
    size_t outgoingSent = 0;
    // Set when the queue passed its bound or a send failed: the connection goes.
    bool failed = false;
    // The server's bound of the queue, in bytes.
    size_t queueLimit = 0;
};

// What the server puts up with: how long a connection may take to log in, in microseconds, and
// how many bytes may wait for a debugger that does not read its replies.
struct DebugServerLimits {
    int64_t loginWait = 10'000'000;
    size_t replyQueue = 32u << 20;
};

// Packets above this size drop the connection: no request needs more, and the gathering buffer
// of a connection never grows past it.
inline constexpr uint32_t kDebugPacketLimit = 16u << 20;
// The header every packet begins with: magic, 44, total size, command.
inline constexpr uint32_t kDebugPacketHeader = 16;

class DebugServer {
public:
    // Null when the address is no IPv4 address or the port cannot be bound.
    static std::unique_ptr<DebugServer> Listen(const char* address, uint16_t port, const DebugLoginWords& words);

    // Accepts, logs in, hands whole packets on, sends what waits and closes what the peer, a
    // refusal or a limit ended.
    void Process();
    bool LocalAddress(std::string* address, uint16_t* port) const;
    // Tests shorten the limits.
    void SetLimits(const DebugServerLimits& limits) { limits_ = limits; }

private:
    DebugServer(platform::NetSocket listener, const DebugLoginWords& words) : listener_(std::move(listener)), words_(words) {}
    // False when the connection is to be closed.
    bool Receive(DebugClient* client);
    bool TakeLogin(DebugClient* client);
    bool TakePackets(DebugClient* client);
    // Makes room for a new connection in a full table: the oldest that has not logged in goes.
    void Evict();
    void Close(size_t index);

    platform::NetSocket listener_;
    DebugLoginWords words_;
    DebugServerLimits limits_;
    std::vector<std::unique_ptr<DebugClient>> clients_;
};


// Queues the reply that the client's buffer holds and sends what the connection takes now; false
// when the connection failed or the debugger has left more waiting than the bound allows.
bool DebugClient_SendReply(DebugClient* client);
