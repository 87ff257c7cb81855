/*
 * Keeps the socket table running: it clears the slots, polls them on each update, frees them at
 * the end, and creates servers and sends datagrams in between. Callers hold a slot's id, behind
 * which stands a plain socket or a server. Updating, creating and sending hold the socket mutex
 * throughout, and the reliable layer is updated and reset under that same lock.
 */
#include "network/Network.h"

#include "network/NetworkBuiltins.h"
#include "network/reliable/ReliableUdp.h"
#include "network/server/TvServer.h"
#include "network/sockets/NetworkSettings.h"
#include "network/sockets/SocketLock.h"
#include "network/sockets/SocketTable.h"
#include "network/sockets/TvSocket.h"
#include "platform/SystemInfo.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/threads/Mutex.h"

namespace {

constexpr int32_t kMostServerClients = tvServer::kDefaultMaxClients;

}  // namespace

// Prefers the slot's own socket to its server's listener; null means an unknown id, a free slot or
// one holding neither.
tvSocket* Network_SocketOrListener(int32_t id) {
    const SocketTableEntry* entry = Socket_Entry(id);
    if (!entry || !entry->inUse) return nullptr;
    if (entry->socket) return entry->socket;
    return entry->server ? entry->server->Listener() : nullptr;
}

void Network_Init() {
    for (int32_t id = 0; id < kSocketTableSize; ++id)
        if (Socket_Entry(id)->inUse) FreeSocket(id);
    Network_RegisterBuiltins();
}

void Network_Update() {
    MutexLock lock(Socket_Mutex());
    for (int32_t id = 0; id < kSocketTableSize; ++id) {
        const SocketTableEntry& entry = *Socket_Entry(id);
        if (!entry.inUse) continue;
        // Runs first, so the checks below see the buffer and flags as it leaves them.
        if (entry.socket) entry.socket->UpdateConnection();
        if (entry.server) {
            entry.server->Process();
            continue;
        }
        tvSocket* socket = entry.socket;
        // A serverOwned socket gets its connection update above but is not read here, nor is one
        // still connecting or shaking hands.
        if (!socket || entry.serverOwned || socket->receiveBuffer.empty() || socket->connecting ||
            socket->openingWebSocket || socket->handshaking)
            continue;
        // Nothing to read on a socket of our own is no event: only servers report disconnects.
        if (socket->IsStream())
            socket->ReadStream(nullptr);
        else
            socket->ReadDatagrams();
    }
    Rely_Update();
}

void Network_Shutdown() {
    for (int32_t id = 0; id < kSocketTableSize; ++id) FreeSocket(id);
    MutexLock lock(Socket_Mutex());
    Rely_Reset();
}

int32_t Network_CreateServer(int32_t kind, int32_t port, int32_t maxClients, bool raw) {
    MutexLock lock(Socket_Mutex());
    if (!g_winsock_started) Winsock_Init();
    if (maxClients > kMostServerClients) {
        Error_Report("Maximum number of clients for server must be less than %d on this platform", kMostServerClients);
        return -1;
    }
    if (maxClients < 1) {
        Error_Report("Maximum number of clients for server cannot be less than 1");
        return -1;
    }
    if (kind == eSocketType_bluetooth) {
        Error_Report("Error: Bluetooth not yet implemented");
        return -1;
    }
    if (kind == eSocketType_wss) {
        Error_Report("Error: WSS not yet implemented");
        return -1;
    }
    const int32_t id = Socket_AllocateSlot();
    if (id < 0) {
        Error_Report("Cannot allocate anymore sockets");
        return -1;
    }
    auto* server = new tvServer(raw);
    // The entry receives the server only once Init succeeds; on failure the object is deleted and
    // the entry reset, so the table never points at a dead server.
    if (server->Init(kind, port, maxClients) < 0) {
        delete server;
        *Socket_Entry(id) = {};
        return -1;
    }
    Socket_Entry(id)->server = server;
    server->SetId(id);
    return id;
}

int64_t Network_SendUDP(int32_t id, const char* address, int32_t port, const uint8_t* data, int32_t size, bool framed) {
    MutexLock lock(Socket_Mutex());
    const SocketTableEntry* entry = Socket_Entry(id);
    // A negative size must stop here: cast to size_t below, -1 would become the largest value that
    // type holds.
    if (!entry || !entry->inUse || size < 0) return -1;
    // Raw data, and whatever a server's listener sends, skips the reliable layer and goes straight
    // to SendUDP.
    if (framed && entry->socket && entry->socket->reliable) return Rely_Send(id, address, port, data, size_t(size));
    tvSocket* socket = Network_SocketOrListener(id);
    if (!socket) return -1;
    return socket->SendUDP(address, port, data, size_t(size), framed);
}

bool Network_IsWebSocketSupported() { return true; }

int32_t Network_GetConnectedState() { return platform::SystemInfo_HasNetworkConnection() ? 2 : 0; }
