#pragma once

#include "network/server/ServerLink.h"
#include "network/server/TvServer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The listening end of the debugger link: the network's server record in link mode, which accepts
// connections and cuts their bytes into packets; this side greets them, checks their login and
// hands whole packets to the link. One debugger at a time: a new login drops the one before.
// Nothing here waits for a peer: what a connection does not take at once waits in its queue. Every
// call runs under the socket table lock.

// The two words a debugger logs in with and the two the runner confirms with.
struct DebugLoginWords {
    uint32_t login[2];
    uint32_t confirmation[2];
};

// One accepted connection: its record in the server, the reply being built, and the bytes queued
// for the peer that it has not taken yet (those of `outgoing` from `outgoingSent` on).
struct DebugClient {
    tvSocket* socket = nullptr;
    bool loggedIn = false;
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

class DebugServer final : public tvServerLink {
public:
    // Null when the address is no IPv4 address or the port cannot be bound.
    static std::unique_ptr<DebugServer> Listen(const char* address, uint16_t port, const DebugLoginWords& words);
    ~DebugServer() override;

    // Accepts, logs in, hands whole packets on, sends what waits and closes what the peer, a
    // refusal or a limit ended.
    void Process();
    bool LocalAddress(std::string* address, uint16_t* port) const;
    // Tests shorten the limits.
    void SetLimits(const DebugServerLimits& limits) { limits_ = limits; }

    uint32_t BindAddress() const override { return address_; }
    bool Accepted(tvSocket* client) override;
    bool LogIn(tvSocket* client, const uint8_t* bytes, size_t length) override;
    bool Packet(tvSocket* client, const uint8_t* bytes, size_t length) override;
    bool Service(tvSocket* client, int64_t now) override;
    void Closed(tvSocket* client) override;

private:
    DebugServer(uint32_t address, const DebugLoginWords& words) : address_(address), words_(words) {}
    DebugClient* Find(tvSocket* client);

    uint32_t address_;
    DebugLoginWords words_;
    DebugServerLimits limits_;
    std::unordered_map<tvSocket*, std::unique_ptr<DebugClient>> clients_;
    // The logged-in debugger, if any.
    tvSocket* debugger_ = nullptr;
    std::unique_ptr<tvServer> server_;
};

// Queues the reply that the client's buffer holds and sends what the connection takes now; false
// when the connection failed or the debugger has left more waiting than the bound allows.
bool DebugClient_SendReply(DebugClient* client);
