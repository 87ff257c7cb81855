#pragma once

#include <cstdint>

class tvSocket;

// The script-facing network layer over the socket table.

// Empties the table and registers the network builtins. Called once at start-up.
void Network_Init();
// Once a frame, right after the begin-step events: advances connects and handshakes, reads every
// socket that is not a server's client, runs every server, then the reliable-datagram timers.
void Network_Update();
// Frees every entry of the table, with its sockets and servers.
void Network_Shutdown();

// The body of network_create_server (raw false) and network_create_server_raw: the id, or -1.
int32_t Network_CreateServer(int32_t kind, int32_t port, int32_t maxClients, bool raw);
// One datagram of size bytes to address:port from the entry's socket (or a server's listening
// socket), with the engine header when framed; a framed send on a socket with reliable datagrams on
// goes the reliable way. -1 for a bad id; otherwise the bytes sent or a negative send failure.
int64_t Network_SendUDP(int32_t id, const char* address, int32_t port, const uint8_t* data, int32_t size, bool framed);

// The socket of an in-use entry, or a server's listening socket; null for other ids.
tvSocket* Network_SocketOrListener(int32_t id);

// WebSocket sockets are always available here.
bool Network_IsWebSocketSupported();
// 2 when an interface other than loopback is up, else 0.
int32_t Network_GetConnectedState();
