// A probe object that drives particles through the builtins the way the game's effects do: its
// own types, a system on a named layer that it updates in its Step and draws in its Draw, streams,
// bursts and clears, and everything destroyed again at Room End.
#include "ParticleAssetWorld.h"
#include "ParticleSprites.h"

#include "core/frame/FrameLoop.h"
#include "core/objects/Event.h"
#include "graphics/bitmaps/EmbeddedImageTable.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/drawing/ShapeDraw.h"
#include "layers/OpenDisplay.h"
#include "layers/rendering/LayerRendering.h"
#include "support/ImageCompare.h"

#include <optional>

namespace {

// Runs four event handlers that call the particle builtins by name and share their handles through
// the fixture's members. These codes are the link: ProbeHandlers stores each handler in actions
// under its code, and EnterProbeRooms gives the object events that carry the same codes. The
// handlers must be in place before the room starts, because its Create event makes the types, the
// system and the emitters. The test then runs frames, compares one drawn picture and changes room,
// and Room End has to bring the system and type counts back to where they were.
enum ProbeCode { PROBE_CREATE = 0, PROBE_STEP = 1, PROBE_DRAW = 2, PROBE_ROOM_END = 3 };

class ParticleProbeTest : public ParticleAssetWorld {
protected:
    void SetUp() override {
        ParticleAssetWorld::SetUp();
        EmbeddedImages_Set(g_EmbeddedImageTable, g_EmbeddedImageTableSize);
        g_VisibleBounds = {0, 0, 64, 48};
    }
    void TearDown() override {
        // The sprites go before the base class tears down, because their destructor looks each one
        // up in the sprite table to free its textures.
        sprites_.reset();
        ParticleAssetWorld::TearDown();
    }

    // The probe's handlers; the builtins see only numbers and the layer's name.
    void ProbeHandlers(int32_t spriteIndex) {
        // The handlers run after this method has returned, so the sprite index is captured by
        // value.
        actions[PROBE_CREATE] = [this, spriteIndex](TVObjectBase*) {
            spark_ = Number("part_type_create");
            Number("part_type_sprite", {spark_, double(spriteIndex), 1.0, 0.0, 0.0});
            // Each spark starts between 1 and 1.5 and loses 0.02 a step, 0.8 over its 40 steps, so
            // the size stays above zero to the end.
            Number("part_type_size", {spark_, 1.0, 1.5, -0.02, 0.0});
            Number("part_type_color2", {spark_, double(0xFFFFFF), double(0x40FFFF)});
            Number("part_type_speed", {spark_, 0.5, 1.0, 0.0, 0.0});
            Number("part_type_direction", {spark_, 30.0, 150.0, 0.0, 0.0});
            Number("part_type_gravity", {spark_, 0.05, 270.0});
            // Both lives, 40 here and 30 for the puffs, outlast the 24 frames of the test, so no
            // particle has died of age when the picture is taken.
            Number("part_type_life", {spark_, 40.0, 40.0});
            puff_ = Number("part_type_create");
            Number("part_type_shape", {puff_, 1.0});
            Number("part_type_size", {puff_, 0.05, 0.08, 0.0, 0.0});
            Number("part_type_color1", {puff_, double(0xFF8040)});
            Number("part_type_alpha3", {puff_, 0.6, 0.4, 0.1});
            Number("part_type_speed", {puff_, 0.3, 0.6, 0.0, 0.0});
            Number("part_type_direction", {puff_, 80.0, 100.0, 0.0, 0.0});
            Number("part_type_life", {puff_, 30.0, 30.0});
            Number("part_type_blend", {puff_, 1.0});
            system_ = Number("part_system_create_layer", {std::string("fx")});
            // With both automatic passes off, the probe's Step and Draw are what advance and draw
            // the system; left on, it would be handled a second time in each frame.
            Number("part_system_automatic_update", {system_, 0.0});
            Number("part_system_automatic_draw", {system_, 0.0});
            stream_ = Number("part_emitter_create", {system_});
            Number("part_emitter_region", {system_, stream_, 8.0, 24.0, 38.0, 44.0, 0.0, 0.0});
            Number("part_emitter_stream", {system_, stream_, puff_, 1.0});
            const double burst = Number("part_emitter_create", {system_});
            Number("part_emitter_region", {system_, burst, 36.0, 56.0, 8.0, 24.0, 1.0, 0.0});
            Number("part_emitter_burst", {system_, burst, spark_, 6.0});
            // The six sparks outlive their emitter, which is left dying until they are gone.
            Number("part_emitter_destroy", {system_, burst});
        };
        actions[PROBE_STEP] = [this](TVObjectBase*) {
            Number("part_system_update", {system_});
            // A second wave: the first is cleared away and a new burst comes from the stream's region.
            if (++steps_ == 10) {
                // The clear has to come before the burst, or it would take the four new sparks
                // with it.
                Number("part_particles_clear", {system_});
                Number("part_emitter_burst", {system_, stream_, spark_, 4.0});
            }
        };
        actions[PROBE_DRAW] = [this](TVObjectBase*) { Number("part_system_drawit", {system_}); };
        actions[PROBE_ROOM_END] = [this](TVObjectBase*) {
            // Types belong to no system and survive its destruction, so each needs a call of its
            // own for the type count to return to its starting value.
            Number("part_system_destroy", {system_});
            Number("part_type_destroy", {spark_});
            Number("part_type_destroy", {puff_});
        };
    }

    // Rooms "rm0" (the probe on "Instances" below layer "fx") and an empty "rm1".
    void EnterProbeRooms() {
        datafile::RoomDef probeRoom = world::RoomOf({0});
        probeRoom.name = "rm0";
        datafile::RoomLayerDef instances = LayerDef("Instances", 1, datafile::RoomLayerDef::INSTANCES, 0);
        instances.instances = {100001};
        // Create finds this layer by the name "fx", and the test checks the id 7.
        probeRoom.layers = {LayerDef("fx", 7, datafile::RoomLayerDef::INSTANCES, -10), instances};
        // The second room holds no object, so nothing there makes new systems or types before the
        // counts are compared.
        datafile::RoomDef next = world::RoomOf({});
        next.name = "rm1";
        const std::vector<datafile::EventDef> events = {{EVENT_CREATE, 0, PROBE_CREATE},
                                                         {EVENT_STEP, 0, PROBE_STEP},
                                                         {EVENT_DRAW, 0, PROBE_DRAW},
                                                         {EVENT_OTHER, EVENT_OTHER_ROOM_END, PROBE_ROOM_END}};
        ASSERT_TRUE(Load({world::ObjectOf("obj_probe", events)}, {probeRoom, next}));
        Start(0);
        ASSERT_NE(Run_Room, nullptr);
    }

    // Optional so that TearDown can destroy it early; a plain member would live until the fixture
    // itself is destroyed.
    std::optional<ParticleSprites> sprites_{std::in_place};
    // The handles are -1 until Create has run, which lets the test tell whether it did.
    double spark_ = -1, puff_ = -1, system_ = -1, stream_ = -1;
    int steps_ = 0;
};

TEST_F(ParticleProbeTest, TheProbeDrawsItsOwnSystemAndLeavesNothingBehind) {
    OpenDisplay display;
    const int32_t systemsBefore = ParticleCounts_Systems(), typesBefore = ParticleCounts_Types();
    ProbeHandlers(sprites_->TwoFrameSprite());
    EnterProbeRooms();
    // A failed assertion inside EnterProbeRooms returns from that method alone, so this one stops
    // the test if Create never ran.
    ASSERT_GE(system_, 0);
    EXPECT_EQ(Number("part_system_get_layer", {system_}), 7);
    for (int frame = 0; frame < 24; ++frame) Run_Update();
    // The second burst accounts for four sparks, so more than four means that the stream went on
    // emitting after the clear.
    EXPECT_GT(Number("part_particles_count", {system_}), 4) << "the second burst and the stream";
    display.Frame([] {
        GR_Draw_Clear(0xFF202020u);
        Draw_Layers();
    });
    EXPECT_TRUE(testimage::MatchesGolden(display.BackBuffer(), "particles_probe", {2, 8}));
    Run_SwitchRoom(1);
    EXPECT_FALSE(ParticleSystem_Exists(int32_t(system_)));
    EXPECT_EQ(ParticleCounts_Systems(), systemsBefore);
    EXPECT_EQ(ParticleCounts_Types(), typesBefore);
}

}  // namespace
