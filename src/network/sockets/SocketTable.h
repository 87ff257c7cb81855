#pragma once

#include <cstdint>

class tvSocket;
class tvServer;

// The one table of ids that scripts address sockets and servers by: sockets the scripts create,
// servers, and the clients servers accept each take an entry. The table owns what its entries
// point to. Every use runs under the socket lock.
struct SocketTableEntry {
    bool inUse = false;
    bool serverOwned = false;  // accepted by a server, which reads it
    tvSocket* socket = nullptr;
    tvServer* server = nullptr;
};

inline constexpr int32_t kSocketTableSize = 1024;

// The entry of an id, null outside the table.
SocketTableEntry* Socket_Entry(int32_t id);
// The lowest free id, now in use with no record; -1 when all are taken.
int32_t Socket_AllocateSlot();
// Frees an entry: a server with the clients it holds (without events), or a socket, which leaves
// any server that holds it. An id outside the table is logged.
void FreeSocket(int32_t id);
// Frees the entry that holds the record: its id, or -1 when none does.
int32_t FreeSocket(tvSocket* record);
