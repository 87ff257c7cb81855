// Instances on layers: placement by depth on dynamic layers, depth changes, merging, activation.
#include "LayerWorld.h"

#include "core/objects/EventDispatch.h"
#include "core/rooms/DeferredChanges.h"
#include "runtime/instances/InstanceRefList.h"

#include <gtest/gtest.h>

namespace {

using InstancesOnLayers = LayerWorld;

// Checks how instances and layers follow each other: which layer an instance lands on, what a
// changed depth does to it and its layer, and where activation puts its element. Most tests enter
// a room, make instances by depth and change them through the layer functions. They then compare
// the instance's own layer and depth with the layer's list, since the two sides must agree. Depth
// and activation changes can also wait in lists, which take effect when the deferred or activation
// changes are applied.
CLayer* LayerOf(const CInstance* instance) { return Layer_FindByID(Run_Room, instance->layer); }

// The new depth is written first because the layer function receives no depth and reads it from
// the instance. Calling it directly skips DepthChangeList, so the move happens at once.
void ChangeDepth(CInstance* instance, float depth) {
    instance->depth = depth;
    Layer_InstanceDepthChanged(Run_Room, instance);
}

TEST_F(InstancesOnLayers, DepthsAreTruncatedTowardZeroToADynamicLayer) {
    Enter();
    const struct {
        float depth;
        // Truncation differs from rounding down for negative depths: -0.5 gives 0, not -1, and
        // -3.9 gives -3, not -4.
        int32_t layerDepth;
    } cases[] = {{15.7f, 15}, {-0.5f, 0}, {-3.9f, -3}};
    for (const auto& c : cases) {
        CInstance* instance = MakeInstance(c.depth);
        ASSERT_TRUE(instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT) << c.depth;
        const CLayer* layer = LayerOf(instance);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->dynamic);
        EXPECT_EQ(layer->depth, c.layerDepth);
        // The instance's own depth is replaced by the whole number too, so it equals its layer's
        // depth exactly.
        EXPECT_EQ(instance->depth, float(c.layerDepth));
        EXPECT_EQ(Layer_GetInstanceLayerID(Run_Room, instance->id), layer->id);
    }
}

TEST_F(InstancesOnLayers, DepthChangesMoveReHomeAndMergeDynamicLayers) {
    Enter();
    CInstance* a = MakeInstance(100);
    CInstance* b = MakeInstance(100);
    const int32_t shared = a->layer;
    EXPECT_EQ(b->layer, shared) << "one dynamic layer per depth";

    // With a companion on the layer, the instance is re-homed and the layer stays.
    ChangeDepth(b, 105);
    EXPECT_NE(b->layer, shared);
    EXPECT_EQ(LayerOf(b)->depth, 105);
    // The companion stays behind alone, on the original layer at 100.
    EXPECT_EQ(LayerOf(a)->elements.count, 1);

    // Alone on its layer and less than 20 away: the layer moves along.
    const int32_t own = b->layer;
    ChangeDepth(b, 110);
    EXPECT_EQ(b->layer, own);
    EXPECT_EQ(LayerOf(b)->depth, 110);

    // 20 or more away: re-homed, and the emptied layer goes.
    ChangeDepth(b, 130);
    EXPECT_NE(b->layer, own);
    EXPECT_EQ(Layer_FindByID(Run_Room, own), nullptr);
    EXPECT_EQ(LayerOf(b)->depth, 130);

    // Moving a lone layer onto another dynamic layer's depth merges into it.
    CInstance* c = MakeInstance(120);
    const int32_t moving = c->layer;
    // From 120 to 130 is a distance of 10, so the lone layer would normally move along, but b's
    // dynamic layer already stands at 130 and takes the instance instead.
    ChangeDepth(c, 130);
    EXPECT_EQ(Layer_FindByID(Run_Room, moving), nullptr);
    EXPECT_EQ(c->layer, b->layer);
    EXPECT_EQ(LayerOf(b)->elements.count, 2);
    // The merged instance goes in at the head, before b.
    EXPECT_EQ(Elements(LayerOf(b)), "i" + std::to_string(c->id) + " i" + std::to_string(b->id));
    std::vector<int32_t> depths = Depths(Run_Room);
    // The list must stay ordered by rising depth from the head after all these moves.
    EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end()));
}

// layer_depth (no merging) lands in front of equal depths going toward the head and behind them
// going toward the tail.
TEST_F(InstancesOnLayers, LayerDepthLandsByDirectionAmongEqualDepths) {
    // A bare room is enough, as no instances take part. The list starts as low (10), a (50), b
    // (50), high (90).
    CRoom room;
    CLayer* low = Layer_CreateNamed(&room, 10, "low");
    CLayer* equalA = Layer_CreateNamed(&room, 50, "a");
    CLayer* equalB = Layer_CreateNamed(&room, 50, "b");
    CLayer* high = Layer_CreateNamed(&room, 90, "high");
    // The last argument turns merging off, so layers of equal depth stay separate. The order
    // becomes low, high, a, b.
    Layer_SetDepth(&room, high, 50, false);
    EXPECT_EQ(low->next, high) << "toward the head: before the layers already at 50";
    // Now low passes the three layers at 50, giving high, a, b, low.
    Layer_SetDepth(&room, low, 50, false);
    EXPECT_EQ(room.layers.tail, low) << "toward the tail: after them";
    EXPECT_EQ(equalB->next, low);
    EXPECT_EQ(room.layers.head, high);
    (void)equalA;
}

TEST_F(InstancesOnLayers, DeactivationMovesTheElementToTheTailAndActivationToTheHead) {
    Enter();
    CLayer* layer = Layer_CreateNamed(Run_Room, 5, "l");
    CInstance* instances[3];
    for (CInstance*& instance : instances) {
        instance = MakeInstance(5);
        // MakeInstance has already put the instance on a layer, and an instance can be on one
        // layer at a time, so it must leave that one before it joins the named layer.
        Layer_RemoveInstance(Run_Room, instance);
        Layer_AddInstanceToLayer(Run_Room, layer, instance);
    }
    const std::string a = "i" + std::to_string(instances[0]->id), b = "i" + std::to_string(instances[1]->id),
                      c = "i" + std::to_string(instances[2]->id);
    // Additions go to the head, so the instance made last comes first.
    ASSERT_EQ(Elements(layer), c + " " + b + " " + a);
    instances[2]->instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    // The flag tells which way the element moves and the list tells which instances to look at, so
    // both are set before the changes are applied.
    ActivationChangeList.Add(instances[2]);
    Run_ApplyActivationChanges();
    EXPECT_EQ(Elements(layer), b + " " + a + " " + c);
    instances[2]->instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
    ActivationChangeList.Add(instances[2]);
    Run_ApplyActivationChanges();
    EXPECT_EQ(Elements(layer), c + " " + b + " " + a);
}

TEST_F(InstancesOnLayers, AddingAnInstanceTwiceChangesNothing) {
    Enter();
    CInstance* instance = MakeInstance(7);
    CLayer* home = LayerOf(instance);
    CLayer* other = Layer_CreateNamed(Run_Room, 3, "other");
    // Pretend the flag was lost: the element still binds the instance.
    instance->instanceFlags &= ~INSTANCE_FLAG_LAYER_ELEMENT;
    ::testing::internal::CaptureStdout();
    // With the flag cleared, the refusal has to come from the existing element of this instance,
    // not from the flag.
    Layer_AddInstanceToLayer(Run_Room, other, instance);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Attempting to add instance " + std::to_string(instance->id) + " multiple times to a layer\n");
    EXPECT_EQ(home->elements.count, 1);
    EXPECT_EQ(other->elements.count, 0);
    // The flag is put back so that the removal below fails because of the wrong layer alone.
    instance->instanceFlags |= INSTANCE_FLAG_LAYER_ELEMENT;
    ::testing::internal::CaptureStdout();
    Layer_RemoveInstanceFromLayer(Run_Room, other, instance);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Layer system integrity compromised, instance " + std::to_string(instance->id) + " not on layer " +
                  std::to_string(other->id) + "\n");
    // The refused removal leaves the instance on its real layer.
    EXPECT_EQ(LayerOf(instance), home);
}

// A depth written in a Step handler queues the instance; the deferred changes after the step move
// its layer.
TEST_F(InstancesOnLayers, DepthWrittenInAStepMovesTheLayerInTheDeferredChanges) {
    constexpr int32_t kStepEvent = 3;
    // The 2 is the code index of the Step handler, which selects actions[2] below.
    Enter({}, {{kStepEvent, 0, 2}});
    CInstance* instance = MakeInstance(100);
    const int32_t layerId = instance->layer;
    actions[2] = [](TVObjectBase* self) {
        auto* me = static_cast<CInstance*>(self);
        me->depth = 90;
        // Writing the field through C++ does not queue anything, so the handler adds the instance
        // to the list itself.
        DepthChangeList.Add(me);
    };
    Event_PerformAll(kStepEvent, 0);
    EXPECT_EQ(Layer_FindByID(Run_Room, layerId)->depth, 100) << "nothing moves during the step";
    Run_ApplyDeferredChanges();
    // The instance is alone and moves by 10, less than 20, so the layer keeps its id and changes
    // its depth.
    EXPECT_EQ(instance->layer, layerId);
    EXPECT_EQ(Layer_FindByID(Run_Room, layerId)->depth, 90);
}

}  // namespace
