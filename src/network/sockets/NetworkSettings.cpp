/*
 * Holds the process-wide network settings and reads the bind and broadcast addresses from the
 * environment afresh on each call.
 */
#include "network/sockets/NetworkSettings.h"

#include "platform/net/Socket.h"
#include "runtime/diagnostics/Console.h"

#include <cstdlib>

int32_t g_network_connect_timeout = 50000;
bool g_network_async_connect = false;
bool g_winsock_started = false;

void Winsock_Init() { g_winsock_started = true; }

bool Network_ServerBindAddress(uint32_t* ip) {
    const char* text = std::getenv("RUNNER_SERVER_BIND");
    if (!text || !*text) {
        *ip = 0;
        return true;
    }
    // A bad bind address fails the call instead of falling back to every address, which would
    // expose the server more widely than asked.
    if (platform::Net_ParseDotted(text, ip)) return true;
    g_DebugConsole->Output("Error: RUNNER_SERVER_BIND (%s) is no IPv4 address\n", text);
    return false;
}

uint32_t Network_BroadcastAddress() {
    uint32_t ip = 0xFFFFFFFFu;
    const char* text = std::getenv("RUNNER_BROADCAST_ADDRESS");
    // Set again because a failed parse may have written to ip.
    if (text && *text && !platform::Net_ParseDotted(text, &ip)) ip = 0xFFFFFFFFu;
    return ip;
}
