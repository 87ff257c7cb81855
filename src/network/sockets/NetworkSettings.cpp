#include "network/sockets/NetworkSettings.h"

int32_t g_network_connect_timeout = 50000;
bool g_network_async_connect = false;
bool g_winsock_started = false;

void Winsock_Init() { g_winsock_started = true; }

void Network_ProcessServers() {}
