/*
 * Checks the built-ins that deactivate, activate, create, change and destroy instances by calling
 * them by name in small rooms. The tests then read instance flags, room lists, object lists or the
 * recorded event codes. Ids follow the order in which a room lists its instances, starting at
 * 100001. Deactivation and activation set the flag at once, while the lists follow in
 * Run_ApplyDeferredChanges, so the place of that call decides what a test may expect of them.
 */
#include "core/BuiltinWorld.h"

#include "core/datafile/GameData.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/DeferredChanges.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "runtime/ReportCapture.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using world::Contains;
using world::RoomAt;
using datafile::RoomDef;
using datafile::RoomInstanceDef;
using world::ObjectOf;

// Each value is the object's index in the list given to Load, so the fixtures must pass obj_a,
// obj_b and obj_c in this order.
enum Object : int32_t { OBJ_A = 0, OBJ_B = 1, OBJ_C = 2 };



// obj_a, its child obj_b and an unrelated obj_c, without sprites: their boxes are their positions.
class InstanceActivationBuiltinsTest : public world::BuiltinWorld {
protected:
    void Enter(const std::vector<std::array<int32_t, 3>>& instances) {
        ASSERT_TRUE(Load({ObjectOf("obj_a"), ObjectOf("obj_b", {}, OBJ_A), ObjectOf("obj_c")}, {RoomAt(instances)}));
        Start();
    }
    static CInstance* Id(int32_t id) { return Instance_FindById(id); }
    // Id's result is used without a null check, so the id must belong to an existing instance,
    // active or not.
    static bool Deactivated(int32_t id) { return Id(id)->instanceFlags & INSTANCE_FLAG_DEACTIVATED; }
    // Counts instances of the object and its descendants: one active obj_a and one active obj_b
    // give 2 for OBJ_A.
    static int32_t Listed(int32_t object) { return Object_FindByIndex(object)->descendantInstances.count; }
};

TEST_F(InstanceActivationBuiltinsTest, DeactivateAllAndByObjectKeepSelfWhenAsked) {
    Enter({{OBJ_A, 0, 0}, {OBJ_B, 0, 0}, {OBJ_C, 0, 0}});
    // The argument 1 spares the caller, so the self passed here is the one that stays active.
    Call("instance_deactivate_all", {1}, Id(100001));
    EXPECT_FALSE(Deactivated(100001)) << "not me";
    EXPECT_TRUE(Deactivated(100002));
    EXPECT_TRUE(Deactivated(100003));
    Run_ApplyDeferredChanges();
    EXPECT_EQ(Run_Room->activeList.count, 1);
    EXPECT_EQ(Run_Room->deactivatedList.count, 2);

    Call("instance_activate_all", {});
    Run_ApplyDeferredChanges();
    EXPECT_EQ(Run_Room->activeList.count, 3);
    Call("instance_deactivate_object", {OBJ_A});
    EXPECT_TRUE(Deactivated(100001));
    EXPECT_TRUE(Deactivated(100002)) << "a child's instance";
    EXPECT_FALSE(Deactivated(100003));
}

TEST_F(InstanceActivationBuiltinsTest, RegionsDeactivateByBoxAndActivateByPositionWithoutASprite) {
    // self far outside, one inside, one wholly outside, one on the region's edge.
    Enter({{OBJ_C, 300, 300}, {OBJ_A, 50, 50}, {OBJ_A, 200, 200}, {OBJ_B, 100, 100}});
    // The arguments are left, top, width, height, inside and not-me. With inside 0 the instances
    // outside go: (200, 200) lies beyond the box from 0 to 100, while (100, 100) touches its
    // corner. The caller at (300, 300) would go too but for the last argument.
    Call("instance_deactivate_region", {0, 0, 100, 100, 0, 1}, Id(100001));
    EXPECT_FALSE(Deactivated(100001)) << "not me";
    EXPECT_FALSE(Deactivated(100002)) << "inside";
    EXPECT_TRUE(Deactivated(100003)) << "wholly outside";
    EXPECT_FALSE(Deactivated(100004)) << "an edge that touches overlaps";

    // Inside is now 1 and the caller is no longer spared, yet it stays active because it lies
    // outside. 100003 is still deactivated from the call before.
    Call("instance_deactivate_region", {0, 0, 100, 100, 1, 0}, Id(100001));
    EXPECT_TRUE(Deactivated(100002));
    EXPECT_TRUE(Deactivated(100004));
    EXPECT_FALSE(Deactivated(100001)) << "outside: inside true leaves it";

    Run_ApplyDeferredChanges();
    // The region runs from 40 to 60 on both axes, so only (50, 50) is in it.
    Call("instance_activate_region", {40, 40, 20, 20, 1});
    EXPECT_FALSE(Deactivated(100002)) << "its position lies in the region";
    EXPECT_TRUE(Deactivated(100003));
    EXPECT_TRUE(Deactivated(100004));
    Call("instance_activate_region", {40, 40, 20, 20, 0});
    EXPECT_FALSE(Deactivated(100003));
    EXPECT_FALSE(Deactivated(100004));
}

TEST_F(InstanceActivationBuiltinsTest, ActivateObjectReachesDescendantsAndCountsSeeItAtOnce) {
    Enter({{OBJ_A, 0, 0}, {OBJ_B, 0, 0}, {OBJ_C, 0, 0}});
    Call("instance_deactivate_all", {0});
    Run_ApplyDeferredChanges();
    EXPECT_EQ(Real("instance_number", {OBJ_A}), 0);

    // No deferred step runs between this call and the counts below, so instance_number cannot rely
    // on the updated lists alone: it must already give 2 for obj_a, its own instance and the
    // child's.
    Call("instance_activate_object", {OBJ_A});
    EXPECT_FALSE(Deactivated(100001));
    EXPECT_FALSE(Deactivated(100002)) << "the child's instance";
    EXPECT_TRUE(Deactivated(100003));
    EXPECT_EQ(Real("instance_number", {OBJ_A}), 2) << "activated in this step, still in the deactivated list";
    EXPECT_EQ(Real("instance_number", {OBJ_B}), 1);

    Call("instance_activate_object", {100003});
    EXPECT_FALSE(Deactivated(100003)) << "by id";
    Run_ApplyDeferredChanges();
    // -3 is the keyword all, so the three active instances are counted whatever their object.
    EXPECT_EQ(Real("instance_number", {-3}), 3);
    EXPECT_EQ(Listed(OBJ_A), 2);
}

// Object lists hold active instances once: an object change and a deactivation (or activation) in
// the same step must leave the instance in its new object's lists exactly when it is active.
TEST_F(InstanceActivationBuiltinsTest, ObjectChangeWithDeactivationInOneStepListsTheInstanceOnce) {
    Enter({{OBJ_C, 0, 0}, {OBJ_C, 0, 0}});
    CInstance* changed = Id(100001);
    // The 0 leaves out the events. The change and the deactivation both precede a single deferred
    // step, which must not list the instance under obj_b on account of the change alone.
    Call("instance_change", {OBJ_B, 0}, changed);
    Call("instance_deactivate_object", {100001});
    Run_ApplyDeferredChanges();
    EXPECT_EQ(Listed(OBJ_B), 0) << "deactivated: in no object's lists";
    EXPECT_EQ(Listed(OBJ_C), 1);
    // Activation lists the instance under its new object, and under obj_a as well because obj_b is
    // its child.
    Call("instance_activate_all", {});
    Run_ApplyDeferredChanges();
    EXPECT_EQ(Listed(OBJ_B), 1);
    EXPECT_EQ(Listed(OBJ_A), 1);
    EXPECT_EQ(Real("instance_number", {OBJ_B}), 1);

    // The other way round: a deactivated instance changes object and is activated in one step.
    Call("instance_deactivate_object", {100002});
    Run_ApplyDeferredChanges();
    // The instance is already in the deactivated list here. Listing it once for the change and
    // again for the activation would give obj_b 3 instead of 2.
    Call("instance_change", {OBJ_B, 0}, Id(100002));
    Call("instance_activate_object", {100002});
    Run_ApplyDeferredChanges();
    EXPECT_EQ(Listed(OBJ_B), 2);
    EXPECT_EQ(Listed(OBJ_C), 0);
    EXPECT_EQ(Real("instance_number", {OBJ_B}), 2);
}

TEST_F(InstanceActivationBuiltinsTest, CreateLayerWithoutTheLayer) {
    Enter({{OBJ_A, 0, 0}});
    ReportCapture capture;
    const RValue& byName = Call("instance_create_layer", Id(100001), [] {
        std::vector<RValue> args(4);
        Value_InitReal(&args[0], 1);
        Value_InitReal(&args[1], 2);
        Value_InitString(&args[2], "Missing");
        Value_InitReal(&args[3], OBJ_C);
        return args;
    }());
    // -4 is the keyword noone, returned because nothing was created.
    EXPECT_EQ(ReferencedId(byName), -4);
    EXPECT_TRUE(Contains(capture.Lines(), "instance_create_layer :: specified layer \"Missing\" does not exist"));
    // A number as third argument is taken as a layer id instead of a name, and a failed look-up
    // has its own report.
    EXPECT_EQ(ReferencedId(Call("instance_create_layer", {1, 2, 7, OBJ_C})), -4);
    EXPECT_TRUE(Contains(capture.Lines(), "Specified layer does not exist\n"));
    EXPECT_EQ(Real("instance_number", {OBJ_C}), 0);
}

// A game of version-2 data, whose rooms have layers.
class CreateOnLayerTest : public InstanceActivationBuiltinsTest {
protected:
    void SetUp() override {
        InstanceActivationBuiltinsTest::SetUp();
        // The flag is set before the test's own Load and Start, so that the room is built with its
        // layers.
        g_GameData.version2 = true;
        Layer_InitPools();
    }
    void TearDown() override {
        InstanceActivationBuiltinsTest::TearDown();
        // The flag is global and must go back, or later tests would run as version-2 games.
        g_GameData.version2 = false;
    }
};

TEST_F(CreateOnLayerTest, CreateLayerPutsTheInstanceOnTheLayerAtItsDepth) {
    datafile::RoomLayerDef layer;
    layer.name = "Objects_Back";
    layer.id = 7;
    layer.depth = 300;
    // The room starts without instances, so the layer's element count at the end comes from the
    // two creations alone.
    RoomDef room = RoomAt({});
    room.layers = {layer};
    // obj_c: Create 1.
    ASSERT_TRUE(Load({ObjectOf("obj_a"), ObjectOf("obj_b", {}, OBJ_A), ObjectOf("obj_c", {{0, 0, 1}})}, {room}));
    Start();
    std::vector<RValue> args(4);
    Value_InitReal(&args[0], 1);
    Value_InitReal(&args[1], 2);
    // The case differs from the layer's own name, Objects_Back, so the look-up by name has to
    // ignore case.
    Value_InitString(&args[2], "objects_back");
    Value_InitReal(&args[3], OBJ_C);
    const CInstance* byName = Id(ReferencedId(Call("instance_create_layer", nullptr, std::move(args))));
    const CInstance* byId = Id(ReferencedId(Call("instance_create_layer", {3, 4, 7, OBJ_C})));
    for (const CInstance* made : {byName, byId}) {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->layer, 7);
        EXPECT_EQ(made->depth, 300);
        EXPECT_TRUE(made->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT);
    }
    EXPECT_EQ(byId->x, 3);
    EXPECT_EQ(Codes(), std::vector<int>({1, 1})) << "each Create ran";
    EXPECT_EQ(Layer_FindByID(Run_Room, 7)->elements.count, 2);
}

// Instances with a 16 x 16 box sprite, so that points meet their shapes.
class PositionBuiltinsTest : public InstanceActivationBuiltinsTest {
protected:
    void SetUp() override {
        InstanceActivationBuiltinsTest::SetUp();
        ASSERT_TRUE(Sprites_LoadInto(spriteBytes_, {BoxSprite("spr_box", 16)}));
    }
    void TearDown() override {
        Sprite_Free();
        InstanceActivationBuiltinsTest::TearDown();
    }
    // obj_a: Destroy 1, CleanUp 2; obj_b (child of obj_a): its own Destroy 1; obj_c: Destroy 3, CleanUp 4; all boxed.
    void EnterBoxed(const std::vector<std::array<int32_t, 3>>& instances) {
        std::vector<datafile::ObjectDef> objects = {ObjectOf("obj_a", {{1, 0, 1}, {12, 0, 2}}),
                                                    ObjectOf("obj_b", {{1, 0, 1}}, OBJ_A),
                                                    ObjectOf("obj_c", {{1, 0, 3}, {12, 0, 4}})};
        // Sprite 0 is spr_box, the only one loaded. It must be set before Load, which takes these
        // definitions.
        for (datafile::ObjectDef& object : objects) object.sprite = 0;
        ASSERT_TRUE(Load(objects, {RoomAt(instances)}));
        Start();
    }
    // Holds the sprite data beyond the Sprite_Free in TearDown, as a member outlives that call.
    std::vector<uint8_t> spriteBytes_;
};

TEST_F(PositionBuiltinsTest, PositionDestroyRunsDestroyAndCleanUpOncePerCoveredInstance) {
    EnterBoxed({{OBJ_A, 0, 0}, {OBJ_C, 5, 5}, {OBJ_C, 40, 40}});
    // A Destroy event that destroys at the same point again must not run anything twice.
    actions[1] = [&](TVObjectBase* self) { Call("position_destroy", {8, 8}, self); };
    // The point lies in the boxes at (0, 0) and (5, 5). Destroy 1 of the first instance makes the
    // nested call, which passes over that instance and finishes the second with 3 and 4. Then the
    // first gets its CleanUp 2, and the outer walk has nothing left to run.
    Call("position_destroy", {8, 8});
    EXPECT_EQ(Codes(), std::vector<int>({1, 3, 4, 2}));
    EXPECT_TRUE(Id(100001)->instanceFlags & INSTANCE_FLAG_DESTROYED);
    EXPECT_TRUE(Id(100002)->instanceFlags & INSTANCE_FLAG_DESTROYED);
    EXPECT_FALSE(Id(100003)->instanceFlags & INSTANCE_FLAG_DESTROYED) << "the point misses it";
}

TEST_F(PositionBuiltinsTest, PositionChangeChangesCoveredInstancesOfAnExistingObject) {
    EnterBoxed({{OBJ_A, 0, 0}, {OBJ_C, 40, 40}});
    {
        ReportCapture capture;
        Call("position_change", {8, 8, 9, 1});
        EXPECT_TRUE(Contains(capture.Lines(), "Asking to change into non-existing object: 9"));
    }
    EXPECT_TRUE(calls.empty());
    // The last argument 1 asks for the events. obj_c has no Create event, so only obj_a's two
    // codes are recorded. 100002 is not covered and was an obj_c from the start.
    Call("position_change", {8, 8, OBJ_C, 1});
    EXPECT_EQ(Codes(), std::vector<int>({1, 2})) << "the old object's Destroy and CleanUp";
    EXPECT_EQ(Id(100001)->objectIndex, OBJ_C);
    EXPECT_EQ(Id(100002)->objectIndex, OBJ_C);
}

// The walks that run events hold their place while a Destroy event moves the next instance's object
// to another parent, which takes it out of the first object's lists under the walk.
TEST_F(PositionBuiltinsTest, WalksSurviveADestroyEventThatReparentsTheNextInstance) {
    const struct {
        const char* name;
        std::vector<double> args;
    } walks[] = {
        {"instance_destroy", {OBJ_A}},
        {"position_destroy", {8, 8}},
        {"position_change", {8, 8, OBJ_C, 1}},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.name);
        // Each walk needs a fresh world, so the one from the fixture's set-up or the previous pass
        // is torn down first. The last pass leaves its world to the test's normal tear-down.
        TearDown();
        SetUp();
        calls.clear();
        // All three boxes cover (8, 8), so the position walks meet the same instances that
        // instance_destroy reaches through obj_a and its child.
        EnterBoxed({{OBJ_A, 0, 0}, {OBJ_B, 0, 0}, {OBJ_B, 4, 4}});
        actions[1] = [&](TVObjectBase* self) {
            // Code 1 is the Destroy of both obj_a and obj_b, so the id check limits the
            // reparenting to the first instance. Parent -1 means none: both obj_b instances leave
            // obj_a's lists before the walk reaches them.
            if (static_cast<CInstance*>(self)->id == 100001) Call("object_set_parent", {OBJ_B, -1}, self);
        };
        std::vector<RValue> args(walk.args.size());
        for (size_t i = 0; i < args.size(); ++i) Value_InitReal(&args[i], walk.args[i]);
        Call(walk.name, nullptr, std::move(args));
        // CleanUp events are recorded too, so only code 1 is kept for the comparison.
        std::vector<TVObjectBase*> destroyed;
        for (const world::Call& call : calls)
            if (call.code == 1) destroyed.push_back(call.self);
        EXPECT_EQ(destroyed, std::vector<TVObjectBase*>({Id(100001), Id(100002), Id(100003)}))
            << "each named instance once, in order";
    }
}

}  // namespace
