#include "core/GameWorld.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/frame/FrameLoop.h"
#include "core/instances/InstanceCommands.h"
#include "core/instances/InstanceSprite.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomCommands.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/ReportCapture.h"
#include "runtime/ThrownError.h"
#include "runtime/code/Code.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/instances/EventContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using world::Contains;
using datafile::EventDef;
using datafile::ObjectDef;
using datafile::RoomDef;
using world::RoomOf;
using world::GameWorld;

using world::ObjectOf;


using DispatchTest = GameWorld;

TEST_F(DispatchTest, PassSkipsInstancesMadeDuringItAndDestroyedOnes) {
    ASSERT_TRUE(Load({ObjectOf("stepper", {{3, 0, 1}})}, {RoomOf({0, 0, 0})}));
    Start();
    actions[1] = [](TVObjectBase*) {
        static bool done = false;
        if (std::exchange(done, true)) return;
        Command_InstanceCreateDepth(0, 0, 0, 0, nullptr, nullptr);
        Instance_FindById(100003)->DestroyWithEvent();
    };
    Event_DispatchPass(EVENT_STEP, 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].self, Instance_FindById(100001));
    EXPECT_EQ(calls[1].self, Instance_FindById(100002));

    calls.clear();
    Run_Room->RemoveDestroyedInstances(false);
    Event_DispatchPass(EVENT_STEP, 0);
    EXPECT_EQ(calls.size(), 3u) << "the new instance is stepped in the next pass; the destroyed one is gone";
    EXPECT_EQ(Instance_FindById(100003), nullptr);
}

// Frames whose first step changes the room in the middle of the walks: each later pass of that
// frame and the next one steps and moves exactly the instances the lists hold then, in list order.
TEST_F(DispatchTest, FramesStepAndMoveWhatTheRoomHoldsAfterAChangeMidWalk) {
    struct Case {
        const char* name;
        std::function<void()> change;  // run by the step of 100002 in the first frame
        std::vector<int32_t> stepped[2];
        std::vector<float> x;  // of 100001 .. 100004 after both frames, each with hspeed 1; -1 gone
    };
    const auto destroy = [](int32_t id) { return [id] { Instance_FindById(id)->DestroyWithEvent(); }; };
    const std::vector<Case> cases = {
        {"nothing changes", [] {}, {{1, 2, 3, 4}, {1, 2, 3, 4}}, {2, 2, 2, 2}},
        {"a later instance is destroyed", destroy(100003), {{1, 2, 4}, {1, 2, 4}}, {2, 2, -1, 2}},
        {"an earlier instance is destroyed", destroy(100001), {{1, 2, 3, 4}, {2, 3, 4}}, {-1, 2, 2, 2}},
        {"an instance is made", [] { Command_InstanceCreateDepth(0, 0, 0, 0, nullptr, nullptr); },
         {{1, 2, 3, 4}, {1, 2, 3, 4, 101}}, {2, 2, 2, 2}},
        {"a later instance is deactivated", [] { Instance_FindById(100003)->Deactivate(); },
         {{1, 2, 4}, {1, 2, 4}}, {2, 2, 0, 2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(Load({ObjectOf("stepper", {{3, 0, 1}})}, {RoomOf({0, 0, 0, 0})}));
        Start();
        for (int32_t id = 100001; id <= 100004; ++id) Instance_FindById(id)->SetHSpeed(1);
        bool changed = false;
        actions[1] = [&](TVObjectBase* self) {
            if (static_cast<CInstance*>(self)->id == 100002 && !std::exchange(changed, true)) test.change();
        };
        std::vector<int32_t> stepped[2];
        for (int frame = 0; frame < 2; ++frame) {
            calls.clear();
            Run_Update();
            Run_Room->RemoveDestroyedInstances(false);
            for (const auto& call : calls) stepped[frame].push_back(static_cast<CInstance*>(call.self)->id - 100000);
        }
        EXPECT_EQ(stepped[0], test.stepped[0]);
        EXPECT_EQ(stepped[1], test.stepped[1]);
        std::vector<float> x;
        for (int32_t id = 100001; id <= 100004; ++id) {
            const CInstance* instance = Instance_FindById(id);
            x.push_back(instance ? instance->x : -1);
        }
        EXPECT_EQ(x, test.x);
        // Each case plays in a game of its own.
        TearDown();
        SetUp();
    }
}

TEST_F(DispatchTest, RecursionStopsAtTheDepthLimit) {
    ASSERT_TRUE(Load({ObjectOf("deep", {{7, 10, 2}})}, {RoomOf({0})}));
    Start();
    int32_t deepest = 0;
    actions[2] = [&](TVObjectBase* self) {
        deepest = std::max(deepest, Event_DispatchDepth);
        PerformEvent(self, self, 0, EVENT_OTHER, 10);
    };
    ReportCapture capture;
    CInstance* instance = Instance_FindById(100001);
    Event_Perform(instance, instance, EVENT_OTHER, 10);
    EXPECT_EQ(calls.size(), size_t(EVENT_DISPATCH_DEPTH_MAX));
    EXPECT_EQ(deepest, EVENT_DISPATCH_DEPTH_MAX);
    EXPECT_EQ(Event_DispatchDepth, 0);
    EXPECT_TRUE(Contains(capture.Lines(), "PerformEvent recursion depth failure - check for infinite loops, check "
                                          "objects for parenting"));
}

TEST_F(DispatchTest, InheritedHandlersRunInTheirAncestorsContext) {
    ASSERT_TRUE(Load({ObjectOf("parent", {{2, 0, 3}}), ObjectOf("child", {}, 0)}, {RoomOf({1})}));
    Start();
    Event_DispatchPass(EVENT_ALARM, 0);
    ASSERT_EQ(calls.size(), 1u) << "the child's instance is visited once";
    EXPECT_EQ(calls[0].eventObject, 0);
    EXPECT_EQ(calls[0].eventType, EVENT_ALARM);
    EXPECT_EQ(calls[0].other, calls[0].self);
}

// A handler that takes the inherited handlers away from the object being walked: its remaining
// instances find no handler.
TEST_F(DispatchTest, AHandlerTakenAwayDuringAPassRunsNoMore) {
    ASSERT_TRUE(Load({ObjectOf("parent", {{3, 0, 1}}), ObjectOf("child", {}, 0)}, {RoomOf({1, 1, 1})}));
    Start();
    actions[1] = [](TVObjectBase*) { Object_FindByIndex(1)->RemoveInheritedEvents(); };
    Event_DispatchPass(EVENT_STEP, 0);
    EXPECT_EQ(calls.size(), 1u);
}

// The first instance's handler moves the child under another parent: the rest of the pass runs the
// new parent's handler, in that parent's context, not the handler the pass found first.
TEST_F(DispatchTest, AHandlerReplacedDuringAPassRunsInItsPlaceForTheRest) {
    ASSERT_TRUE(Load({ObjectOf("first", {{3, 0, 1}}), ObjectOf("second", {{3, 0, 2}}), ObjectOf("child", {}, 0)},
                     {RoomOf({2, 2, 2})}));
    Start();
    actions[1] = [](TVObjectBase*) {
        CObjectClass* child = Object_FindByIndex(2);
        child->RemoveInheritedEvents();
        child->parentIndex = 1;
        child->InheritEvents();
    };
    Event_DispatchPass(EVENT_STEP, 0);
    EXPECT_EQ(Codes(), std::vector<int>({1, 2, 2}));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].eventObject, 0);
    EXPECT_EQ(calls[2].eventObject, 1);
}

// An object change waits for the next deferred point, but from the moment it is asked for the
// instance has its new object's handlers: a later instance of the pass changed by an earlier
// handler runs its new object's Step, in that object's context, and the rest run the old one's.
TEST_F(DispatchTest, AnInstanceChangedEarlierInThePassRunsItsNewObjectsHandler) {
    ASSERT_TRUE(Load({ObjectOf("first", {{3, 0, 1}}), ObjectOf("second", {{3, 0, 2}})}, {RoomOf({0, 0, 0})}));
    Start();
    bool changed = false;
    actions[1] = [&](TVObjectBase*) {
        if (!std::exchange(changed, true)) Instance_FindById(100002)->QueueObjectChange(1);
    };
    Event_DispatchPass(EVENT_STEP, 0);
    EXPECT_EQ(Codes(), std::vector<int>({1, 2, 1}));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].self, Instance_FindById(100002));
    EXPECT_EQ(calls[1].eventObject, 1);
    EXPECT_EQ(calls[2].eventObject, 0);
}

// Each handler of a pass starts with no error pending, as code run any other way does, and none
// runs while execution is off.
TEST_F(DispatchTest, PassHandlersRunAsAnyCodeRuns) {
    ASSERT_TRUE(Load({ObjectOf("stepper", {{3, 0, 1}})}, {RoomOf({0, 0})}));
    Start();
    std::vector<bool> errorPending;
    actions[1] = [&](TVObjectBase*) {
        errorPending.push_back(Error_Happened);
        Error_Happened = true;
    };
    Event_DispatchPass(EVENT_STEP, 0);
    EXPECT_EQ(errorPending, std::vector<bool>({false, false}));

    calls.clear();
    Code_ExecutionEnabled = false;
    Event_DispatchPass(EVENT_STEP, 0);
    Code_ExecutionEnabled = true;
    EXPECT_TRUE(calls.empty());
}

// An error raised in a pass's handler names the event and the object that defines the handler,
// lists the handler's frame, and leaves nothing of the dispatch behind as it unwinds.
TEST_F(DispatchTest, AnErrorInAPassHandlerNamesItsEventAndUnwindsTheDispatch) {
    ASSERT_TRUE(Load({ObjectOf("parent", {{3, 0, 1}}), ObjectOf("child", {}, 0)}, {RoomOf({1, 1})}));
    Start();
    actions[1] = [](TVObjectBase*) { Error_Report("boom"); };
    const EventContext outer = {EVENT_TYPE_ROOM_CREATION, 7, 5, 0, nullptr, false};
    Event_Context = outer;
    Error_ScriptRuntimeUp = true;
    std::string longMessage, script;
    try {
        Event_DispatchPass(EVENT_STEP, 0);
    } catch (const TVOVLException& exception) {
        longMessage = MemberText(exception.value, "longMessage");
        script = MemberText(exception.value, "script");
    }
    Error_ScriptRuntimeUp = false;
    EXPECT_EQ(calls.size(), 1u) << "the error ends the pass";
    EXPECT_EQ(longMessage, "ERROR in\naction number 1\nof  Step Event0\nfor object parent:\n\n\nboom");
    EXPECT_EQ(script, "ovl_Object_test");
    EXPECT_EQ(Event_DispatchDepth, 0);
    EXPECT_EQ(StackTrace_Head, nullptr);
    EXPECT_EQ(Event_Context.type, outer.type);
    EXPECT_EQ(Event_Context.number, outer.number);
    EXPECT_EQ(Event_Context.objectIndex, outer.objectIndex);
}

// A handler run by a pass that performs its own event again counts from the pass's level.
TEST_F(DispatchTest, EventsPerformedFromAPassHandlerStopAtTheDepthLimit) {
    ASSERT_TRUE(Load({ObjectOf("deep", {{3, 0, 1}, {7, 10, 2}})}, {RoomOf({0})}));
    Start();
    int32_t deepest = 0;
    actions[1] = [](TVObjectBase* self) { PerformEvent(self, self, 0, EVENT_OTHER, 10); };
    actions[2] = [&](TVObjectBase* self) {
        deepest = std::max(deepest, Event_DispatchDepth);
        PerformEvent(self, self, 0, EVENT_OTHER, 10);
    };
    ReportCapture capture;
    Event_DispatchPass(EVENT_STEP, 0);
    EXPECT_EQ(calls.size(), size_t(EVENT_DISPATCH_DEPTH_MAX)) << "the Step handler and the nested ones";
    EXPECT_EQ(deepest, EVENT_DISPATCH_DEPTH_MAX);
    EXPECT_EQ(Event_DispatchDepth, 0);
    EXPECT_TRUE(Contains(capture.Lines(), "PerformEvent recursion depth failure - check for infinite loops, check "
                                          "objects for parenting"));
}

// Every handler of a pass runs one level below the caller in its own event's context, whatever
// the handler before it did, and the caller's level and context are back once the pass is over.
TEST_F(DispatchTest, EachPassHandlerSeesItsLevelAndContextWhateverTheOneBeforeDid) {
    struct Seen {
        int code;
        int32_t depth, object, type, number;
        bool operator==(const Seen&) const = default;
    };
    struct Case {
        const char* name;
        int32_t outerDepth;
        std::function<void(TVObjectBase* self)> first;  // run by the handler of 100001
        std::vector<Seen> seen;
        size_t depthFailures;
    };
    // 0 "kept", persistent: user event 0 (code 1) and user event 1 (code 3); 1 "plain": user event 0
    // (code 2). The room holds kept, kept, plain, plain.
    const std::vector<Case> cases = {
        {"nothing", 0, [](TVObjectBase*) {},
         {{1, 1, 0, 7, 10}, {1, 1, 0, 7, 10}, {2, 1, 1, 7, 10}, {2, 1, 1, 7, 10}}, 0},
        {"a nested event", 0, [](TVObjectBase* self) { PerformEvent(self, self, 0, EVENT_OTHER, 11); },
         {{1, 1, 0, 7, 10}, {3, 2, 0, 7, 11}, {1, 1, 0, 7, 10}, {2, 1, 1, 7, 10}, {2, 1, 1, 7, 10}}, 0},
        {"a room change: only persistent instances go on", 0, [](TVObjectBase*) { Command_RoomGoto(1); },
         {{1, 1, 0, 7, 10}, {1, 1, 0, 7, 10}}, 0},
        {"a pass one level below the limit", EVENT_DISPATCH_DEPTH_MAX - 1, [](TVObjectBase*) {},
         {{1, 32, 0, 7, 10}, {1, 32, 0, 7, 10}, {2, 32, 1, 7, 10}, {2, 32, 1, 7, 10}}, 0},
        {"a pass at the limit: each instance fails", EVENT_DISPATCH_DEPTH_MAX, [](TVObjectBase*) {}, {}, 4},
    };
    static_assert(EVENT_DISPATCH_DEPTH_MAX == 32);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(Load({ObjectOf("kept", {{7, 10, 1}, {7, 11, 3}}, -1, true), ObjectOf("plain", {{7, 10, 2}})},
                         {RoomOf({0, 0, 1, 1}), RoomOf({})}));
        Start();
        std::vector<Seen> seen;
        bool firstDone = false;
        for (int code : {1, 2, 3}) {
            actions[code] = [&, code](TVObjectBase* self) {
                seen.push_back({code, Event_DispatchDepth, Event_Context.objectIndex, Event_Context.type,
                                Event_Context.number});
                if (code == 1 && !std::exchange(firstDone, true)) test.first(self);
            };
        }
        const EventContext outer = {EVENT_TYPE_ROOM_CREATION, 7, 5, 0, nullptr, false};
        Event_Context = outer;
        Event_DispatchDepth = test.outerDepth;
        ReportCapture capture;
        Event_DispatchPass(EVENT_OTHER, 10);
        const std::vector<std::string> lines = capture.Lines();
        const size_t failures = size_t(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("PerformEvent recursion depth failure") != std::string::npos;
        }));
        EXPECT_EQ(seen, test.seen);
        EXPECT_EQ(failures, test.depthFailures);
        EXPECT_EQ(Event_DispatchDepth, test.outerDepth);
        EXPECT_EQ(Event_Context.type, outer.type);
        EXPECT_EQ(Event_Context.number, outer.number);
        EXPECT_EQ(Event_Context.objectIndex, outer.objectIndex);
        Event_DispatchDepth = 0;
        NewRoom = NEW_ROOM_NONE;
        // Each case plays in a game of its own.
        TearDown();
        SetUp();
    }
}

// The image advance of a spriteless instance raises Animation End every step. It reaches the
// handlers of a game loaded after one where no object had any, and follows an object that inherits
// a handler and gives it up.
TEST_F(DispatchTest, AnimationEndReachesEveryHandlerThereIsAsHandlersChange) {
    const auto endsInOneStep = [&](int32_t id) {
        calls.clear();
        Instance_FindById(id)->AdvanceImage();
        return Codes();
    };
    ASSERT_TRUE(Load({ObjectOf("still", {})}, {RoomOf({0})}));
    Start();
    EXPECT_EQ(endsInOneStep(100001), std::vector<int>{}) << "no object handles it";
    TearDown();
    SetUp();

    ASSERT_TRUE(Load({ObjectOf("ender", {{EVENT_OTHER, EVENT_OTHER_ANIMATION_END, 1}}), ObjectOf("still", {})},
                     {RoomOf({0, 1})}));
    Start();
    EXPECT_EQ(endsInOneStep(100001), std::vector<int>{1}) << "the next game's handler";
    EXPECT_EQ(endsInOneStep(100002), std::vector<int>{}) << "only another object handles it";
    CObjectClass* still = Object_FindByIndex(1);
    still->parentIndex = 0;
    still->InheritEvents();
    EXPECT_EQ(endsInOneStep(100002), std::vector<int>{1}) << "inherited";
    still->RemoveInheritedEvents();
    EXPECT_EQ(endsInOneStep(100002), std::vector<int>{});
}

TEST_F(DispatchTest, SingleEventsFindEachObjectsOwnHandlerAsHandlersChange) {
    // Instances of objects with and without an Animation End handler take turns: a lookup that
    // found no handler for one object must not answer for the next, nor outlive a handler change.
    ASSERT_TRUE(Load({ObjectOf("still", {}), ObjectOf("looping", {{EVENT_OTHER, EVENT_OTHER_ANIMATION_END, 1}}),
                      ObjectOf("child", {}, 1)},
                     {RoomOf({0, 1, 2, 0})}));
    Start();
    const auto performOnAll = [] {
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            Event_Perform(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
    };
    for (int round = 0; round < 2; ++round) {
        calls.clear();
        performOnAll();
        EXPECT_EQ(Codes(), std::vector<int>({1, 1})) << "round " << round;
    }
    calls.clear();
    Object_FindByIndex(2)->RemoveInheritedEvents();
    performOnAll();
    EXPECT_EQ(Codes(), std::vector<int>({1})) << "the child's inherited handler is gone";
}

TEST_F(DispatchTest, PendingRoomChangeStopsAllButCreationAndDestruction) {
    // 0 non-persistent: Step 1 (asks for a room change), Destroy 2, CleanUp 3; 1 persistent: Step 4, Destroy 5.
    ASSERT_TRUE(Load({ObjectOf("plain", {{3, 0, 1}, {1, 0, 2}, {12, 0, 3}}), ObjectOf("kept", {{3, 0, 4}, {1, 0, 5}}, -1, true)},
                     {RoomOf({0, 1}), RoomOf({})}));
    Start();
    actions[1] = [](TVObjectBase*) { Command_RoomGoto(1); };
    Event_DispatchPass(EVENT_STEP, 0);
    EXPECT_EQ(Codes(), std::vector<int>({1})) << "later Step handlers wait for the next room";

    calls.clear();
    Instance_FindById(100001)->DestroyWithEvent();
    Instance_FindById(100002)->DestroyWithEvent();
    EXPECT_EQ(Codes(), std::vector<int>({3, 5})) << "CleanUp always, Destroy only for persistent instances";

    calls.clear();
    NewRoom = NEW_ROOM_NONE;
    Error_Happened = true;
    CInstance* instance = Instance_FindById(100001);
    Event_Perform(instance, instance, EVENT_CLEANUP, 0);
    EXPECT_TRUE(calls.empty()) << "CleanUp is skipped after an error";
}

TEST_F(DispatchTest, PersistentInstancesMoveToTheNextRoomWithoutCreation) {
    // Create 1, Room Start 2.
    ASSERT_TRUE(Load({ObjectOf("kept", {{0, 0, 1}, {7, 4, 2}}, -1, true)}, {RoomOf({0}), RoomOf({})}));
    Start();
    EXPECT_EQ(Codes(), std::vector<int>({1, 2}));
    CInstance* kept = Instance_FindById(100001);
    calls.clear();
    Run_SwitchRoom(1);
    EXPECT_EQ(Codes(), std::vector<int>({2}));
    EXPECT_EQ(Instance_FindById(100001), kept);
    EXPECT_EQ(Run_Room->activeList.head, kept);

    calls.clear();
    Run_SwitchRoom(0);
    EXPECT_EQ(Codes(), std::vector<int>({2})) << "the placed instance of that id takes the carried one's place";
    EXPECT_EQ(Run_Room->activeList.count, 1);
}

TEST_F(DispatchTest, RecordsAddedAtRunTimeRunNoCode) {
    RoomDef room = RoomOf({0});
    room.instances[0].creationCode = world::kRoomCodeHandler;
    ASSERT_TRUE(Load({ObjectOf("plain", {})}, {room}));
    const int32_t id = Room_Get(0)->AddInstanceRecord(10.7, -3.2, 0);
    EXPECT_EQ(id, LastInstanceId);
    const RoomInstanceRecord& added = Room_Get(0)->instanceRecords.back();
    EXPECT_EQ(added.x, 10);
    EXPECT_EQ(added.y, -3);
    Start();
    EXPECT_EQ(Codes(), std::vector<int>({world::kRoomCodeHandler})) << "only the placed instance's own creation code runs";
    EXPECT_NE(Instance_FindById(id), nullptr);
}

TEST_F(DispatchTest, RoomCommands) {
    ASSERT_TRUE(Load({ObjectOf("plain", {})}, {RoomOf({}), RoomOf({}), RoomOf({0})}));
    Start();
    EXPECT_EQ(Room_Next(0), 1);
    EXPECT_EQ(Room_Previous(2), 1);
    EXPECT_EQ(Room_Next(7), -1) << "a room outside the order has no next";
    const int32_t duplicate = Room_Duplicate(2);
    Room_Get(duplicate)->instanceRecords[0].x = 55;
    EXPECT_EQ(Room_Get(2)->instanceRecords[0].x, 0) << "duplicates own their records";
    EXPECT_STREQ(Room_GetName(Room_Add()), "__newroom4");

    ReportCapture capture;
    Command_RoomGoto(99);
    EXPECT_EQ(NewRoom, NEW_ROOM_ABORT);
    EXPECT_TRUE(Contains(capture.Lines(), "Unexisting room number: 99"));
    Command_RoomGoto(1);
    EXPECT_EQ(NewRoom, NEW_ROOM_ABORT);
    EXPECT_TRUE(Contains(capture.Lines(), "Unable to change room when exiting the game\n"));

    NewRoom = NEW_ROOM_NONE;
    Command_RoomGotoPrevious();
    EXPECT_EQ(NewRoom, NEW_ROOM_ABORT) << "before the first room";
    EXPECT_TRUE(Contains(capture.Lines(), "Moving to previous room before the first room."));
}

}  // namespace
