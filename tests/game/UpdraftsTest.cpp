// Updrafts and parachutes as the level meets them: the particles an updraft streams for its size
// and world, the push that the player takes from each kind, the parachute's return home and bob,
// and the forest level whose shaft lifts the player onto a ledge.
#include "game/PlayerRoom.h"
#include "simulation/particles/ParticleType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using harness::Value;

constexpr int kUpdraft = 53, kUpdraftUp = 516, kUpdraftLeft = 518, kParachute = 16;
constexpr int kForestAir = 37;

// An instance stretched to the size given before its Create runs, as a room places it.
int Stretched(PlayerRoom& room, int object, double x, double y, double width, double height) {
    const std::string scale =
        "{\"image_xscale\": " + std::to_string(width / 16) + ", \"image_yscale\": " + std::to_string(height / 16) + "}";
    return int(room.Call("instance_create_layer", {PlayerRoom::Num(x), PlayerRoom::Num(y), PlayerRoom::Text("Main"),
                                                   PlayerRoom::Num(object), room.Call("json_parse", {PlayerRoom::Text(scale)})})
                   .Number());
}

class UpdraftsTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& Room() { return *room_; }
    void TearDown() override {
        for (int object : {kUpdraft, kParachute}) Room().Call("instance_destroy", {PlayerRoom::Num(object)});
    }
};

TEST_F(UpdraftsTest, TheParticlesFollowTheUpdraftsSize) {
    const struct {
        double width, height;
        double lifetime, amount;
    } kSizes[] = {
        {16, 64, 22, -20}, {32, 64, 22, -10}, {48, 16, 6, -6}, {64, 160, 54, -5}, {320, 64, 22, 1}, {480, 64, 22, 2},
    };
    for (const auto& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        const int updraft = Stretched(Room(), kUpdraft, 100, 100, s.width, s.height);
        EXPECT_EQ(Room().Get(updraft, "particle_lifetime"), s.lifetime);
        EXPECT_EQ(Room().Get(updraft, "amount"), s.amount);
        EXPECT_NEAR(Room().Get(updraft, "image_alpha"), 0.4, 1e-6);
        const CParticleType* small = ParticleType_Get(int(Room().Get(updraft, "part_lava")));
        const CParticleType* big = ParticleType_Get(int(Room().Get(updraft, "part_lava_big")));
        ASSERT_TRUE(small && big);
        for (const CParticleType* type : {small, big}) {
            EXPECT_EQ(type->lifeMin, s.lifetime - 5);
            EXPECT_EQ(type->lifeMax, s.lifetime + 5);
            EXPECT_EQ(type->speedMin, 3);
            EXPECT_EQ(type->directionMin, 90);
            EXPECT_EQ(type->directionWiggle, 15);
        }
        EXPECT_EQ(small->sizeMax, 1);
        EXPECT_EQ(big->sizeMin, 2);
        EXPECT_EQ(big->sizeMax, 2);
        Room().Call("instance_destroy", {PlayerRoom::Num(updraft)});
    }
}

TEST_F(UpdraftsTest, TheDeathRealmsUpdraftsStreamItsOwnDots) {
    const Value manager = Room().game.global("manager");
    const struct {
        double world, sprite;
    } kWorlds[] = {{4, 342}, {0, 553}, {1, 553}, {3, 553}};
    for (const auto& w : kWorlds) {
        SCOPED_TRACE(w.world);
        Room().Call("variable_instance_set", {manager, PlayerRoom::Text("current_world"), PlayerRoom::Num(w.world)});
        const int updraft = Room().Create(100, 100, kUpdraftUp, "Main");
        EXPECT_EQ(Room().Get(updraft, "_particle_sprite"), w.sprite);
        EXPECT_EQ(ParticleType_Get(int(Room().Get(updraft, "part_lava")))->sprite, w.sprite);
        Room().Call("instance_destroy", {PlayerRoom::Num(updraft)});
    }
    Room().Call("variable_instance_set", {manager, PlayerRoom::Text("current_world"), PlayerRoom::Num(0)});
}

// The parachute is placed by the test; the manager's ticks run its update.
TEST_F(UpdraftsTest, AMovedParachuteReturnsATenthOfTheWayATick) {
    const int parachute = Room().Create(300, 100, kParachute, "Main");
    EXPECT_EQ(Room().Get(parachute, "x_pos"), 300);
    const double offset = Room().Get(parachute, "offset");
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, 1.5);
    Room().Set(parachute, "x", 400);
    Room().game.run(1);
    EXPECT_NEAR(Room().Get(parachute, "x"), 390, 1e-4);
    Room().game.run(1);
    EXPECT_NEAR(Room().Get(parachute, "x"), 381, 1e-4);
    EXPECT_NEAR(Room().Get(parachute, "y"), 100, 1e-4) << "straight back along its way";
}

TEST_F(UpdraftsTest, TheParachuteBobsFourPixelsEveryNinetyTicks) {
    const int parachute = Room().Create(300, 100, kParachute, "Main");
    Room().Set(parachute, "offset", 0);
    const auto waveAt = [&](double tick) {
        Room().SetGlobal("game_tick", tick);
        Room().CallAs(parachute, "event_user", {PlayerRoom::Num(2)});
        return Room().Get(parachute, "wave");
    };
    EXPECT_NEAR(waveAt(0), 0, 1e-9);
    EXPECT_NEAR(waveAt(22.5), 4, 1e-9) << "its lowest point, y growing downwards";
    EXPECT_NEAR(waveAt(45), 0, 1e-9);
    EXPECT_NEAR(waveAt(67.5), -4, 1e-9);
    for (double tick = 0; tick < 90; tick += 7) EXPECT_LE(std::fabs(waveAt(tick)), 4) << tick;
    EXPECT_EQ(Room().Get(parachute, "x"), 300) << "the bob leaves the position alone";
    EXPECT_EQ(Room().Get(parachute, "y"), 100);
}

// The player hovers where gravity does not change its speed, inside an updraft that covers it.
TEST(UpdraftPushTest, OnlyADirectedUpdraftPushesThePlayer) {
    Level level;
    ASSERT_TRUE(level.entered);
    const struct {
        const char* what;
        int object;
        double hsp, vsp;
    } kKinds[] = {
        {"a plain updraft", kUpdraft, 0, 0},
        {"an updraft to the left", kUpdraftLeft, -0.4, 0},
        {"an upward updraft", kUpdraftUp, 0, -0.4},
    };
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.what);
        const int updraft = Stretched(level, k.object, 256, 96, 96, 96);
        for (int tick = 1; tick <= 2; ++tick) {
            level.Hover(300, 150);
            level.game.run(1);
            EXPECT_NEAR(level.Get("hsp"), k.hsp, 1e-9);
            EXPECT_NEAR(level.Get("vsp"), k.vsp, 1e-9);
        }
        level.Call("instance_destroy", {PlayerRoom::Num(updraft)});
    }
}

// From the spawn the player walks right into the shaft, rides it up past the wall of the ledge
// and comes down on the ledge, whose top lies at y = 208.
TEST(UpdraftPushTest, TheForestShaftLiftsThePlayerOntoTheLedge) {
    Level level("frame 4 hold D 400\n", kForestAir);
    ASSERT_TRUE(level.entered);
    const double start = level.Get("y");
    bool rose = false;
    ASSERT_TRUE(level.game.run_until(
        [&] {
            rose = rose || level.Get("y") < start - 48;
            return rose && level.Get("ondownwall") == 1;
        },
        400));
    EXPECT_EQ(level.Get("y"), 196) << "feet on the ledge";
    EXPECT_GT(level.Get("x"), 128) << "past the shaft";
    EXPECT_EQ(level.Get("gravflip"), 1);
}

// Every visit makes the updrafts' particle types anew; leaving the room frees them.
TEST(UpdraftPushTest, VisitsOfTheForestLevelLeaveNoParticleTypesBehind) {
    Level level({}, kForestAir);
    ASSERT_TRUE(level.entered);
    level.game.goto_room(kForestAir);
    level.game.run(2);
    const int types = ParticleType_Count();
    for (int visit = 0; visit < 50; ++visit) {
        level.game.goto_room(kForestAir);
        level.game.run(2);
    }
    ASSERT_EQ(level.game.room(), kForestAir);
    EXPECT_EQ(ParticleType_Count(), types);
}

}  // namespace
