#pragma once

#include "data/buffers/BufferManager.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "network/AsyncRequest.h"
#include "network/sockets/NetworkEvents.h"
#include "runtime/threads/Mutex.h"

// Drops the posted events with the maps and buffers they hold, as their dispatch would free them;
// answers how many were networking events with a buffer (data).
inline int DiscardNetworkEvents() {
    int data = 0;
    {
        MutexLock lock(Async_HttpMutex());
        DsMutexLock dsLock;
        for (HTTP_REQ_CONTEXT* record = AsyncRequestQueue; record; record = record->next) {
            const auto* event = static_cast<const AsyncMapEvent*>(record->userData);
            if (!event || event->subtype != kNetworkingEvent) continue;
            if (event->bufferId >= 0) ++data, Buffer_Free(event->bufferId);
            DS_MapTable.Destroy(event->mapId);
        }
    }
    Async_DiscardRequests();
    return data;
}
