#include "core/objects/AsyncEvents.h"

#include "core/objects/EventDispatch.h"
#include "core/rooms/RoomTransitions.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "data/structures/DsMutex.h"
#include "layers/sequences/SequenceManager.h"
#include "network/AsyncRequest.h"
#include "network/http/HttpWorkers.h"
#include "runtime/instances/Instance.h"

#include <utility>

namespace {

constexpr int32_t kOtherEvent = 7;
constexpr int32_t kHttpSubtype = 62;
// Process callbacks answer subtypes from here up; lower values make no event.
constexpr int32_t kFirstAsyncSubtype = 60;

bool Dispatched(int32_t subtype) {
    return (subtype >= 60 && subtype <= 64) || (subtype >= 66 && subtype <= 75) || subtype == 80;
}

// The progress of a record that is still receiving, as an HTTP event.
void FireProgress(const HTTP_REQ_CONTEXT* record) {
    const int32_t map = DS_CreateMapFromPairs(5, "id", double(record->id), nullptr, "status", 1.0, nullptr, "url", 0.0,
                                              record->url, "contentLength", double(record->contentLength), nullptr,
                                              "sizeDownloaded", double(record->bytesReceived), nullptr);
    const uint64_t made = Async_ResultsMapSerial(map);
    Async_LoadMap = map;
    Async_FireEvent(kHttpSubtype);
    Async_DestroyResultsMap(map, made);
    Async_LoadMap = -1;
}

// Delivers a finished record that is already unlinked, then deletes it.
void Deliver(HTTP_REQ_CONTEXT* record) {
    Async_LoadMap = -1;
    if (record->process) {
        const int32_t subtype = record->process(record, record->userData, &Async_LoadMap);
        const uint64_t results = Async_ResultsMapSerial(Async_LoadMap);
        if (subtype >= kFirstAsyncSubtype) Async_FireEvent(subtype);
        if (Async_LoadMap >= 0) Async_DestroyResultsMap(Async_LoadMap, results);
    }
    Async_LoadMap = -1;
    // Cleared once called: a record that releases its caller's data when deleted undelivered must
    // not release it twice.
    if (AsyncCleanupCallback cleanup = std::exchange(record->cleanup, nullptr)) cleanup(record);
    delete record;
}

}  // namespace

bool Async_FireEvent(int32_t subtype) {
    if (!Dispatched(subtype)) return false;
    // The room's sequences first: of these subtypes only the async system event reaches them.
    g_SequenceManager.PerformEvent(Run_Room, kOtherEvent, subtype);
    Event_ForEachPassInstance(kOtherEvent, subtype, Instance_CreateCounter++, [](CInstance* instance, void* context) {
        Event_PerformObject(instance, instance, instance->objectIndex, kOtherEvent, *static_cast<int32_t*>(context));
    }, &subtype);
    return true;
}

void Async_ProcessRequests() {
    HTTP_ReapWorkers();
    MutexLock lock(Async_HttpMutex());
    DsMutexLock dsLock;
    HTTP_REQ_CONTEXT* previous = nullptr;
    HTTP_REQ_CONTEXT* record = AsyncRequestQueue;
    while (record) {
        if (!record->active) {
            previous = record;
            record = record->next;
            continue;
        }
        if (record->perFrame) record->perFrame(record);
        if (record->state == ASYNC_STATE_RECEIVING && record->process) {
            FireProgress(record);
        } else if (record->state == ASYNC_STATE_FINISHED) {
            Async_Unlink(previous, record);
            Deliver(record);
            // Handlers may have changed the list: the walk starts again from its head.
            previous = nullptr;
            record = AsyncRequestQueue;
            continue;
        }
        previous = record;
        record = record->next;
    }
}
