// The layer instance builtins: adding, finding, destroying, activating and deactivating the
// instances of a layer.
#include "LayerBuiltinWorld.h"

#include "core/objects/EventLists.h"
#include "core/rooms/DeferredChanges.h"
#include "core/rooms/RoomTable.h"
#include "layers/LayerPools.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceRefList.h"

#include <gtest/gtest.h>

namespace {

using datafile::RoomLayerDef;

// Calls the layer instance builtins by name and checks what they leave behind: the element lists
// of the two layers, the flags of the instances, the reported lines and the codes of the events
// that ran. The tests start with EnterRoom, which loads the two-layer room whose ids they use as
// literals. They then act through Call, Real or Bool and look at the running room, except for one
// test that redirects the builtins to the stored room.
constexpr int32_t kDestroyEvent = 1;

// Leaving out the object gives an instance of object 0, so in EnterRoom only 100004, placed with
// object 1, is a child.
datafile::RoomInstanceDef Placed(int32_t id, int32_t object = 0) {
    datafile::RoomInstanceDef instance;
    instance.id = id;
    instance.object = object;
    return instance;
}

class LayerInstanceBuiltins : public LayerBuiltinWorld {
protected:
    // Objects "obj" (0, with a Destroy handler, code 0) and "child" (1, its child); layer "a" (1)
    // holds 100001-100003, layer "b" (2) holds 100004, an instance of the child.
    void EnterRoom() {
        datafile::RoomDef room = world::RoomOf({});
        room.layers = {Layer("a", 1, 10, {100001, 100002, 100003}), Layer("b", 2, 20, {100004})};
        room.instances = {Placed(100001), Placed(100002), Placed(100003), Placed(100004, 1)};
        // The last argument of the second object makes object 0 its parent. The child has no
        // events of its own, so code 0 belongs to the parent's Destroy event alone.
        ASSERT_TRUE(Load({world::ObjectOf("obj", {{kDestroyEvent, 0, 0}}), world::ObjectOf("child", {}, 0)}, {room}));
        Start(0);
        ASSERT_NE(Run_Room, nullptr);
    }
    // Accepts both stages of destruction: an id that no longer finds an instance, and an instance
    // still found but flagged as destroyed. A test need not know whether the deferred clean-up has
    // run.
    static bool Destroyed(int32_t id) {
        const CInstance* instance = Instance_FindById(id);
        return !instance || (instance->instanceFlags & INSTANCE_FLAG_DESTROYED);
    }
    // Checks the kind as well as the value, because a builtin answering the real number 1 would
    // otherwise pass for true.
    bool Bool(const char* name, std::vector<RValue> args) {
        const RValue& answer = Call(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_BOOL) << name;
        return answer.real != 0;
    }
};

// The same argument takes instance ids and object indices. Object 1 is not found on layer 1, whose
// three instances are of the parent: a child counts for its parent, but not the reverse.
TEST_F(LayerInstanceBuiltins, HasInstanceTakesInstanceIdsAndObjectsWithTheirChildren) {
    EnterRoom();
    ReportCapture capture;
    struct Case {
        double layer, value;
        bool expected;
    } cases[] = {
        {1, 100001, true}, {2, 100001, false},  // an instance on another layer
        {2, 0, true},                            // the child's instance counts for its parent
        {2, 1, true},      {1, 1, false},        {1, 7, false},
        {1, 123456, false},                      // no such instance
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bool("layer_has_instance", {Num(c.layer), Num(c.value)}), c.expected) << c.layer << ", " << c.value;
    // Seven lookups leave a single line. An instance on another layer, or an object without
    // instances there, is an ordinary false answer and is not reported.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"layer_has_instance() - could not find specified instance\n"}));
}

TEST_F(LayerInstanceBuiltins, AddingMovesARunningInstanceAndReportsAMissingOne) {
    EnterRoom();
    ReportCapture capture;
    Real("layer_add_instance", {2, 100001});
    // The newcomer goes to the head of the list, ahead of 100004.
    EXPECT_EQ(Elements(Layer_FindByID(Run_Room, 2)), "i100001 i100004");
    // The instance takes over the depth of its new layer, 20 instead of 10.
    EXPECT_EQ(Instance_FindById(100001)->depth, 20);
    Real("layer_add_instance", {2, 100001});
    EXPECT_EQ(Elements(Layer_FindByID(Run_Room, 2)), "i100001 i100004") << "onto its own layer: nothing";
    EXPECT_EQ(Real("layer_add_instance", {2, 123456}), -1);
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"ERROR!!! :: layer_add_instance() - could not find specified instance\n"}));
}

TEST_F(LayerInstanceBuiltins, AStoredRoomTakesAnyInstanceIdOnItsLayer) {
    EnterRoom();
    // From here on the builtins work on the stored room 0, not on Run_Room, so the checks below
    // read Room_Get(0).
    Call("layer_set_target_room", {Num(0)});
    Real("layer_add_instance", {1, 100004});
    Real("layer_add_instance", {1, 555555});
    const CLayer* stored = Layer_FindByID(Room_Get(0), 1);
    ASSERT_NE(stored, nullptr);
    // Additions go to the head, so the stored list reads from the newest to the oldest: 555555 was
    // added last and 100001 first. No instance with id 555555 exists, yet a stored layer takes it.
    EXPECT_EQ(Elements(stored), "i555555 i100004 i100003 i100002 i100001");
    EXPECT_EQ(Elements(Layer_FindByID(Room_Get(0), 2)), "") << "the element left its old layer";
}

TEST_F(LayerInstanceBuiltins, DeactivatingALayerTwiceListsEachInstanceOnce) {
    EnterRoom();
    // The counts below are exact, so the list must not start with entries left from entering the
    // room.
    ActivationChangeList.Clear();
    Real("instance_deactivate_layer", {1});
    Real("instance_deactivate_layer", {1});
    EXPECT_EQ(ActivationChangeList.count, 3);
    // The flags are already set here, before the deferred changes have run; the list only carries
    // the work still to be done.
    for (int32_t id : {100001, 100002, 100003})
        EXPECT_TRUE(Instance_FindById(id)->instanceFlags & INSTANCE_FLAG_DEACTIVATED) << id;
    Run_ApplyDeferredChanges();
    // The layer is given by name this time, and "A" finds layer "a" because names match without
    // regard to case.
    Real("instance_activate_layer", {Text("A")});
    EXPECT_EQ(ActivationChangeList.count, 3);
    Run_ApplyDeferredChanges();
    for (int32_t id : {100001, 100002, 100003})
        EXPECT_FALSE(Instance_FindById(id)->instanceFlags & INSTANCE_FLAG_DEACTIVATED) << id;
}

TEST_F(LayerInstanceBuiltins, AnInstanceElementGivesItsInstanceAnyOtherElementNoOne) {
    EnterRoom();
    CLayer* a = Layer_FindByID(Run_Room, 1);
    const int32_t sprite = Layer_AddElement(Run_Room, a, LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE), true);
    // -4 is the number that stands for no instance.
    EXPECT_EQ(Real("layer_instance_get_instance", {double(sprite)}), -4);
    // The head is still an instance element although a sprite was added, since other elements are
    // linked behind the leading active instances.
    const int32_t element = a->elements.head->id;
    const RValue& answer = Call("layer_instance_get_instance", {Num(element)});
    ASSERT_EQ(Value_Kind(&answer), VALUE_REF);
    // The reference holds the instance id in its low 32 bits; the casts drop the upper half.
    EXPECT_EQ(int32_t(uint32_t(answer.v64)), 100001);
}

TEST_F(LayerInstanceBuiltins, DestroyingALayersInstancesKeepsItsTilemap) {
    EnterRoom();
    const double map = Real("layer_tilemap_create", {1, 0, 0, -1, 2, 2});
    Real("layer_destroy_instances", {1});
    for (int32_t id : {100001, 100002, 100003}) EXPECT_TRUE(Destroyed(id)) << id;
    EXPECT_FALSE(Destroyed(100004));
    // The tilemap is the one element left, and the layer itself stays.
    EXPECT_EQ(Elements(Layer_FindByID(Run_Room, 1)), "t");
    EXPECT_EQ(Real("layer_tilemap_exists", {1, map}), 1);
    EXPECT_EQ(Codes(), (std::vector<int>{0, 0, 0}));
}

// The first Destroy event destroys the layer under the walk: the rest go with the layer, and the
// walk stops there.
TEST_F(LayerInstanceBuiltins, ADestroyHandlerThatDestroysTheLayerEndsTheWalk) {
    EnterRoom();
    // This runs for all three instances, so layer_destroy is called again from inside the
    // destruction that the first call began.
    actions[0] = [](TVObjectBase*) {
        RValue result, layer;
        Value_InitUnset(&result);
        Value_InitReal(&layer, 1);
        CallBuiltinByName(result, "layer_destroy", std::span<RValue>(&layer, 1));
        Value_Free(&result);
    };
    Real("layer_tilemap_create", {1, 0, 0, -1, 2, 2});
    // Taken after the room is filled, so the difference counts just the elements given back by the
    // destruction. Releasing one twice would raise it above 3.
    const int32_t freeBefore = LayerElementPool_FreeCount(LAYER_ELEMENT_INSTANCE);
    Real("layer_destroy_instances", {1});
    EXPECT_EQ(Layer_FindByID(Run_Room, 1), nullptr);
    EXPECT_EQ(LayerElementPool_FreeCount(LAYER_ELEMENT_INSTANCE), freeBefore + 3) << "each element released once";
    for (int32_t id : {100001, 100002, 100003}) EXPECT_TRUE(Destroyed(id)) << id;
    EXPECT_EQ(Codes(), (std::vector<int>{0, 0, 0})) << "each Destroy event once";
    EXPECT_FALSE(Destroyed(100004));
}

}  // namespace
