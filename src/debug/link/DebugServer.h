#pragma once

#include "platform/net/Socket.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mutex;

// The listening end of the debugger link: accepts connections, greets them, checks their login,
// gathers their bytes into whole packets and hands those to the link. One debugger at a time: a
// new login drops the one before. Every call runs under the socket table lock.

// The two words a debugger logs in with and the two the runner confirms with.
struct DebugLoginWords {
    uint32_t login[2];
    uint32_t confirmation[2];
};

// One accepted connection: its socket, the bytes received and not yet handled, and the reply
// being built.
struct DebugClient {
    platform::NetSocket socket;
    bool loggedIn = false;
    std::vector<uint8_t> received;
    std::vector<uint8_t> reply;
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

    // Accepts, logs in, hands whole packets on and closes what the peer or a refusal ended.
    void Process();
    bool LocalAddress(std::string* address, uint16_t* port) const;

private:
    DebugServer(platform::NetSocket listener, const DebugLoginWords& words) : listener_(std::move(listener)), words_(words) {}
    // False when the connection is to be closed.
    bool Receive(DebugClient* client);
    bool TakeLogin(DebugClient* client);
    bool TakePackets(DebugClient* client);
    void Close(size_t index);

    platform::NetSocket listener_;
    DebugLoginWords words_;
    std::vector<std::unique_ptr<DebugClient>> clients_;
};

// The socket table lock ("SocketMutex"), made on first use.
Mutex* SocketMutex();

// Sends the reply that the client's buffer holds; false when the connection failed.
bool DebugClient_SendReply(DebugClient* client);
