#pragma once

#include "platform/net/Socket.h"

#include <cstdint>
#include <memory>
#include <string>

// The live-wallpaper link: a TCP connection out to the companion program on this machine. Packets
// both ways are a u32 length (little-endian) and that many bytes of JSON text. The manager pings
// every interval, reconnecting then when it has no connection, and reads the companion's packets
// once per frame. Main thread only.
class NetworkManager {
public:
    // The largest packet either side handles: what one read takes at most.
    static constexpr int32_t kBufferSize = 65536;
    static constexpr int64_t kPingInterval = 10000000;  // microseconds
    static constexpr uint16_t kDefaultPort = 38183;

    NetworkManager();

    // Pings when the interval has passed, then reads and handles the packets that came in.
    void Process();
    // Starts a connection unless there is one.
    void Connect();
    // Sends one packet; the socket's write result, -1 without a socket or for a text over the
    // buffer size.
    int64_t Send(const char* text, int32_t length);
    void HandleMessage(const char* text);
    bool Connected() const { return socket_.Valid(); }

private:
    void Disconnect() {
        socket_.Close();
        start_ = held_ = 0;
    }
    void HandleReceived();

    platform::NetSocket socket_;
    // The bytes read, those from start_ to held_ not yet handled: whole packets are handled as
    // they complete, a packet split across reads waits here for its rest. Room for the largest
    // packet and its length.
    std::unique_ptr<uint8_t[]> received_;
    int32_t start_ = 0;
    int32_t held_ = 0;
    // One message and its terminating zero.
    std::unique_ptr<char[]> message_;
    int64_t lastPing_;
    std::string host_ = "127.0.0.1";
    uint16_t port_;
};

// Creates the manager and connects (main set-up, wallpaper mode only).
void NetworkManager_Start();
// The manager, null outside wallpaper mode.
NetworkManager* NetworkManager_Get();
// Ends the link and forgets the settings state (runner shutdown, so that a chained game starts
// clean).
void NetworkManager_Shutdown();
// Tests point the link at a port of their own; 0 restores the companion's.
void NetworkManager_SetPortForTests(uint16_t port);
