// Gravity gates and screen wrap on a probe mover in the first level: which moves cross a gate's
// centre line, what one crossing plays, and how a mover that left the camera zone comes back in
// from the other side; then the moon level whose gates the player walks through.
#include "game/PlayerRoom.h"
#include "simulation/particles/ParticleType.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::Value;

constexpr int kProbe = 44, kGate = 514, kFlipper = 515;
constexpr int kGateSound = 38;

class GravityGatesTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& Room() { return *room_; }
    void TearDown() override {
        for (int object : {kGate, kFlipper, kProbe}) Room().Call("instance_destroy", {PlayerRoom::Num(object)});
    }
    // A mover that was at (fromX, fromY) at its last test and stands at (x, y) now.
    int Mover(double fromX, double fromY, double x, double y) {
        const int mover = Room().Create(x, y, kProbe, "Main");
        Room().Set(mover, "xprev", fromX);
        Room().Set(mover, "yprev", fromY);
        Room().Set(mover, "gravflip", 1);
        return mover;
    }
    // A gate's band 16 pixels wide, with its top left corner at (x, y).
    int Gate(double x, double y, int object = kGate) { return Room().Create(x, y, object, "Main"); }
    // The gate sounds that the test plays, counted by the voice ids handed out meanwhile: no other
    // sound plays while the test calls the game's scripts between two frames.
    template <class Body>
    int GateSounds(Body&& body) {
        const double before = Play();
        body();
        const double after = Play();
        Room().Call("audio_stop_all");
        return int(after - before) - 1;
    }
    double Play() {
        return Room().Call("audio_play_sound", {PlayerRoom::Num(kGateSound), PlayerRoom::Num(100), PlayerRoom::Num(0)}).Number();
    }
    void Test(int mover) { Room().CallAs(mover, "scr_handle_gravitygates"); }
    double Get(int instance, const char* name) { return Room().Get(instance, name); }
};

// The gate at x = 200 has its centre line at m = 208; a position on the line is its left side.
TEST_F(GravityGatesTest, OnlyAMoveAcrossTheCentreLineFlipsGravity) {
    Gate(200, 100);
    const struct {
        const char* what;
        double fromX, fromY, x, y;
        bool flips;
    } kMoves[] = {
        {"from m + 1 onto the line", 209, 108, 208, 108, true},
        {"from the line to m + 1", 208, 108, 209, 108, true},
        {"from m - 1 onto the line", 207, 108, 208, 108, false},
        {"right across, far past both edges", 150, 108, 260, 110, true},
        {"left across, from below the band into it", 230, 130, 190, 100, true},
        {"straight down the centre line", 208, 80, 208, 130, false},
        {"through the box's left corner only", 196, 104, 204, 96, false},
        {"the same line but above the band", 190, 60, 230, 60, false},
    };
    for (const auto& m : kMoves) {
        SCOPED_TRACE(m.what);
        const int mover = Mover(m.fromX, m.fromY, m.x, m.y);
        const int sounds = GateSounds([&] { Test(mover); });
        EXPECT_EQ(Get(mover, "gravflip"), m.flips ? -1 : 1);
        EXPECT_EQ(sounds, m.flips ? 1 : 0);
        EXPECT_EQ(Get(mover, "xprev"), m.x) << "the next test starts where the mover stands";
        EXPECT_EQ(Get(mover, "yprev"), m.y);
        Room().Call("instance_destroy", {PlayerRoom::Num(mover)});
    }
}

TEST_F(GravityGatesTest, TwoGatesInOneMoveFlipTwiceAndAFlipperIsAGate) {
    Gate(200, 100);
    Gate(240, 100, kFlipper);
    EXPECT_NEAR(Get(Room().game.instances(kFlipper)[0], "image_alpha"), 0.3, 1e-6) << "the flipper is drawn faint";
    const int mover = Mover(190, 108, 260, 108);
    EXPECT_EQ(GateSounds([&] { Test(mover); }), 2);
    EXPECT_EQ(Get(mover, "gravflip"), 1) << "back to the gravity it had";

    // Back over the flipper alone, one tick later, and back again the tick after.
    Room().Set(mover, "x", 230);
    Test(mover);
    EXPECT_EQ(Get(mover, "gravflip"), -1);
    Room().Set(mover, "x", 250);
    Test(mover);
    EXPECT_EQ(Get(mover, "gravflip"), 1);
}

TEST_F(GravityGatesTest, AfterAWrapTheNextTestSeesNoJump) {
    Gate(200, 100);
    Room().SetGlobal("campoint_x", 0);
    Room().SetGlobal("campoint_width", 640);
    Room().SetGlobal("campoint_y", 0);
    Room().SetGlobal("campoint_height", 360);
    // Put across the gate in one jump, as a portal or a wrap puts a mover.
    const int mover = Mover(150, 108, 260, 108);
    Room().CallAs(mover, "scr_handle_screenwrap");
    Test(mover);
    EXPECT_EQ(Get(mover, "gravflip"), 1);
}

// The camera zone is the room, 640 by 360 from the origin; the span reaches 8 pixels past it on
// every side.
TEST_F(GravityGatesTest, TheWrapFoldsTheMoverIntoTheWidenedZone) {
    Room().SetGlobal("campoint_x", 0);
    Room().SetGlobal("campoint_width", 640);
    Room().SetGlobal("campoint_y", 0);
    Room().SetGlobal("campoint_height", 360);
    const struct {
        const char* what;
        double x, y, wrappedX, wrappedY;
    } kPlaces[] = {
        {"past the right end", 648, 100, -8, 100},
        {"past the left end", -9, 100, 647, 100},
        {"on the left end", -8, 100, -8, 100},
        {"past the bottom", 300, 368, 300, -8},
        {"two spans out to the right", 648 + 656, 100, -8, 100},
        {"two spans out above", 300, -9 - 376, 300, 367},
        {"inside", 300.5, 200.25, 300.5, 200.25},
    };
    for (const auto& p : kPlaces) {
        SCOPED_TRACE(p.what);
        const int mover = Mover(0, 0, p.x, p.y);
        Room().CallAs(mover, "scr_handle_screenwrap");
        EXPECT_EQ(Get(mover, "x"), p.wrappedX);
        EXPECT_EQ(Get(mover, "y"), p.wrappedY);
        EXPECT_EQ(Get(mover, "xprev"), p.wrappedX);
        EXPECT_EQ(Get(mover, "yprev"), p.wrappedY);
        Room().Call("instance_destroy", {PlayerRoom::Num(mover)});
    }

    // A zone that is not at the origin: the span follows it.
    Room().SetGlobal("campoint_x", 640);
    const int mover = Mover(0, 0, 1290, 100);
    Room().CallAs(mover, "scr_handle_screenwrap");
    EXPECT_EQ(Get(mover, "x"), 634);
}

TEST_F(GravityGatesTest, EveryWrapZoneMakesItsOwnSparkType) {
    const int before = ParticleType_Count();
    const int first = int(Room().Call("scr_create_screenwrap_particle", {PlayerRoom::Num(90)}).Number());
    const int second = int(Room().Call("scr_create_screenwrap_particle", {PlayerRoom::Num(90)}).Number());
    EXPECT_NE(first, second);
    EXPECT_EQ(ParticleType_Count(), before + 2);
    const CParticleType* type = ParticleType_Get(first);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->sprite, 163);
    EXPECT_EQ(type->directionMin, 90);
    EXPECT_EQ(type->directionMax, 90);
    EXPECT_EQ(type->lifeMin, 120);
    EXPECT_EQ(type->lifeMax, 120);
    EXPECT_EQ(type->colour[0], 0xf9cd00) << "red 0, green 205, blue 249";
    for (int t : {first, second}) Room().Call("part_type_destroy", {PlayerRoom::Num(t)});
}

// The moon level: half gravity, and the first gate's centre line at x = 136 across the floor path.
TEST(GravityGatesLevelTest, WalkingThroughTheFirstMoonGateSendsThePlayerToTheCeiling) {
    constexpr int kMoonLanding = 85;
    Level level("frame 4 hold D 92\n", kMoonLanding);
    ASSERT_TRUE(level.entered);
    EXPECT_EQ(level.game.global("grav").Number(), 0.5);
    ASSERT_TRUE(level.game.run_until([&] { return level.Get("gravflip") == -1; }, 150));
    EXPECT_GT(level.Get("x"), 136);
    EXPECT_LE(level.Get("xprev"), 137);
    // Falling upwards at half gravity, it comes to rest under the ceiling, whose cells end at y = 16.
    ASSERT_TRUE(level.game.run_until([&] { return level.Get("vsp") == 0 && level.Get("y") < 100; }, 200));
    level.game.run(30);
    EXPECT_EQ(level.Get("y"), 22);
    EXPECT_EQ(level.Get("gravflip"), -1);
    EXPECT_LT(level.Get("x"), 272) << "short of the second gate";
    level.Call("screen_save", {PlayerRoom::Text("moon.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "moon.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_85_ceiling"));
}

// A gate three tiles high, held still at frame 0 in the open air of the moon level: each tile shows
// the band one frame further on, its light stripe two rows lower than in the tile above.
TEST(GravityGatesLevelTest, AGateDrawsItsBandATileAtATimeDownItsHeight) {
    Level level({}, 85);
    ASSERT_TRUE(level.entered);
    const int gate = level.Create(448, 48, kGate, "Main");
    level.Set(gate, "image_yscale", 3);
    level.Set(gate, "_image_speed", 0);
    level.Set(gate, "_image_index", 0);
    level.game.run(1);
    level.Call("screen_save", {PlayerRoom::Text("gate.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "gate.png", &image));
    const uint32_t band = image.At(456, 48 + 10);
    for (int tile = 0; tile < 3; ++tile) {
        SCOPED_TRACE(tile);
        const int top = 48 + 16 * tile;
        for (int row = 0; row < 16; ++row) {
            const bool stripe = row == 2 * tile || row == 2 * tile + 1;
            EXPECT_EQ(image.At(456, top + row) != band, stripe) << "row " << row;
        }
    }
    EXPECT_NE(image.At(456, 48 + 48), band) << "nothing below the third tile";
    EXPECT_NE(image.At(456, 47), band);
}

}  // namespace
