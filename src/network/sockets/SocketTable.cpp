/*
 * Hands out ids for sockets and servers and tears down what they hold. An id is allocated first
 * and its record filled in by the caller; FreeSocket deletes the record and clears the entry for
 * reuse. The table is a fixed array, so entry pointers stay valid while entries come and go.
 */
#include "network/sockets/SocketTable.h"

#include "network/server/TvServer.h"
#include "network/sockets/NetworkSettings.h"
#include "network/sockets/SocketLock.h"
#include "network/sockets/TvSocket.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/Mutex.h"

#include <array>

namespace {

std::array<SocketTableEntry, kSocketTableSize>& Table() {
    static std::array<SocketTableEntry, kSocketTableSize> table;
    return table;
}

}  // namespace

SocketTableEntry* Socket_Entry(int32_t id) { return id >= 0 && id < kSocketTableSize ? &Table()[size_t(id)] : nullptr; }

int32_t Socket_AllocateSlot() {
    MutexLock lock(Socket_Mutex());
    for (int32_t id = 0; id < kSocketTableSize; ++id) {
        SocketTableEntry& entry = Table()[size_t(id)];
        if (entry.inUse) continue;
        // Resets the other fields too. With 0, 1 and 3 in use, the result is 2.
        entry = {.inUse = true};
        return id;
    }
    return -1;
}

void FreeSocket(int32_t id) {
    SocketTableEntry* entry = Socket_Entry(id);
    if (!entry) {
        g_DebugConsole->Output("FreeSocket: Specified socket %d invalid\n", id);
        return;
    }
    MutexLock lock(Socket_Mutex());
    if (!entry->inUse) return;
    // Marked free before the teardown, so a nested call for the same id returns at the check
    // above.
    entry->inUse = entry->serverOwned = false;
    if (tvServer* server = entry->server) {
        for (SocketTableEntry& other : Table()) {
            if (!other.serverOwned || !other.socket || other.socket->server != server) continue;
            // Each client leaves the server's set before it is deleted, and the server goes last,
            // so neither points to a freed object.
            server->RemoveClient(other.socket);
            delete other.socket;
            other = {};
        }
        server->Destroy();
        delete server;
    }
    if (tvSocket* socket = entry->socket) {
        // An accepted client must leave its server first, or the server would go on reading a
        // deleted record.
        if (socket->server) socket->server->RemoveClient(socket);
        socket->Close();
        socket->state = eSocketState_closed;
        delete socket;
    }
    *entry = {};
}

// The record must not be null: a newly allocated entry has a null socket and would match.
int32_t FreeSocket(tvSocket* record) {
    MutexLock lock(Socket_Mutex());
    for (int32_t id = 0; id < kSocketTableSize; ++id) {
        const SocketTableEntry& entry = Table()[size_t(id)];
        if (!entry.inUse || entry.socket != record) continue;
        FreeSocket(id);
        return id;
    }
    return -1;
}

void Network_ProcessServers() {
    MutexLock lock(Socket_Mutex());
    // Each entry is tested when its turn comes, so one freed by an earlier server's pass is
    // skipped.
    for (SocketTableEntry& entry : Table())
        if (entry.inUse && entry.server) entry.server->Process();
}
