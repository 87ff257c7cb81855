// The reaper scene after a skin is bought at the bell, step by step as the game ticks: the reaper
// fades in walking to its soul, slashes it into a burst of particles, hands the new skin to the
// player, who may move again, and walks off fading out.
#include "game/PlayerRoom.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleSystemRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using harness::Value;

// Object and sound indices in the game's own data: the first two are used to create or find
// instances, the last to ask whether the sound is playing.
constexpr int kReaper = 40, kSkinCutIn = 323, kUnlockSound = 5;
constexpr int kWalk = 1140, kStand = 1141, kSlash = 1142;
// Expected positions are offsets from this start: the reaper stops at 2928 - 39 = 2889 and has
// reached 2889 + 20 = 2909 by step 150.
constexpr double kStartX = 2928, kStartY = 3536;
// Both are positions in the game's arrays, not runtime ids; ParticlesOfType looks the ids up.
constexpr int kBurstType = 18, kBurstSystem = 2;

Value Num(double number) { return PlayerRoom::Num(number); }

// A reaper made as the purchase makes it: the player frozen first.
struct Scene {
    // The freeze is set before the reaper exists, so a later unfrozen reading must come from the
    // scene itself. The soul is read straight after creation, so the reaper has to make it by
    // then.
    explicit Scene(PlayerRoom& room) : room(room) {
        room.SetGlobal("freeze_player", 1);
        reaper = room.Create(kStartX, kStartY, kReaper, "Objects_Middle");
        soul = int(room.Get(reaper, "reapers_soul"));
    }
    // Runs game ticks until the reaper's timer reads the step.
    void To(int step) {
        // The step is absolute: from timer 50, To(69) runs 19 ticks. Steps must not go backwards,
        // and the last check catches a timer that does not advance once per tick. A failed ASSERT
        // here leaves only this helper, and the test body goes on. The reaper must still exist, as
        // its timer is read before and after.
        const int now = int(room.Get(reaper, "timer"));
        ASSERT_LE(now, step);
        room.game.run(step - now);
        ASSERT_EQ(room.Get(reaper, "timer"), step);
    }
    bool Exists(int instance) { return room.Call("instance_exists", {Num(instance)}).Number() != 0; }
    bool Frozen() { return room.game.global("freeze_player").Number() != 0; }

    // Held by reference, so the room must outlive the scene.
    PlayerRoom& room;
    int reaper = 0, soul = 0;
};

// The particles of the type in the particle controller's system, over all its emitters.
int ParticlesOfType(PlayerRoom& room, int system, int type) {
    const Value systems = room.game.var(int(room.game.global("particle_controller").Number()), "systems");
    const int id = int(room.Call("array_get", {systems, Num(system)}).Number());
    // Particles carry the runtime type id, so the index is translated before comparing.
    const int typeId = int(room.Call("array_get", {room.game.global("part_types"), Num(type)}).Number());
    int count = 0;
    for (const auto& emitter : ParticleSystem_Get(id)->emitters) {
        for (size_t i = 0; i < emitter->particles.size(); ++i) count += emitter->particles[i].type == typeId ? 1 : 0;
    }
    return count;
}

void ClearParticles(PlayerRoom& room, int system) {
    const Value systems = room.game.var(int(room.game.global("particle_controller").Number()), "systems");
    room.Call("part_particles_clear", {room.Call("array_get", {systems, Num(system)})});
}

TEST(ReaperScene, WithThePlayerThereTheReaperSlashesItsSoulAndHandsOverTheSkin) {
    Level level;
    ASSERT_TRUE(level.entered);
    ASSERT_NE(level.id, 0);
    // The same object under a second name: room.Get reads a variable of a given instance,
    // level.Get one of the player.
    PlayerRoom& room = level;
    Scene scene(level);
    ASSERT_TRUE(scene.Exists(scene.soul));
    EXPECT_EQ(room.Get(scene.soul, "x"), kStartX - 70);
    EXPECT_EQ(room.Get(scene.soul, "y"), kStartY - 20);
    EXPECT_EQ(level.Call("layer_get_name", {Num(room.Get(scene.soul, "layer"))}).Text(), "Objects_Back");
    EXPECT_EQ(room.Get(scene.soul, "image_alpha"), 0);
    EXPECT_EQ(room.Get(scene.reaper, "sprite_index"), kWalk);
    EXPECT_EQ(room.Get(scene.reaper, "image_xscale"), -1);
    EXPECT_EQ(room.Get(scene.reaper, "image_alpha"), 0);
    EXPECT_EQ(room.Get(scene.reaper, "timepoint_despawn"), 150);

    scene.To(20);
    EXPECT_NEAR(room.Get(scene.soul, "image_alpha"), 1, 1e-6) << "the soul fades in over 20 ticks";
    scene.To(30);
    EXPECT_EQ(room.Get(scene.reaper, "x"), kStartX) << "it waits unseen";
    EXPECT_EQ(room.Get(scene.reaper, "image_alpha"), 0);
    // The pair of steps 49 and 50 pins the tick on which the fade ends; an even fade over 20 ticks
    // would stand at 0.95 here.
    scene.To(49);
    EXPECT_LT(room.Get(scene.reaper, "image_alpha"), 0.99);
    scene.To(50);
    EXPECT_NEAR(room.Get(scene.reaper, "image_alpha"), 1, 1e-6);
    scene.To(69);
    EXPECT_EQ(room.Get(scene.reaper, "sprite_index"), kWalk);
    scene.To(70);
    EXPECT_EQ(room.Get(scene.reaper, "sprite_index"), kStand);
    EXPECT_EQ(room.Get(scene.reaper, "x"), kStartX - 39);

    scene.To(89);
    EXPECT_TRUE(scene.Exists(scene.soul));
    // Emptied one tick before the slash, so the 50 counted at step 90 all appeared during that
    // tick.
    ClearParticles(level, kBurstSystem);
    scene.To(90);
    EXPECT_FALSE(scene.Exists(scene.soul));
    EXPECT_EQ(ParticlesOfType(level, kBurstSystem, kBurstType), 50);
    EXPECT_EQ(room.Get(scene.reaper, "sprite_index"), kSlash);
    EXPECT_EQ(room.Get(scene.reaper, "slashing"), 1);
    // The slash plays once, then it stands again.
    scene.To(129);
    EXPECT_EQ(room.Get(scene.reaper, "sprite_index"), kStand);
    EXPECT_EQ(room.Get(scene.reaper, "slashing"), 0);
    // One tick before the handover nothing has changed yet, which fixes the unfreezing and the
    // cut-in to step 130 exactly.
    EXPECT_TRUE(scene.Frozen());
    EXPECT_TRUE(level.game.instances(kSkinCutIn).empty());

    scene.To(130);
    EXPECT_FALSE(scene.Frozen());
    const std::vector<int> cutIns = level.game.instances(kSkinCutIn);
    ASSERT_EQ(cutIns.size(), 1u);
    EXPECT_EQ(room.Get(cutIns[0], "x"), level.Get("x"));
    EXPECT_EQ(room.Get(cutIns[0], "y"), level.Get("y") - 20) << "made 10 above the player, it lifts itself to 20";
    EXPECT_EQ(room.Get(cutIns[0], "sprite_index"), level.Call("scr_get_skin_sprite_idle_last").Number());
    EXPECT_EQ(level.Call("layer_get_name", {Num(room.Get(cutIns[0], "layer"))}).Text(), "GUI");
    EXPECT_NE(level.Call("audio_is_playing", {Num(kUnlockSound)}).Number(), 0) << "the unlock sound with the skin";
    EXPECT_EQ(room.Get(scene.reaper, "sprite_index"), kWalk);
    EXPECT_EQ(room.Get(scene.reaper, "image_xscale"), 1);

    scene.To(150);
    // 20 pixels back to the right in the 20 steps since 130, and still opaque: the fade out begins
    // only now, at timepoint_despawn.
    EXPECT_EQ(room.Get(scene.reaper, "x"), kStartX - 39 + 20);
    EXPECT_NEAR(room.Get(scene.reaper, "image_alpha"), 1, 1e-6);
    scene.To(169);
    EXPECT_GT(room.Get(scene.reaper, "image_alpha"), 0.01);
    // A plain tick instead of To(170), which would read the timer of a reaper that is already
    // gone.
    level.game.run(1);
    EXPECT_FALSE(scene.Exists(scene.reaper)) << "gone at step 170";
}

TEST(ReaperScene, WithoutAPlayerItStillUnfreezesAndLeavesWithNoCutIn) {
    PlayerRoom room;
    ASSERT_TRUE(room.Enter());
    room.game.run(1);
    // The player goes before the reaper is made, so the whole scene runs without one.
    room.Call("instance_destroy", {Num(PlayerRoom::kPlayer)});
    Scene scene(room);
    scene.To(129);
    // The release keeps its step, 130, even with nobody to receive the skin.
    EXPECT_TRUE(scene.Frozen());
    scene.To(130);
    EXPECT_FALSE(scene.Frozen());
    EXPECT_TRUE(room.game.instances(kSkinCutIn).empty());
    scene.To(169);
    room.game.run(1);
    EXPECT_FALSE(scene.Exists(scene.reaper));
}

}  // namespace
