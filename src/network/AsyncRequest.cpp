#include "network/AsyncRequest.h"

#include "data/buffers/BufferManager.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "data/structures/DsMutex.h"
#include "network/http/HttpWorkers.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

HTTP_REQ_CONTEXT* AsyncRequestQueue = nullptr;
int32_t Async_RequestIdCounter = 0;
int32_t Async_LoadMap = -1;

namespace {

// The list's last record, so that a pass posting many events appends each in constant time.
HTTP_REQ_CONTEXT* s_queueTail = nullptr;

// A posted event carries its payload inside the record: nothing to leak when a record is removed
// undelivered.
class AsyncPostedEvent : public HTTP_REQ_CONTEXT {
public:
    AsyncPostedEvent(int32_t mapId, int32_t subtype, int32_t bufferId);

    AsyncMapEvent event;
};

int32_t ProcessPostedEvent(HTTP_REQ_CONTEXT*, void* userData, int32_t* mapId) {
    const auto* event = static_cast<const AsyncMapEvent*>(userData);
    *mapId = event->mapId;
    return event->subtype;
}

// The pass has destroyed the delivered map already; destroying it again by its id could destroy a
// newer map that took its slot. Only the handed-over buffer is left to free.
void CleanUpPostedEvent(HTTP_REQ_CONTEXT* record) {
    const auto* event = static_cast<const AsyncMapEvent*>(record->userData);
    if (event->bufferId >= 0) Buffer_Free(event->bufferId);
}

AsyncPostedEvent::AsyncPostedEvent(int32_t mapId, int32_t subtype, int32_t bufferId)
    : HTTP_REQ_CONTEXT(nullptr, 0, ProcessPostedEvent, CleanUpPostedEvent, &event, true),
      event{mapId, subtype, bufferId} {}

HTTP_REQ_CONTEXT* Post(int32_t mapId, int32_t bufferId, int32_t subtype) {
    MutexLock lock(Async_HttpMutex());
    HTTP_REQ_CONTEXT* record = new AsyncPostedEvent(mapId, subtype, bufferId);
    record->state = ASYNC_STATE_FINISHED;
    return record;
}

}  // namespace

Mutex* Async_HttpMutex() {
    // A function-local static: whichever thread comes first makes it, once.
    static Mutex* mutex = [] {
        auto* made = new Mutex;
        Mutex_Create(made, "HttpMutex");
        return made;
    }();
    return mutex;
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* urlText, int32_t size, AsyncProcessCallback processStep,
                                   AsyncCleanupCallback cleanupStep, void* data, bool appendAtTail) {
    MutexLock lock(Async_HttpMutex());
    DsMutexLock dsLock;
    if (size > 0) {
        buffer = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size), __FILE__, __LINE__, false));
        std::memset(buffer, 0xff, size_t(size));
    }
    bufferSize = size;
    if (appendAtTail && AsyncRequestQueue) {
        s_queueTail->next = this;
        s_queueTail = this;
    } else {
        next = AsyncRequestQueue;
        AsyncRequestQueue = this;
        if (!next) s_queueTail = this;
    }
    process = processStep;
    cleanup = cleanupStep;
    userData = data;
    if (urlText) url = MemoryManager_StrDup(urlText, __FILE__, __LINE__);
    id = Async_RequestIdCounter++;
    headerMap = DS_CreateMapFromPairs(0);
    headersSerial_ = Async_ResultsMapSerial(headerMap);
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MutexLock lock(Async_HttpMutex());
    MemoryManager_Free(buffer);
    MemoryManager_Free(url);
    if (headerMap != -1) {
        DsMutexLock dsLock;
        Async_DestroyResultsMap(headerMap, headersSerial_);
    }
}

HTTP_REQ_CONTEXT* Async_PostMapEvent(int32_t mapId, int32_t subtype) { return Post(mapId, -1, subtype); }

HTTP_REQ_CONTEXT* Async_PostMapEventWithBuffer(int32_t mapId, int32_t bufferId, int32_t subtype) {
    return Post(mapId, bufferId, subtype);
}

void Async_Unlink(HTTP_REQ_CONTEXT* previous, HTTP_REQ_CONTEXT* record) {
    (previous ? previous->next : AsyncRequestQueue) = record->next;
    if (s_queueTail == record) s_queueTail = previous;
    record->next = nullptr;
}

void HTTP_RemoveRequest(HTTP_REQ_CONTEXT* record) {
    MutexLock lock(Async_HttpMutex());
    HTTP_REQ_CONTEXT* previous = nullptr;
    for (HTTP_REQ_CONTEXT* at = AsyncRequestQueue; at; previous = at, at = at->next) {
        if (at != record) continue;
        Async_Unlink(previous, record);
        delete record;
        return;
    }
}

void Async_DiscardRequests() {
    // No worker may write into a record once it is deleted.
    HTTP_StopWorkers();
    MutexLock lock(Async_HttpMutex());
    while (HTTP_REQ_CONTEXT* record = AsyncRequestQueue) {
        AsyncRequestQueue = record->next;
        delete record;
    }
    s_queueTail = nullptr;
}

uint64_t Async_ResultsMapSerial(int32_t mapId) {
    DsMutexLock lock;
    const CDS_Map* map = DS_MapTable.Get(mapId);
    return map ? map->serial : 0;
}

void Async_DestroyResultsMap(int32_t mapId, uint64_t deliveredSerial) {
    DsMutexLock lock;
    if (deliveredSerial != 0 && Async_ResultsMapSerial(mapId) == deliveredSerial) DS_MapTable.Destroy(mapId);
}
