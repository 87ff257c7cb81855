// The collision tests and the movers that every moving thing of the game uses, on a probe with the
// player's mask in the first level: walls around a room, a floor with a gap over lava.
#include "game/PlayerRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using harness::Value;

// An object without code of its own, and the player's collision mask: a 10 x 18 box from 5 pixels
// left of and 6 above the origin.
constexpr int kProbe = 44, kPlayerMask = 476;
constexpr int kSolid = 327, kDeadly = 103, kSecretTrigger = 295;

class PlayerCollisionTest : public SharedPlayerRoomTest {
protected:
    void TearDown() override {
        for (const int instance : made_) room_->Call("instance_destroy", {PlayerRoom::Num(instance)});
        made_.clear();
    }

    // An instance with the player's mask, gone after the test.
    int Make(int object, double x, double y) {
        const int instance = room_->Create(x, y, object, "Main");
        room_->Set(instance, "mask_index", kPlayerMask);
        made_.push_back(instance);
        return instance;
    }
    int Probe(double x, double y) { return Make(kProbe, x, y); }
    Value Test(int probe, const char* script, double x, double y) {
        return room_->CallAs(probe, script, {PlayerRoom::Num(x), PlayerRoom::Num(y)});
    }

    std::vector<int> made_;
};

TEST_F(PlayerCollisionTest, WallTilesAndObjectsPerTest) {
    const struct {
        const char* what;
        double x, y;
        int object;  // made at the probed position, or 0
        int secondObject;
        const char* script;
        double expected;
    } kCases[] = {
        {"standing on the floor", 100, 308, 0, 0, "scr_has_collision", 0},
        {"a pixel into the floor", 100, 309, 0, 0, "scr_has_collision", 1},
        {"touching the left wall", 20, 200, 0, 0, "scr_has_collision", 1},
        {"a pixel beside the left wall", 21, 200, 0, 0, "scr_has_collision", 0},
        {"touching the right wall", 619, 200, 0, 0, "scr_has_collision", 0},
        {"into the right wall", 620, 200, 0, 0, "scr_has_collision", 1},
        {"between the floor's ends, in the gap", 255, 320, 0, 0, "scr_has_collision", 0},
        {"outside the tile area, right", 700, 200, 0, 0, "scr_has_collision", 0},
        {"outside the tile area, above", 100, -50, 0, 0, "scr_has_collision", 0},
        {"over the lava tiles", 255, 330, 0, 0, "scr_has_collision_killer", 1},
        {"above the lava tiles", 255, 320, 0, 0, "scr_has_collision_killer", 0},
        {"lava tiles and a deadly object", 255, 330, kDeadly, 0, "scr_has_collision_killer", 1},
        {"lava tiles, by the lava test", 255, 330, 0, 0, "scr_has_collision_lava", 1},
        {"a solid object in the air", 400, 200, kSolid, 0, "scr_has_collision", 1},
        {"a solid object, by the player's test", 400, 200, kSolid, 0, "scr_has_collision_player", 1},
        {"a solid object and a trigger", 400, 200, kSolid, kSecretTrigger, "scr_has_collision", 1},
        {"a solid object and a trigger, by the player's test", 400, 200, kSolid, kSecretTrigger,
         "scr_has_collision_player", 0},
        {"a solid object, with no secret walls", 400, 200, kSolid, 0, "scr_has_collision_secret", 0},
        {"a deadly object alone", 400, 200, kDeadly, 0, "scr_has_collision_lava", 0},
    };
    ASSERT_EQ(room_->game.global("walls_secret").Number(), -1) << "the first level has no secret walls";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const int object : {c.object, c.secondObject}) {
            if (object) Make(object, c.x, c.y);
        }
        const int probe = Probe(c.x, c.y);
        EXPECT_EQ(Test(probe, c.script, c.x, c.y).Number(), c.expected);
        TearDown();
    }
}

TEST_F(PlayerCollisionTest, TheProbeTestsTheBoxMovedToThePosition) {
    // A probe standing in the open answers for where it would be, not for where it is.
    const int probe = Probe(100, 200);
    EXPECT_EQ(Test(probe, "scr_has_collision", 100, 309).Number(), 1);
    EXPECT_EQ(Test(probe, "scr_has_collision", 20, 200).Number(), 1);
    EXPECT_EQ(Test(probe, "scr_has_collision", 100, 308).Number(), 0);
    EXPECT_EQ(room_->Get(probe, "x"), 100) << "nothing moves";
}

TEST_F(PlayerCollisionTest, ADeadlyObjectAloneIsAnsweredWithTheInstance) {
    const int deadly = Make(kDeadly, 400, 200);
    const int probe = Probe(400, 200);
    EXPECT_EQ(Test(probe, "scr_has_collision_killer", 400, 200).Number(), deadly);
    EXPECT_EQ(Test(probe, "scr_has_collision_killer", 400, 100).Number(), 0);
}

// The probe's points, counted through the line the runner writes for each look-up of a missing
// tilemap: columns at most 16 pixels apart from the box's left to its right edge, the last on it.
TEST_F(PlayerCollisionTest, TheBoxIsProbedAtColumnsAtMostSixteenPixelsApart) {
    const struct {
        double x, scale;
        double left, right;
        int columns;
    } kBoxes[] = {{108, 1.6, 100, 115, 2}, {120.5, 4.1, 100, 140, 4}, {104.2, 0.1, 104, 104, 1}};
    const Value walls = room_->game.global("walls");
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        room_->Call("variable_global_set", {PlayerRoom::Text("walls"), walls});
    });
    room_->SetGlobal("walls", 987654);
    for (const auto& box : kBoxes) {
        SCOPED_TRACE(box.columns);
        const int probe = Probe(box.x, 200);
        room_->Set(probe, "image_xscale", box.scale);
        ASSERT_EQ(room_->Get(probe, "bbox_left"), box.left);
        ASSERT_EQ(room_->Get(probe, "bbox_right"), box.right);
        const double top = room_->Get(probe, "bbox_top"), bottom = room_->Get(probe, "bbox_bottom");
        const int rows = 1 + int((bottom - top + 15) / 16);
        const size_t before = room_->game.console().size();
        EXPECT_EQ(Test(probe, "scr_has_collision", box.x, 200).Number(), 0);
        EXPECT_EQ(room_->game.console().size() - before, size_t(box.columns * rows));
        TearDown();
    }
}

// Each mover on a probe with the given speed: where it ends, and what became of its speed and its
// sub-pixel remainders.
TEST_F(PlayerCollisionTest, MoversSlideAlongWallsAndStopOnTheWayBlocked) {
    const struct {
        const char* what;
        double x, y, hsp, vsp;
        double endX, endY;
        double keptHsp, keptVsp;     // the plain mover leaves the speeds as they were
        double stoppedHsp, stoppedVsp;  // the player's mover stops a blocked axis
        double xacc, yacc;            // 0 where a wall was met, else the 0.5 given
    } kMoves[] = {
        {"2.5 to the right, halves rounding to even", 10, 500, 2.5, 0, 12, 500, 2.5, 0, 2.5, 0, 0.5, 0.5},
        {"falling onto the floor", 100, 300, 0, 9.35, 100, 308, 0, 9.35, 0, 0, 0.5, 0},
        {"into the right wall while falling", 618, 200, 5, 3, 619, 203, 5, 3, 0, 3, 0, 0.5},
        {"a corner met diagonally, right and down", 281, 306, 3, 3, 284, 307, 3, 3, 3, 3, 0.5, 0.5},
        {"standing still", 100.4, 200.6, 0, 0, 100, 201, 0, 0, 0, 0, 0.5, 0.5},
    };
    for (const char* script : {"handle_collision_verynew", "handle_collision_verynew_with_quarterpipes"}) {
        const bool stops = std::string(script).find("quarterpipes") != std::string::npos;
        for (const auto& m : kMoves) {
            SCOPED_TRACE(std::string(script) + ": " + m.what);
            const int probe = Probe(m.x, m.y);
            room_->Set(probe, "hsp", m.hsp);
            room_->Set(probe, "vsp", m.vsp);
            room_->Set(probe, "xacc", 0.5);
            room_->Set(probe, "yacc", 0.5);
            room_->CallAs(probe, script);
            EXPECT_EQ(room_->Get(probe, "x"), m.endX);
            EXPECT_EQ(room_->Get(probe, "y"), m.endY);
            EXPECT_DOUBLE_EQ(room_->Get(probe, "hsp"), stops ? m.stoppedHsp : m.keptHsp);
            EXPECT_DOUBLE_EQ(room_->Get(probe, "vsp"), stops ? m.stoppedVsp : m.keptVsp);
            EXPECT_EQ(room_->Get(probe, "xacc"), m.xacc);
            EXPECT_EQ(room_->Get(probe, "yacc"), m.yacc);
            TearDown();
        }
    }
}

// Into the corner of the left wall and the floor: the player's mover stops both speeds and slides
// back the way the sub-steps came, where that is free.
TEST_F(PlayerCollisionTest, AnInnerCornerStopsBothSpeeds) {
    const int probe = Probe(26, 303);
    room_->Set(probe, "hsp", -6);
    room_->Set(probe, "vsp", 6);
    room_->CallAs(probe, "handle_collision_verynew_with_quarterpipes");
    EXPECT_EQ(room_->Get(probe, "hsp"), 0);
    EXPECT_EQ(room_->Get(probe, "vsp"), 0);
    EXPECT_EQ(room_->Get(probe, "x"), 26);
    EXPECT_EQ(room_->Get(probe, "y"), 308);
}

// The settling mover pushes out of a wall on one side and bounces off walls at half speed.
TEST_F(PlayerCollisionTest, SettlingPushesOutOfOneWallAndBouncesBetweenTwo) {
    // Overlapping the left wall by a pixel: pushed right until a pixel beside it is free.
    const int pushed = Probe(20, 200);
    for (const char* flag : {"onleftwall", "onrightwall", "onupwall", "ondownwall"}) room_->Set(pushed, flag, 0);
    room_->Set(pushed, "hsp", 0);
    room_->Set(pushed, "vsp", 0);
    room_->CallAs(pushed, "handle_collision_new");
    EXPECT_EQ(room_->Get(pushed, "x"), 22);
    EXPECT_EQ(room_->Get(pushed, "onleftwall"), 0) << "no longer beside it";

    // Wedged between two solid objects, moving right.
    Make(kSolid, 390, 200);
    Make(kSolid, 410, 200);
    const int wedged = Probe(400, 200);
    for (const char* flag : {"onleftwall", "onrightwall", "onupwall", "ondownwall"}) room_->Set(wedged, flag, 0);
    room_->Set(wedged, "hsp", 4);
    room_->Set(wedged, "vsp", 0);
    room_->CallAs(wedged, "handle_collision_new");
    EXPECT_EQ(room_->Get(wedged, "x"), 400);
    EXPECT_EQ(room_->Get(wedged, "onrightwall"), 1);
    EXPECT_EQ(room_->Get(wedged, "hsp"), -2);
}

}  // namespace
