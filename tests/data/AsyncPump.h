#pragma once

#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "data/structures/DsMutex.h"
#include "network/AsyncRequest.h"
#include "runtime/threads/JobManager.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

// A Save-Load event as a script's async_load map shows it.
struct SaveLoadEvent {
    int32_t id;
    int32_t status;
    bool operator==(const SaveLoadEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SaveLoadEvent& event) {
    return out << "{id " << event.id << ", status " << event.status << "}";
}

// Runs background buffer and zip work to its end on the test's thread: the async pass as the frame
// loop runs it, keeping each event's map instead of dispatching it, and the queued jobs of a job
// manager whose workers never start, so that every step happens once and at a known moment.
class AsyncPump {
public:
    AsyncPump() {
        manager_.Init(3);
        previous_ = g_pJobManager;
        g_pJobManager = &manager_;
    }
    ~AsyncPump() {
        Async_DiscardRequests();
        g_pJobManager = previous_;
    }
    AsyncPump(const AsyncPump&) = delete;
    AsyncPump& operator=(const AsyncPump&) = delete;

    // Passes and jobs, turn about, until neither has anything left to do; the events in order.
    std::vector<SaveLoadEvent> Run() {
        std::vector<SaveLoadEvent> events;
        for (;;) {
            const size_t before = events.size();
            Pass(&events);
            bool ran = false;
            while (manager_.RunNextJob(manager_.workerQueues[0])) ran = true;
            if (!ran && events.size() == before) return events;
        }
    }

private:
    static double MapReal(const CDS_Map* map, const char* key) {
        RValue name;
        Value_InitString(&name, key);
        const DS_MapEntry* entry = map->Find(&name);
        Value_Free(&name);
        return entry ? entry->value.real : -999;
    }

    static void Deliver(HTTP_REQ_CONTEXT* record, std::vector<SaveLoadEvent>* events) {
        int32_t mapId = -1;
        const int32_t subtype = record->process ? record->process(record, record->userData, &mapId) : -1;
        if (mapId >= 0) {
            DsMutexLock lock;
            const CDS_Map* map = DS_MapTable.Get(mapId);
            EXPECT_EQ(subtype, 72) << "only Save-Load events are expected";
            if (map) events->push_back({int32_t(MapReal(map, "id")), int32_t(MapReal(map, "status"))});
            DS_DestroyMapByIndex(mapId);
        }
        if (record->cleanup) record->cleanup(record);
        delete record;
    }

    static void Pass(std::vector<SaveLoadEvent>* events) {
        MutexLock lock(Async_HttpMutex());
        for (HTTP_REQ_CONTEXT** link = &AsyncRequestQueue; *link;) {
            HTTP_REQ_CONTEXT* record = *link;
            if (record->perFrame) record->perFrame(record);
            if (record->state != ASYNC_STATE_FINISHED) {
                link = &record->next;
                continue;
            }
            *link = record->next;
            Deliver(record, events);
            // Callbacks may have added records: the walk starts again.
            link = &AsyncRequestQueue;
        }
    }

    JobManager manager_;
    JobManager* previous_ = nullptr;
};
