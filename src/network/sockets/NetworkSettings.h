#pragma once

#include <cstdint>

// Process-wide network settings: the bound on a connect, on a WebSocket's opening and on each
// handshake step, and whether connects return at once and report through an event.
extern int32_t g_network_connect_timeout;  // milliseconds
extern bool g_network_async_connect;
extern bool g_winsock_started;

// Starts the socket layer; nothing here can fail, so it only records that it ran.
void Winsock_Init();

// Runs every server of the table once, in id order, so that a blocking connect can be answered by a
// server of this process.
void Network_ProcessServers();

// Where servers listen: every local IPv4 address, unless RUNNER_SERVER_BIND names one address.
// False (said on the console) when the variable holds no IPv4 address.
bool Network_ServerBindAddress(uint32_t* ip);

// Where broadcasts go (network byte order): 255.255.255.255, unless RUNNER_BROADCAST_ADDRESS names
// another IPv4 address (tests keep broadcasts on loopback with it).
uint32_t Network_BroadcastAddress();
