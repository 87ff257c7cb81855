// What a potion's explosion does to the things around it, on potions and targets that the tests
// place in the first level and explode by hand: pushes of the player by distance, switches and
// their gates, debris kicked upward, and breakable blocks close to the blast.
#include "game/PlayerRoom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using harness::Value;

constexpr int kPotion = 353, kSwitch = 176, kGateBlock = 193, kFragment = 145, kDebris = 256;
constexpr int kLoudBlock = 384, kQuietBlock = 375, kPotionMask = 407;
constexpr int kBreakSound = 7;

class PotionExplosionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        level_ = std::make_unique<Level>();
        ASSERT_TRUE(level_->entered);
    }
    static void TearDownTestSuite() { level_.reset(); }
    void SetUp() override {
        ASSERT_NE(level_, nullptr);
        Park(300, 100);
    }

    // The player at rest where the test wants it; no frame runs in these tests.
    static void Park(double x, double y) {
        for (const auto& [name, value] : {std::pair{"x", x}, {"y", y}, {"hsp", 0.0}, {"vsp", 0.0}, {"timer_hit", 0.0}}) {
            level_->Set(level_->id, name, value);
        }
    }
    // A potion made and exploded where the test says, then destroyed as its flight step would.
    static int Explode(double x, double y) {
        const int potion = level_->Create(x, y, kPotion, "Objects_Front");
        level_->CallAs(potion, "event_user", {PlayerRoom::Num(4)});
        EXPECT_EQ(Of(potion, "explosion"), 1);
        EXPECT_EQ(Of(potion, "death"), 1);
        level_->Call("instance_destroy", {PlayerRoom::Num(potion)});
        return potion;
    }
    static int Thing(int object, double x, double y) {
        const int thing = level_->Create(x, y, object, "Main");
        level_->Set(thing, "mask_index", kPotionMask);
        return thing;
    }
    static double Of(int instance, const char* name) { return level_->PlayerRoom::Get(instance, name); }
    static bool Exists(int instance) { return level_->Call("instance_exists", {PlayerRoom::Num(instance)}).Number() == 1; }
    static void Remove(int instance) { level_->Call("instance_destroy", {PlayerRoom::Num(instance)}); }

    static std::unique_ptr<Level> level_;
};

std::unique_ptr<Level> PotionExplosionTest::level_;

TEST_F(PotionExplosionTest, ThePlayerInRangeGetsTheWholePushAwayFromThePotion) {
    const struct {
        const char* what;
        double dx, dy;  // the potion's offset from the player
        double hsp, vsp;
    } kCases[] = {
        {"31.9 pixels to the left", -31.9, 0, 7, 0},
        {"32 pixels to the left", -32, 0, 0, 0},
        {"below", 0, 20, 0, -7},
        {"on the player's origin: toward direction 0", 0, 0, 7, 0},
        {"far off", 100, 100, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Park(300, 100);
        const size_t before = level_->game.console().size();
        Explode(300 + c.dx, 100 + c.dy);
        EXPECT_NEAR(level_->Get("hsp"), c.hsp, 1e-9);
        EXPECT_NEAR(level_->Get("vsp"), c.vsp, 1e-9);
        const bool pushed = c.hsp != 0 || c.vsp != 0;
        EXPECT_EQ(level_->Get("timer_hit"), pushed ? 30 : 0);
        EXPECT_EQ(level_->game.console().size() - before, pushed ? 6u : 0u) << "six lines for each push";
        if (pushed) {
            EXPECT_NEAR(level_->Get("launch_x"), 300 + c.dx, 1e-4);
            EXPECT_NEAR(level_->Get("launch_y"), 100 + c.dy, 1e-4);
            EXPECT_EQ(level_->Get("launch_particles_timer"), 0);
        }
    }
}

TEST_F(PotionExplosionTest, TwoPotionsInOneTickAddTheirPushes) {
    Explode(280, 100);
    Explode(300, 80);
    EXPECT_NEAR(level_->Get("hsp"), 7, 1e-9);
    EXPECT_NEAR(level_->Get("vsp"), 7, 1e-9);
    const std::vector<std::string>& lines = level_->game.console();
    ASSERT_GE(lines.size(), 6u);
    const std::vector<std::string> last(lines.end() - 6, lines.end());
    EXPECT_EQ(last, (std::vector<std::string>{"x_ex: 300", "y_ex: 80", "x_pl: 300", "y_pl: 100", "x_force: 0", "y_force: 7"}));
}

// The switch is 20 pixels from the potion and never touched by it.
TEST_F(PotionExplosionTest, ASwitchInRangeTriggersEveryLeadingBlockOfItsGate) {
    const int button = Thing(kSwitch, 420, 200);
    level_->Set(button, "gate_id", 3);
    const struct {
        const char* what;
        bool first;
        double gate;
        bool triggered;
    } kBlocks[] = {
        {"a leader of the gate", true, 3, true},
        {"another leader of the gate", true, 3, true},
        {"a follower of the gate", false, 3, false},
        {"a leader of another gate", true, 4, false},
    };
    std::vector<int> blocks;
    for (const auto& b : kBlocks) {
        blocks.push_back(Thing(kGateBlock, 500 + 40 * double(blocks.size()), 100));
        level_->Set(blocks.back(), "first", b.first);
        level_->Set(blocks.back(), "gate_id", b.gate);
        level_->Set(blocks.back(), "triggered", false);
    }
    Explode(400, 200);
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(Of(blocks[i], "triggered"), kBlocks[i].triggered) << kBlocks[i].what;
    }
    // Out of range, nothing is pressed.
    for (const int block : blocks) level_->Set(block, "triggered", false);
    Explode(452, 200);
    for (const int block : blocks) EXPECT_EQ(Of(block, "triggered"), 0);
    for (const int thing : blocks) Remove(thing);
    Remove(button);
}

// Debris takes the sideways part of the push, scaled by 0.5 to 1.5, and always flies up.
TEST_F(PotionExplosionTest, DebrisInRangeIsKickedUpward) {
    const struct {
        const char* what;
        int object;
        double dx, dy;  // from the potion
        double hspLow, hspHigh;
    } kCases[] = {
        {"a fragment below", kFragment, 0, 20, -1e-9, 1e-9},
        {"a fragment to the left", kFragment, -20, 0, -10.5, -3.5},
        {"loose debris to the right", kDebris, 20, 0, 3.5, 10.5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const int piece = Thing(c.object, 400 + c.dx, 200 + c.dy);
        const int far = Thing(c.object, 400 + c.dx * 2, 200 + c.dy * 2);
        for (const int made : {piece, far}) {
            level_->Set(made, "hsp", 0);
            level_->Set(made, "vsp", 0);
            level_->Set(made, "rot_spd", 0);
        }
        Explode(400, 200);
        const double hsp = Of(piece, "hsp"), vsp = Of(piece, "vsp"), spin = Of(piece, "rot_spd");
        EXPECT_GE(hsp, c.hspLow);
        EXPECT_LE(hsp, c.hspHigh);
        EXPECT_GE(vsp, -7);
        EXPECT_LE(vsp, -1);
        EXPECT_GE(spin, -5);
        EXPECT_LE(spin, 5);
        EXPECT_EQ(Of(piece, "y"), 200 + c.dy - 1) << "lifted off the floor";
        EXPECT_EQ(Of(far, "vsp"), 0) << "40 pixels off";
        Remove(piece);
        Remove(far);
    }
}

// Blocks break when their box touches a circle of half the range, 16 pixels, round the potion;
// the 6-pixel boxes here reach 3 pixels toward it from their origin.
TEST_F(PotionExplosionTest, BlocksCloseToTheBlastBreakAndOnlyTheLoudOnesSound) {
    level_->Call("audio_stop_all");
    const int quiet = Thing(kQuietBlock, 412, 200);
    const int quietFar = Thing(kQuietBlock, 400, 221);
    Park(420, 200);
    Explode(400, 200);
    EXPECT_FALSE(Exists(quiet));
    EXPECT_TRUE(Exists(quietFar)) << "its box lies 18 pixels away";
    EXPECT_NEAR(level_->Get("hsp"), 7, 1e-9) << "the player 20 pixels away is pushed";
    EXPECT_EQ(level_->Call("audio_is_playing", {PlayerRoom::Num(kBreakSound)}).Number(), 0);

    const int loud = Thing(kLoudBlock, 400, 215);
    const int loudFar = Thing(kLoudBlock, 380, 180);
    Explode(400, 200);
    EXPECT_FALSE(Exists(loud));
    EXPECT_TRUE(Exists(loudFar));
    EXPECT_EQ(level_->Call("audio_is_playing", {PlayerRoom::Num(kBreakSound)}).Number(), 1);
    Remove(quietFar);
    Remove(loudFar);
}

}  // namespace
