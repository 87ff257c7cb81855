/*
 * Checks how queued asynchronous requests and posted events reach an object's handlers through
 * Async_ProcessRequests. A test posts a data-structure map or creates a request record, runs a
 * pass, and looks at what the handlers noted in seen, including the map id that async_load gave
 * them. The pass destroys an event's map after delivery, so TearDown runs one more pass and then
 * requires an empty queue and the starting number of maps. Tests that leave a request unfinished
 * must therefore remove it themselves. The last tests change or post records from other threads.
 */
#include "core/GameWorld.h"

#include "core/objects/AsyncEvents.h"
#include "core/services/ExtensionInterface.h"
#include "core/instances/InstanceCommands.h"
#include "core/objects/EventPasses.h"
#include "core/variables/BuiltinGlobals.h"
#include "data/buffers/BufferManager.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "network/AsyncRequest.h"
#include "network/extensions/RunnerInterfaceHost.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using world::GameWorld;
using world::ObjectOf;
using world::RoomOf;

// Handler codes of the listening object.
enum Code : int { OTHER_69, OTHER_62, OTHER_65, OTHER_76, STEP, OTHER_80 };

// What one delivered event showed its handler.
struct Seen {
    // Holds the handler code from Code, not the event's number: subtype 69 is recorded as
    // OTHER_69.
    int32_t subtype;
    // The value async_load had inside the handler, -1 when no map was being delivered.
    int32_t map;
};

bool MapExists(int32_t map) { return DS_MapTable.Get(map) != nullptr; }

int32_t MapCount() {
    int32_t highest, slots;
    // The return value is the number of maps in use; the two output values are required by the
    // call but not needed here.
    return DS_GetMapUsage(&highest, &slots);
}

// The caller has to dispose of the map, usually by posting it and letting the pass destroy it.
int32_t NewMap() { return DS_CreateMapFromPairs(1, "key", 1.0, nullptr); }

// A request record of the kind that is pushed at the head (an HTTP request): its results map is
// made when it is processed, and remembered here.
std::vector<int32_t>* s_processedMaps = nullptr;
// A plain function pointer cannot capture the test, so the map id is passed out through the static
// pointer. The returned 62 selects the event the pass fires with this map.
int32_t ProcessRequest(HTTP_REQ_CONTEXT*, void*, int32_t* map) {
    *map = NewMap();
    s_processedMaps->push_back(*map);
    return 62;
}

class AsyncEventsTest : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        Runner_SetBuiltinVariableLists();
        Variable_BuiltIn_Init();
        s_processedMaps = &processedMaps;
        ASSERT_TRUE(Load({ObjectOf("listener", {{7, 69, OTHER_69}, {7, 62, OTHER_62}, {7, 65, OTHER_65},
                                                {7, 76, OTHER_76}, {3, 0, STEP}, {7, 80, OTHER_80}})},
                         {RoomOf({0})}));
        Start();
        // The default action notes the code and the current map. Tests that replace it must push
        // to seen themselves if they want the call counted.
        for (int code : {OTHER_69, OTHER_62, OTHER_65, OTHER_76, STEP, OTHER_80})
            actions[code] = [this, code](TVObjectBase*) { seen.push_back({code, AsyncLoad()}); };
        // Counted after the game has started, so maps made during start-up do not look like leaks
        // in TearDown.
        mapsBefore = MapCount();
    }
    void TearDown() override {
        // Delivers whatever a test left posted. A record that is neither finished nor removed
        // stays listed and fails the next check.
        Async_ProcessRequests();
        EXPECT_EQ(AsyncRequestQueue, nullptr);
        EXPECT_EQ(MapCount(), mapsBefore) << "every results and header map is gone";
        s_processedMaps = nullptr;
        Variable_BuiltIn_Free();
        GameWorld::TearDown();
    }

    // async_load as a script reads it.
    static int32_t AsyncLoad() {
        RValue value;
        Value_InitUnset(&value);
        // Read without an instance, since async_load is not tied to one.
        EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("async_load"), ARRAY_NO_INDEX, &value));
        const int32_t map = int32_t(Value_ToReal(&value));
        Value_Free(&value);
        return map;
    }

    std::vector<Seen> seen;
    std::vector<int32_t> processedMaps;
    int32_t mapsBefore = 0;
};

// Equality and PrintTo let gtest compare whole vectors of Seen and print a readable difference.
bool operator==(const Seen& a, const Seen& b) { return a.subtype == b.subtype && a.map == b.map; }
void PrintTo(const Seen& s, std::ostream* out) { *out << "{" << s.subtype << ", map " << s.map << "}"; }

TEST_F(AsyncEventsTest, PostedEventsArriveInPostingOrderBehindRecordsPushedAtTheHead) {
    // Requests go to the front and posts to the back: after the four calls the list is b, a,
    // first, second, and the pass delivers in that order.
    const int32_t first = NewMap();
    Async_PostMapEvent(first, 69);
    (new HTTP_REQ_CONTEXT("http://a", 0, ProcessRequest, nullptr, nullptr, false))->state = ASYNC_STATE_FINISHED;
    const int32_t second = NewMap();
    Async_PostMapEvent(second, 69);
    (new HTTP_REQ_CONTEXT("http://b", 16, ProcessRequest, nullptr, nullptr, false))->state = ASYNC_STATE_FINISHED;

    Async_ProcessRequests();
    ASSERT_EQ(processedMaps.size(), 2u);
    const std::vector<Seen> expected = {{OTHER_62, processedMaps[0]}, {OTHER_62, processedMaps[1]},
                                        {OTHER_69, first}, {OTHER_69, second}};
    EXPECT_EQ(seen, expected) << "the newer head record first, then the posted events in order";
    for (int32_t map : {first, second, processedMaps[0], processedMaps[1]}) EXPECT_FALSE(MapExists(map)) << map;
    // The current map is reset once the pass is over, so later reads of async_load give -1.
    EXPECT_EQ(Async_LoadMap, -1);
}

TEST_F(AsyncEventsTest, AnEventPostedByAHandlerArrivesInTheSamePass) {
    const int32_t first = NewMap();
    int32_t second = -1;
    actions[OTHER_69] = [&](TVObjectBase*) {
        seen.push_back({OTHER_69, AsyncLoad()});
        // The check on second stops the handler from posting again when its own event arrives,
        // which would keep the pass going without end.
        if (second < 0) Async_PostMapEvent(second = NewMap(), 69);
    };
    Async_PostMapEvent(first, 69);
    Async_ProcessRequests();
    EXPECT_EQ(seen, (std::vector<Seen>{{OTHER_69, first}, {OTHER_69, second}}));
}

TEST_F(AsyncEventsTest, AsyncLoadNamesTheMapOnlyWhileItsEventRuns) {
    int32_t kept = -1;
    // This action does not push to seen, so the list checked below holds just the two step events,
    // from before and after the delivery.
    actions[OTHER_69] = [&](TVObjectBase*) { kept = AsyncLoad(); };
    const int32_t map = NewMap();
    Async_PostMapEvent(map, 69);
    Run_StepEvents(STEP_NORMAL);
    Async_ProcessRequests();
    Run_StepEvents(STEP_NORMAL);
    EXPECT_EQ(kept, map);
    EXPECT_FALSE(MapExists(kept)) << "a kept id names nothing after its event";
    EXPECT_EQ(seen, (std::vector<Seen>{{STEP, -1}, {STEP, -1}}));
}

TEST_F(AsyncEventsTest, SubtypesThatAreNotEventsStillDestroyTheirMap) {
    // The listener has handlers for 65 and 76, so the empty result shows that these subtypes are
    // refused and not merely unhandled.
    for (int32_t subtype : {65, 76, 59, 81}) {
        const int32_t map = NewMap();
        Async_PostMapEvent(map, subtype);
        Async_ProcessRequests();
        EXPECT_FALSE(MapExists(map)) << subtype;
    }
    EXPECT_TRUE(seen.empty());
}

TEST_F(AsyncEventsTest, APerFrameCallbackRunsOnEveryWalkOfThePass) {
    // Static because the callback below is a plain function pointer and its lambda cannot capture;
    // it is reset so that a repeated run starts from 0.
    static int walks;
    walks = 0;
    HTTP_REQ_CONTEXT* waiting = new HTTP_REQ_CONTEXT(nullptr, 0, ProcessRequest, nullptr, nullptr, false);
    waiting->perFrame = [](HTTP_REQ_CONTEXT*) { ++walks; };
    Async_ProcessRequests();
    EXPECT_EQ(walks, 1);
    // One walk meets the posted event and delivers it, then a second finds nothing left to
    // deliver, so the count goes from 1 to 3.
    Async_PostMapEvent(NewMap(), 69);
    Async_ProcessRequests();
    EXPECT_EQ(walks, 3) << "the walk starts again after a delivery";
    HTTP_RemoveRequest(waiting);
    HTTP_RemoveRequest(waiting);  // no longer listed: left alone
}

TEST_F(AsyncEventsTest, EventsPostedAfterTheLastRecordWasRemovedStillArriveInOrder) {
    HTTP_REQ_CONTEXT* waiting = new HTTP_REQ_CONTEXT(nullptr, 0, ProcessRequest, nullptr, nullptr, false);
    // Removes one record while another stays listed. Later posts must be linked behind the one
    // that remains, not behind the freed one.
    HTTP_RemoveRequest(new HTTP_REQ_CONTEXT(nullptr, 0, ProcessRequest, nullptr, nullptr, true));
    const int32_t first = NewMap(), second = NewMap();
    Async_PostMapEvent(first, 69);
    Async_PostMapEvent(second, 69);
    Async_ProcessRequests();
    EXPECT_EQ(seen, (std::vector<Seen>{{OTHER_69, first}, {OTHER_69, second}}));
    HTTP_RemoveRequest(waiting);
}

TEST_F(AsyncEventsTest, AReceivingRequestReportsItsProgressAndStaysListed) {
    HTTP_REQ_CONTEXT* request = new HTTP_REQ_CONTEXT("http://x", 0, ProcessRequest, nullptr, nullptr, false);
    request->state = ASYNC_STATE_RECEIVING;
    // The progress event gets a map of its own with five entries. It is destroyed after the event
    // although the request stays listed, so each report needs a new map.
    request->bytesReceived = 10;
    int32_t progress = -1;
    actions[OTHER_62] = [&](TVObjectBase*) {
        progress = AsyncLoad();
        CDS_Map* map = DS_MapTable.Get(progress);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->Size(), 5);
    };
    Async_ProcessRequests();
    EXPECT_GE(progress, 0);
    EXPECT_FALSE(MapExists(progress));
    EXPECT_EQ(AsyncRequestQueue, request);
    HTTP_RemoveRequest(request);
}

TEST_F(AsyncEventsTest, APostedBufferBelongsToTheEvent) {
    // Emptying the table first makes the next buffer take index 0, the value a careless test for
    // "no buffer" would mistake.
    Buffer_FreeAll();
    const int32_t zero = Buffer_Create(8, 1, 1);
    ASSERT_EQ(zero, 0);
    Async_PostMapEventWithBuffer(NewMap(), zero, 69);
    Async_ProcessRequests();
    EXPECT_EQ(Buffer_Get(0), nullptr) << "buffer 0 is a real buffer";
    const int32_t kept = Buffer_Create(8, 1, 1);
    Async_PostMapEventWithBuffer(NewMap(), -1, 69);
    Async_ProcessRequests();
    EXPECT_NE(Buffer_Get(kept), nullptr) << "-1 hands no buffer over";
    Buffer_FreeAll();
}

TEST_F(AsyncEventsTest, AMapThatAHandlerReplacedInItsSlotIsNotDestroyed) {
    int32_t replacement = -1;
    actions[OTHER_69] = [&](TVObjectBase*) {
        // The handler frees the event's map and a new one takes the same id. The pass must
        // recognise the map itself and not just its number, or it would destroy the replacement.
        DS_DestroyMapByIndex(AsyncLoad());
        replacement = NewMap();
    };
    const int32_t map = NewMap();
    Async_PostMapEvent(map, 69);
    Async_ProcessRequests();
    ASSERT_EQ(replacement, map) << "the freed slot is taken again";
    EXPECT_TRUE(MapExists(replacement));
    // The replacement belongs to the test, and leaving it would break the map count in TearDown.
    DS_DestroyMapByIndex(replacement);
}

TEST_F(AsyncEventsTest, HandlersRunWhileARoomChangeIsPending) {
    Async_PostMapEvent(NewMap(), 69);
    // A pending change to room 0 must not hold back delivery. It is cleared afterwards so that it
    // does not carry over into TearDown.
    NewRoom = 0;
    Async_ProcessRequests();
    NewRoom = NEW_ROOM_NONE;
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AsyncEventsTest, OnlyTheAsyncSubtypesAreDispatched) {
    // Called directly and not through the queue, so the return value tells whether the subtype is
    // dispatched. No map is involved, which is why 80 is seen with -1.
    for (int32_t subtype : {77, 78, 79, 81}) EXPECT_FALSE(Async_FireEvent(subtype)) << subtype;
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Async_FireEvent(80));
    EXPECT_EQ(seen, (std::vector<Seen>{{OTHER_80, -1}}));
}

TEST_F(AsyncEventsTest, AHandlerThatChangesTheRoomLetsTheOtherInstancesRun) {
    // Adds a second listener, so one event should run two handlers, both with the same map, even
    // though the first requests a room change.
    ASSERT_NE(Command_InstanceCreateDepth(0, 0, 0, 0, nullptr, nullptr), nullptr);
    actions[OTHER_69] = [&](TVObjectBase*) {
        seen.push_back({OTHER_69, AsyncLoad()});
        if (seen.size() == 1) NewRoom = 0;  // as room_goto leaves it
    };
    const int32_t map = NewMap();
    Async_PostMapEvent(map, 69);
    Async_ProcessRequests();
    NewRoom = NEW_ROOM_NONE;
    EXPECT_EQ(seen, (std::vector<Seen>{{OTHER_69, map}, {OTHER_69, map}}));
}

// A download made by another thread: each pass while it receives is one progress event whose map
// says status 1, until the pass that delivers it.
TEST_F(AsyncEventsTest, ADownloadReportsProgressEveryPassUntilItFinishes) {
    HTTP_REQ_CONTEXT* request = nullptr;
    {
        // The list lock is held while the record is created, since the constructor links it into
        // the shared list. The block ends before the first pass so that the lock is free again.
        MutexLock lock(Async_HttpMutex());
        request = new HTTP_REQ_CONTEXT("http://x", 0, ProcessRequest, nullptr, nullptr, false);
    }
    std::vector<double> statuses;
    actions[OTHER_62] = [&](TVObjectBase*) {
        const CDS_Map* map = DS_MapTable.Get(AsyncLoad());
        ASSERT_NE(map, nullptr);
        RValue key;
        Value_InitUnset(&key);
        Value_SetString(&key, "status");
        const DS_MapEntry* entry = map->Find(&key);
        // A map without a status gives -1, so a missing key cannot pass for status 1.
        statuses.push_back(entry ? Value_ToReal(&entry->value) : -1);
        Value_Free(&key);
    };
    // The producer moves the record on between passes, under the list lock as producers do.
    auto produce = [&](int32_t state, int32_t bytes) {
        std::thread producer([&] {
            MutexLock lock(Async_HttpMutex());
            request->state = state;
            request->bytesReceived = bytes;
        });
        // Joining before the pass makes the outcome certain: the new state is in place and the
        // producer has released the lock.
        producer.join();
    };
    Async_ProcessRequests();
    EXPECT_TRUE(statuses.empty()) << "nothing before it receives";
    for (int32_t bytes : {10, 20}) {
        produce(ASYNC_STATE_RECEIVING, bytes);
        Async_ProcessRequests();
    }
    EXPECT_EQ(statuses, (std::vector<double>{1, 1}));
    produce(ASYNC_STATE_FINISHED, 30);
    Async_ProcessRequests();
    // The last map comes from ProcessRequest and has no status, so only the number of events is
    // checked here.
    EXPECT_EQ(statuses.size(), 3u) << "the delivery";
    EXPECT_EQ(AsyncRequestQueue, nullptr);
}

// A library posts from a thread of its own through the services it was handed: the event arrives
// in the next pass, with the keys the thread added.
TEST_F(AsyncEventsTest, ALibraryThreadPostsThroughItsServices) {
    TVRunnerInterface runner;
    ExtensionInterface_Fill(&runner);
    std::thread library([&] {
        // The map is filled completely before it is posted, because from then on it belongs to the
        // event and may be delivered and destroyed.
        const int32_t map = runner.CreateMapFromPairs(1, "event_type", 0.0, "leaderboard_upload");
        runner.MapAddReal(map, "score", 12.5);
        runner.MapAddString(map, "lb_name", "level_1");
        runner.PostMapEvent(map, 69);
    });
    // The thread has ended before the pass starts, so the event is certain to be queued. The
    // handler then runs on the test's thread.
    library.join();
    std::vector<std::string> texts;
    double score = 0;
    actions[OTHER_69] = [&](TVObjectBase*) {
        const CDS_Map* map = DS_MapTable.Get(AsyncLoad());
        ASSERT_NE(map, nullptr);
        for (const char* key : {"event_type", "lb_name"}) {
            RValue name;
            Value_InitString(&name, key);
            const DS_MapEntry* entry = map->Find(&name);
            texts.push_back(entry ? entry->value.str->text : "");
            // The key is the test's own value and is freed here; the entry and its text belong to
            // the map, so the text is copied out first.
            Value_Free(&name);
        }
        RValue name;
        Value_InitString(&name, "score");
        score = map->Find(&name)->value.real;
        Value_Free(&name);
    };
    Async_ProcessRequests();
    EXPECT_EQ(texts, (std::vector<std::string>{"leaderboard_upload", "level_1"}));
    EXPECT_EQ(score, 12.5);
}

}  // namespace
