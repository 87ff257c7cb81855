// Potions as the player meets them in the first level: a click throws one toward the mouse, it flies
// under gravity and bursts on the floor, launching the player; at most ten fly at once; and potions
// placed by the tests show where the flight ends: lava, spikes, the room's edges.
#include "game/PlayerRoom.h"
#include "simulation/particles/ParticleType.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kPotion = 353, kExplosion = 266, kSpike = 83, kPotionMask = 407, kSplash = 434;
// Instances keep their positions in single precision.
constexpr double kFloat = 1e-4;

// The level's player throwing by the mouse. The room start draws a fresh seed; the potions' spin
// and angle repeat from a fixed one.
struct Thrower : Level {
    explicit Thrower(const std::string& input) : Level(input) {
        if (!entered) return;
        SetGlobal("controller_type", 1);
        Call("random_set_seed", {Num(1)});
    }
    std::vector<int> Potions() const { return game.instances(kPotion); }
    std::vector<int> Explosions() const { return game.instances(kExplosion); }
    // A potion of the test's own, flying at the speed given.
    int Potion(double x, double y, double hsp, double vsp) {
        const int potion = Create(x, y, kPotion, "Objects_Front");
        Set(potion, "hsp", hsp);
        Set(potion, "vsp", vsp);
        return potion;
    }
    bool Exists(int instance) { return Call("instance_exists", {Num(instance)}).Number() == 1; }
    void Save(const std::string& name, testimage::Image* image) {
        Call("screen_save", {Text(name + ".png")});
        ASSERT_TRUE(testimage::ReadPng(game.saveArea() + name + ".png", image));
    }
};

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The room starts at the end of frame 2 and its player takes its first tick in frame 3.
TEST(PotionFlightTest, AClickBelowThePlayerThrowsAPotionThatBurstsOnTheFloorAndLaunchesThePlayer) {
    Thrower level("frame 3 mouse 56 350\nframe 4 click 56 350\n");
    ASSERT_TRUE(level.entered);
    ASSERT_EQ(level.Get("x"), 56);
    ASSERT_EQ(level.Get("y"), 308);
    level.game.run(1);  // frame 4: the throw and the potion's first flight step
    const std::vector<int> potions = level.Potions();
    ASSERT_EQ(potions.size(), 1u);
    const int potion = potions[0];
    EXPECT_EQ(level.Call("layer_get_name", {level.game.var(potion, "layer")}).Text(), "Objects_Front");
    EXPECT_DOUBLE_EQ(level.PlayerRoom::Get(potion, "vsp"), 7.8);
    EXPECT_EQ(level.PlayerRoom::Get(potion, "hsp"), 0);
    const double color1 = level.PlayerRoom::Get(potion, "color1"), color2 = level.PlayerRoom::Get(potion, "color2");
    EXPECT_EQ(color1, level.Call("scr_get_skin_color_potion_1").Number());
    EXPECT_EQ(color2, level.Call("scr_get_skin_color_potion_2").Number());

    level.game.run(1);  // frame 5: it meets the floor
    EXPECT_TRUE(level.Potions().empty());
    const std::vector<int> flashes = level.Explosions();
    ASSERT_EQ(flashes.size(), 1u);
    const int flash = flashes[0];
    const double x = level.PlayerRoom::Get(flash, "x"), y = level.PlayerRoom::Get(flash, "y");
    EXPECT_EQ(x, 56);
    EXPECT_GT(y, 308);
    EXPECT_LT(y, 320) << "stopped above the floor";
    EXPECT_EQ(level.PlayerRoom::Get(flash, "color1"), color1);
    EXPECT_EQ(level.PlayerRoom::Get(flash, "color2"), color2);
    EXPECT_EQ(level.Get("vsp"), -7);
    EXPECT_EQ(level.Get("hsp"), 0);
    EXPECT_EQ(level.Get("timer_hit"), 30);
    EXPECT_EQ(level.Get("launch_x"), x);
    EXPECT_EQ(level.Get("launch_y"), y);
    EXPECT_EQ(level.Get("launch_color"), color1);
    EXPECT_EQ(level.Get("launch_particles_timer"), 1) << "the explosion restarted it, and the player's step counted one";
    const std::vector<std::string>& lines = level.game.console();
    const std::string ey = level.Call("string", {PlayerRoom::Num(y)}).Text();
    for (const std::string& line : {std::string("x_ex: 56"), "y_ex: " + ey, std::string("x_pl: 56"), std::string("y_pl: 308"),
                                     std::string("x_force: 0"), std::string("y_force: -7")}) {
        EXPECT_TRUE(HasLine(lines, line)) << line;
    }

    // The flash plays its six frames at 0.65 frames a tick and is gone on the tenth tick.
    level.game.run(9);
    ASSERT_TRUE(level.Exists(flash));
    EXPECT_NEAR(level.PlayerRoom::Get(flash, "_image_index"), 9 * 0.65, 1e-9);
    level.game.run(1);
    EXPECT_FALSE(level.Exists(flash));
}

// Thrown up from the floor every six ticks, each potion still flies when the next ones come.
TEST(PotionFlightTest, TheEleventhPotionMakesTheOldestExplodeWhereItIs) {
    std::string input = "frame 3 mouse 56 100\n";
    for (int i = 0; i < 11; ++i) input += "frame " + std::to_string(4 + 6 * i) + " click 56 100\n";
    Thrower level(input);
    ASSERT_TRUE(level.entered);
    level.game.run(1);
    ASSERT_EQ(level.Potions().size(), 1u);
    const int first = level.Potions()[0];
    level.game.run(59);  // to frame 63: ten potions, none burst
    EXPECT_EQ(level.Potions().size(), 10u);
    EXPECT_TRUE(level.Explosions().empty());
    const double x = level.PlayerRoom::Get(first, "x"), y = level.PlayerRoom::Get(first, "y");
    const double vsp = level.PlayerRoom::Get(first, "vsp");
    ASSERT_GT(vsp, 0) << "falling back";

    level.game.run(1);  // frame 64: the eleventh throw
    EXPECT_FALSE(level.Exists(first));
    EXPECT_EQ(level.Potions().size(), 10u);
    const std::vector<int> flashes = level.Explosions();
    ASSERT_EQ(flashes.size(), 1u);
    // Exploded by the pool, it still makes its own flight step before it goes.
    EXPECT_EQ(level.PlayerRoom::Get(flashes[0], "x"), x);
    EXPECT_NEAR(level.PlayerRoom::Get(flashes[0], "y"), y + vsp + 0.2, kFloat);
    EXPECT_EQ(level.Get("vsp"), 0) << "far from the player";
}

// Potions placed by the test in the first level, one flight step each unless said.
TEST(PotionFlightTest, TheFlightEndsInLavaAtSpikesAndBeyondTheRoom) {
    Thrower level("");
    ASSERT_TRUE(level.entered);

    // In the lava gap, though its next position lies in the wall beyond.
    int potion = level.Potion(250, 345, 40, 0);
    level.game.run(1);
    EXPECT_FALSE(level.Exists(potion));
    EXPECT_TRUE(level.Explosions().empty()) << "vanished without a flash";

    // At a spike it stops on the last whole pixel before it: from 312.8, steps of 6.2 / 7 pixels
    // reach 314 free and 315 on the spike.
    const int spike = level.Create(320, 100, kSpike, "Main");
    level.Set(spike, "sprite_index", kPotionMask);
    potion = level.Potion(300.4, 100, 6.2, 0);
    level.Set(potion, "grav", 0);
    level.game.run(2);
    ASSERT_TRUE(level.Exists(potion));
    EXPECT_NEAR(level.PlayerRoom::Get(potion, "x"), 312.8, kFloat);
    level.game.run(1);
    EXPECT_FALSE(level.Exists(potion));
    ASSERT_EQ(level.Explosions().size(), 1u);
    const int flash = level.Explosions()[0];
    EXPECT_EQ(level.PlayerRoom::Get(flash, "x"), 314);
    EXPECT_EQ(level.PlayerRoom::Get(flash, "y"), 100);
    level.Call("instance_destroy", {PlayerRoom::Num(flash)});

    // Not moving at all while on a spike, it explodes where it is.
    potion = level.Potion(319.5, 100.25, 0, 0);
    level.Set(potion, "grav", 0);
    level.game.run(1);
    EXPECT_FALSE(level.Exists(potion));
    ASSERT_EQ(level.Explosions().size(), 1u);
    EXPECT_EQ(level.PlayerRoom::Get(level.Explosions()[0], "x"), 319.5);
    EXPECT_EQ(level.PlayerRoom::Get(level.Explosions()[0], "y"), 100.25);
    level.Call("instance_destroy", {PlayerRoom::Num(level.Explosions()[0])});
    level.Call("instance_destroy", {PlayerRoom::Num(spike)});

    // The room's left, right and bottom edges (the room is 640 x 360), 32 pixels out.
    const double width = 640, height = 360;
    const struct {
        const char* what;
        double x, y;
        bool stays;
    } kEdges[] = {
        {"32 pixels left of the room", -32, 100, true},
        {"32 pixels right of the room", width + 32, 100, false},
        {"just short of that", width + 31.9, 100, true},
        {"32 pixels below the room", 300, height + 32, true},
        {"farther below", 300, height + 32.1, false},
    };
    for (const auto& e : kEdges) {
        SCOPED_TRACE(e.what);
        potion = level.Potion(e.x, e.y, 0, 0);
        level.Set(potion, "grav", 0);
        level.game.run(1);
        EXPECT_EQ(level.Exists(potion), e.stays);
        if (e.stays) level.Call("instance_destroy", {PlayerRoom::Num(potion)});
    }
    EXPECT_TRUE(level.Explosions().empty());
}

TEST(PotionFlightTest, GravityPullsTheSpeedToFiveByAFifthATick) {
    Thrower level("");
    ASSERT_TRUE(level.entered);
    // Thrown down at 8, it slows to 5.
    const int down = level.Potion(300, 20, 0, 8);
    level.game.run(1);
    EXPECT_DOUBLE_EQ(level.PlayerRoom::Get(down, "vsp"), 7.8);
    level.game.run(14);
    EXPECT_NEAR(level.PlayerRoom::Get(down, "vsp"), 5, 1e-9);
    level.game.run(1);
    EXPECT_NEAR(level.PlayerRoom::Get(down, "vsp"), 5, 1e-9);
    EXPECT_NEAR(level.PlayerRoom::Get(down, "y"), 20 + (7.8 + 5) / 2 * 15 + 5, kFloat);
    level.Call("instance_destroy", {PlayerRoom::Num(down)});

    // Thrown up at 8 above the room, it rises for 40 ticks and falls back, still flying.
    const int up = level.Potion(300, -50, 0, -8);
    level.game.run(40);
    EXPECT_NEAR(level.PlayerRoom::Get(up, "vsp"), 0, 1e-9);
    const double top = level.PlayerRoom::Get(up, "y");
    EXPECT_LT(top, -200);
    level.game.run(20);
    ASSERT_TRUE(level.Exists(up));
    EXPECT_GT(level.PlayerRoom::Get(up, "vsp"), 0);
    EXPECT_GT(level.PlayerRoom::Get(up, "y"), top);
}

// Each potion makes a particle type for its trail. An ended potion's type is kept while its
// particles can live (55 ticks) and goes at the first throw after that, so a long game holds the
// types of the live potions and of those ended in the last 56 ticks, plus up to one throw's wait.
TEST(PotionFlightTest, AThousandThrowsLeaveOnlyTheTypesOfRecentPotions) {
    constexpr int kThrows = 1000, kEvery = 6, kLife = 56;
    std::string input = "frame 3 mouse 56 100\n";
    for (int i = 0; i < kThrows; ++i) input += "frame " + std::to_string(4 + kEvery * i) + " click 56 100\n";
    Thrower level(input);
    ASSERT_TRUE(level.entered);
    // Only particle types are counted: six thousand frames need not be drawn.
    level.Call("draw_enable_drawevent", {PlayerRoom::Num(0)});
    const int catalogue = ParticleType_Count();
    std::set<int> flying, thrown;
    std::vector<int> ends;  // the frame in which each ended potion went
    int checked = 0;
    for (int frame = 4; frame < 4 + kEvery * kThrows; ++frame) {
        // Every burst leaves splashes that stay for the room's life; thousands of them would only
        // slow this count of particle types down.
        if (frame % 60 == 0) level.Call("instance_destroy", {PlayerRoom::Num(kSplash)});
        level.game.run(1);
        const std::vector<int> now = level.Potions();
        const std::set<int> live(now.begin(), now.end());
        for (const int potion : flying) {
            if (!live.count(potion)) ends.push_back(frame);
        }
        flying = live;
        thrown.insert(now.begin(), now.end());
        const auto endedWithin = [&](int ticks) {
            return int(std::count_if(ends.begin(), ends.end(), [&](int end) { return frame - end < ticks; }));
        };
        const int types = ParticleType_Count() - catalogue - int(live.size());
        if (types < endedWithin(kLife) || types > endedWithin(kLife + kEvery)) {
            ADD_FAILURE() << "frame " << frame << ": " << types << " types of ended potions";
            break;
        }
        ++checked;
    }
    EXPECT_EQ(int(thrown.size()), kThrows);
    EXPECT_EQ(checked, kEvery * kThrows);
    EXPECT_GT(int(ends.size()), kThrows - 20);
}

// Reviewed by eye: the flask in the default pink just off the player toward the upper right, with
// the white arrowhead 20 pixels out along the aim; then a burst on the floor in pink and light pink.
TEST(PotionFlightTest, AThrownFlaskAndABurstLookAsTheyShould) {
    const struct {
        const char* golden;
        const char* input;
        int frames;
    } kShots[] = {
        {"game_potion_thrown", "frame 3 mouse 156 208\nframe 4 click 156 208\n", 1},
        {"game_potion_burst", "frame 3 mouse 56 350\nframe 4 click 56 350\n", 2},
    };
    for (const auto& shot : kShots) {
        SCOPED_TRACE(shot.golden);
        Thrower level(shot.input);
        ASSERT_TRUE(level.entered);
        level.game.run(shot.frames);
        testimage::Image image;
        level.Save(shot.golden, &image);
        EXPECT_TRUE(testimage::MatchesGolden(image, shot.golden));
    }
}

}  // namespace
