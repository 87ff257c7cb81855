/*
 * Deletes an object while its instances are in awkward places and checks that they no longer point
 * to it. The first test moves instance 100001 out of its object's lists, deletes object 0, then
 * lets the runtime bring the instance back or free it. The second deletes object 0 from inside a
 * step handler and compares which instances the pass still reached. Both rebuild the world for
 * each table row by calling TearDown and SetUp themselves, so ids start again at 100001 in
 * placement order.
 */
#include "core/GameWorld.h"

#include "core/rooms/DeferredChanges.h"
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceRefList.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using datafile::EventDef;
using datafile::ObjectDef;
using datafile::RoomDef;
using world::RoomOf;

using world::ObjectOf;

using ObjectDeleteTest = world::GameWorld;

// Instances that sit in no list of their object while it is deleted: whatever brings them back, or
// frees them, must not reach the deleted object.
TEST_F(ObjectDeleteTest, InstancesOutsideTheObjectsListsForgetADeletedObject) {
    const struct {
        const char* what;
        bool roomPersistent, objectPersistent;
        std::function<void()> deleteAndReturn;
        bool instanceRemains;
    } cases[] = {
        {"stored with a persistent room, then taken back", true, false, [] {
             Run_SwitchRoom(1);
             Object_Delete(0);
             Run_SwitchRoom(0);
         }, true},
        {"stored with a persistent room, then freed", true, false, [] {
             Run_SwitchRoom(1);
             Object_Delete(0);
             Run_FreeRunningRooms();
         }, false},
        {"carried into the next room", false, true, [] {
             // The room change is split into its end and its start so that the deletion falls
             // between the two, while the persistent instance is being carried over.
             Run_RoomEnd(false);
             Object_Delete(0);
             Run_RoomStart(1, false);
         }, true},
        {"deactivated, then activated", false, false, [] {
             // The pointer is kept across the deletion. Changing the flag alone moves nothing: the
             // instance must also be queued in ActivationChangeList and the changes applied, once
             // in each direction.
             CInstance* instance = Instance_FindById(100001);
             instance->instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
             ActivationChangeList.Add(instance);
             Run_ApplyActivationChanges();
             Object_Delete(0);
             instance->instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
             ActivationChangeList.Add(instance);
             Run_ApplyActivationChanges();
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(Load({ObjectOf("obj", {}, -1, c.objectPersistent), ObjectOf("other")},
                         {RoomOf({0, 1}, c.roomPersistent), RoomOf({})}));
        Start();
        c.deleteAndReturn();
        EXPECT_FALSE(Object_Exists(0));
        CInstance* instance = Instance_FindById(100001);
        if (!c.instanceRemains) {
            EXPECT_EQ(instance, nullptr);
            continue;
        }
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->object, nullptr);
        // The index stays 0 although the pointer is cleared, so objectIndex does not tell whether
        // the object still exists.
        EXPECT_EQ(instance->objectIndex, 0);
        // The object that still exists keeps its instance through the same moves.
        if (CInstance* kept = Instance_FindById(100002)) {
            // Instance 100002 is absent after the carried case, because its object is not
            // persistent, hence the condition.
            EXPECT_EQ(kept->object, Object_FindByIndex(1));
        }
    }
}

// A handler that deletes the object whose instances the pass is walking, or whose handler runs.
TEST_F(ObjectDeleteTest, HandlerDeletingAnObjectDuringItsPass) {
    const struct {
        const char* what;
        std::vector<ObjectDef> objects;
        std::vector<int32_t> placed;
        int deleteOnCall;
        std::vector<int32_t> expectedSelves;
    } cases[] = {
        {"on its first instance", {ObjectOf("obj", {{3, 0, 1}})}, {0, 0, 0}, 1, {100001}},
        {"on its middle instance", {ObjectOf("obj", {{3, 0, 1}})}, {0, 0, 0}, 2, {100001, 100002}},
        {"parent, from a child running the inherited handler",
         {ObjectOf("parent", {{3, 0, 1}}), ObjectOf("child", {}, 0)}, {1, 1, 0}, 2, {100003, 100001}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(Load(c.objects, {RoomOf(c.placed)}));
        Start();
        calls.clear();
        bool existsAfterDelete = true;
        actions[1] = [&](TVObjectBase*) {
            // The running call is already recorded, so a size of 2 means the second handler run.
            // In the parent row that is child 100001, after the parent's own instance 100003;
            // child 100002 is then never reached.
            if (int(calls.size()) != c.deleteOnCall) return;
            Object_Delete(0);
            existsAfterDelete = Object_Exists(0);
        };
        Event_DispatchPass(EVENT_STEP, 0);
        EXPECT_FALSE(existsAfterDelete) << "the object is gone for lookups at once";
        std::vector<int32_t> selves;
        for (const world::Call& call : calls) selves.push_back(static_cast<CInstance*>(call.self)->id);
        EXPECT_EQ(selves, c.expectedSelves);
        for (int32_t i = 0; i < int32_t(c.placed.size()); ++i) {
            const CInstance* instance = Instance_FindById(100001 + i);
            ASSERT_NE(instance, nullptr);
            // Placement i has id 100001 + i. Instances of object 1 are skipped because their own
            // object was not deleted.
            if (c.placed[size_t(i)] == 0) {
                EXPECT_EQ(instance->object, nullptr);
            }
        }
        // The second pass also covers the children of the third row: the handler they inherited
        // went with the parent.
        calls.clear();
        Event_DispatchPass(EVENT_STEP, 0);
        EXPECT_TRUE(calls.empty());
    }
}

}  // namespace
