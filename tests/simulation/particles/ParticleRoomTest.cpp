// Particle systems on room layers: where they are made, how depth and layer changes move them, how
// they cross room changes, and the step that updates them.
#include "ParticleRoomWorld.h"

#include "core/frame/FrameLoop.h"
#include "core/rooms/DeferredChanges.h"

namespace {

using ParticleRoomTest = ParticleRoomWorld;

// Checks the tie between a particle system and the layer element that stands for it in the running
// room. EnterRooms loads the rooms and starts the first; LayerOf then looks the element up again
// on each call, so it shows where the system sits at that moment. A depth change waits for
// Run_ApplyDeferredChanges, while a layer change takes effect at once. A room change drops systems
// that are not persistent and gives the others a new place, by layer name or by depth.
TEST_F(ParticleRoomTest, SystemsAreMadeOnTheirLayerOrAtDepthZero) {
    EnterRooms({{LayerDef("fx", 7, 0, 100)}});
    const int32_t onLayer = ParticleSystem_Create(7, false);
    ASSERT_GE(onLayer, 0);
    ASSERT_NE(LayerOf(onLayer), nullptr);
    EXPECT_EQ(LayerOf(onLayer)->id, 7);
    EXPECT_EQ(ParticleSystem_GetLayer(onLayer), 7);
    EXPECT_EQ(ParticleSystem_GetDepth(onLayer), 100);
    EXPECT_EQ(ElementOf(onLayer)->system, onLayer);
    // A layer id of -1 asks for no particular layer, and the system gets a dynamic one at depth 0.
    const int32_t dynamic = ParticleSystem_Create(-1, false);
    ASSERT_NE(LayerOf(dynamic), nullptr);
    EXPECT_TRUE(LayerOf(dynamic)->dynamic);
    EXPECT_EQ(LayerOf(dynamic)->depth, 0);
    EXPECT_EQ(ParticleSystem_Create(99, false), -1) << "no such layer";
    EXPECT_EQ(ParticleCounts_Systems(), 2);
    g_GameData.version2 = false;
    EXPECT_EQ(ParticleSystem_Create(-1, false), -1) << "older data has no layers";
    // The flag is global, so it is set back before the remaining checks use layers.
    g_GameData.version2 = true;
    ParticleSystem_Destroy(onLayer);
    EXPECT_EQ(Layer_FindByID(Run_Room, 7)->elements.count, 0) << "the element goes with the system";
}

TEST_F(ParticleRoomTest, DepthAndLayerChangesMoveTheElement) {
    EnterRooms({{LayerDef("fx", 7, 0, 100), LayerDef("top", 8, 0, -50)}});
    const int32_t system = ParticleSystem_Create(7, false);
    ParticleSystem_SetDepth(system, 30);
    // Of two changes made before the deferred point the later one counts: the element goes
    // straight to depth 40.
    ParticleSystem_SetDepth(system, 40);
    EXPECT_EQ(LayerOf(system)->id, 7) << "moved only at the deferred point";
    Run_ApplyDeferredChanges();
    EXPECT_TRUE(LayerOf(system)->dynamic);
    EXPECT_EQ(LayerOf(system)->depth, 40);
    EXPECT_EQ(Layer_FindByID(Run_Room, 7)->elements.count, 0);
    ParticleSystem_SetLayer(system, 8);
    EXPECT_EQ(LayerOf(system)->id, 8);
    // The system takes over the depth of the layer it is put on, replacing the 40 set before.
    EXPECT_EQ(ParticleSystem_GetDepth(system), -50);
    ParticleSystem_Clear(system, true);
    EXPECT_EQ(LayerOf(system)->depth, 0) << "a cleared system goes back to depth 0";
    EXPECT_EQ(ParticleSystem_GetDepth(system), 0);
}

TEST_F(ParticleRoomTest, APersistentSystemFollowsItsLayerNameIntoTheNextRooms) {
    EnterRooms({{LayerDef("fx", 7, 0, 100)}, {LayerDef("FX", 20, 0, 50)}, {LayerDef("other", 30, 0, 10)}});
    const int32_t kept = ParticleSystem_Create(7, true);
    const int32_t dropped = ParticleSystem_Create(7, false);
    const int32_t type = ParticleType_Create();
    ParticleSystem_CreateParticles(kept, 0, 0, type, 5);
    Run_SwitchRoom(1);
    EXPECT_FALSE(ParticleSystem_Exists(dropped));
    ASSERT_TRUE(ParticleSystem_Exists(kept));
    ASSERT_NE(LayerOf(kept), nullptr);
    EXPECT_EQ(LayerOf(kept)->id, 20) << "the layer of the same name, compared without case";
    EXPECT_EQ(ParticleSystem_CountParticles(kept), 5);
    Run_SwitchRoom(2);
    ASSERT_NE(LayerOf(kept), nullptr);
    // The name is "FX" and not "fx" because the system remembers the layer it last sat on, the one
    // in the second room.
    EXPECT_STREQ(LayerOf(kept)->name, "FX") << "made when missing";
    EXPECT_FALSE(LayerOf(kept)->dynamic);
    // Following the name left the system's own depth alone: it is still the 100 of its first
    // layer, not the 50 of "FX".
    EXPECT_EQ(LayerOf(kept)->depth, 100) << "at the system's depth";
}

TEST_F(ParticleRoomTest, ASystemOnADynamicLayerComesBackAtItsDepth) {
    EnterRooms({{}, {}});
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(system, -20);
    // Applied before the switch, so that the system leaves the first room already on a dynamic
    // layer at -20.
    Run_ApplyDeferredChanges();
    Run_SwitchRoom(1);
    ASSERT_NE(LayerOf(system), nullptr);
    EXPECT_TRUE(LayerOf(system)->dynamic);
    EXPECT_EQ(LayerOf(system)->depth, -20);
}

TEST_F(ParticleRoomTest, TheStepUpdatesSystemsThatUpdateAutomatically) {
    EnterRooms({{}});
    const int32_t type = ParticleType_Create();
    ParticleType_SetSpeed(type, 1, 1, 0, 0);
    const int32_t automatic = ParticleSystem_Create(-1, false);
    const int32_t manual = ParticleSystem_Create(-1, false);
    ParticleSystem_SetAutoUpdate(manual, false);
    // One particle each at x 0, moving 1 a step: two updates take the automatic one to 2 and leave
    // the manual one at 0.
    for (int32_t system : {automatic, manual}) ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    Run_Update();
    Run_Update();
    EXPECT_EQ(ParticleSystem_GetEmitter(automatic, 0)->particles[0].x, 2);
    EXPECT_EQ(ParticleSystem_GetEmitter(manual, 0)->particles[0].x, 0);
}

}  // namespace
