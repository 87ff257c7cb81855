#pragma once

#include <cstdint>

// The "Networking" async events (subtype 68) that sockets and servers post.
inline constexpr int32_t kNetworkingEvent = 68;

// Type 1 (connected) or 2 (disconnected): a server's client came or went.
void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* ip,
                              bool connected);
// Type 3: a message arrived; the buffer goes with the event. A null message type leaves out
// "message_type" (only WebSocket messages carry it).
void Network_PostDataEvent(int32_t id, int32_t buffer, int32_t size, const char* ip, int32_t port,
                           const int32_t* messageType);
// Type 4: a non-blocking connect has finished.
void Network_PostConnectResult(int32_t id, bool succeeded, const char* ip, int32_t port);
