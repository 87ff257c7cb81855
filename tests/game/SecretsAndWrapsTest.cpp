// Secret areas (the trigger, the reveal and the fading cover, the hidden area's view), the
// sparks that mark a screen-wrap zone, and decorations that sway and bend under the player.
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kArea = 187, kTrigger = 295, kController = 78, kHidden = 590;
constexpr int kWrap = 277, kCameraZone = 389, kPlant = 395;
constexpr double kNoone = -4;
constexpr double kPi = std::numbers::pi;

class SecretsAndWrapsTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& Room() { return *room_; }
    // No player stays from the room's start or an earlier test: the hidden area follows the first.
    void SetUp() override {
        SharedPlayerRoomTest::SetUp();
        Room().Call("instance_destroy", {Num(PlayerRoom::kPlayer)});
    }
    // The suite shares one room, so leftovers would change later tests: another area with the
    // default name could win a reveal. The controller isn't in the list and stays, which is why
    // tests that touch it put back its area and alpha themselves.
    void TearDown() override {
        for (int object : {kArea, kTrigger, kHidden, kWrap, kCameraZone, kPlant, PlayerRoom::kPlayer}) {
            Room().Call("instance_destroy", {Num(object)});
        }
    }
    static Value Num(double n) { return PlayerRoom::Num(n); }
    static Value Text(const std::string& t) { return PlayerRoom::Text(t); }
    // The JSON text becomes the struct that instance_create_layer puts on the instance before its
    // Create event, so names and scales are in place when that event reads them.
    static int Make(int object, double x, double y, const std::string& variables = "{}") {
        return int(Room().Call("instance_create_layer",
                               {Num(x), Num(y), Text("Main"), Num(object), Room().Call("json_parse", {Text(variables)})})
                       .Number());
    }
    static bool Exists(double instance) { return Room().Call("instance_exists", {Num(instance)}).Number() == 1; }
    static double Get(int instance, const char* name) { return Room().Get(instance, name); }
    static void Set(int instance, const char* name, double value) { Room().Set(instance, name, value); }
    static void User(int instance, int event) { Room().CallAs(instance, "event_user", {Num(event)}); }
    // Category 3 is Step and number 2 within it End Step; the event runs at once, without a game
    // step.
    static void EndStep(int instance) { Room().CallAs(instance, "event_perform", {Num(3), Num(2)}); }
    static int Controller() {
        const std::vector<int> controllers = Room().game.instances(kController);
        // More than one controller counts as none: -1 fails the ASSERT_GE at the start of the
        // tests that need it.
        return controllers.size() == 1 ? controllers[0] : -1;
    }
    static bool Logged(const std::string& text) {
        const auto& lines = Room().game.console();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // Voice ids count the plays: the sounds started between two calls.
    static double Voice() { return Room().Call("audio_play_sound", {Num(0), Num(100), Num(0)}).Number(); }
};

TEST_F(SecretsAndWrapsTest, ATriggerRevealsOnceEvenWhenNoAreaHasItsName) {
    const int controller = Controller();
    ASSERT_GE(controller, 0);
    EXPECT_EQ(Get(controller, "area"), kNoone);
    const int trigger = Make(kTrigger, 100, 100, R"({"secretarea_name": "x"})");
    const double before = Voice();
    Room().Call("scr_handle_secretarea_collision", {Num(trigger)});
    // Each Voice call starts a sound itself. With before = 7 the reveal's sound is 8 and the
    // second call gives 9: 9 - 7 - 1 = 1.
    EXPECT_EQ(Voice() - before - 1, 1);
    EXPECT_FALSE(Exists(trigger));
    EXPECT_TRUE(Logged("obj_secretarea_enterable \"x\" not found"));
    EXPECT_EQ(Get(controller, "area"), kNoone);
    EXPECT_TRUE(Room().game.running());
}

TEST_F(SecretsAndWrapsTest, DefaultNamesMatchAndTheLastAreaVisitedWins) {
    const int controller = Controller();
    ASSERT_GE(controller, 0);
    Make(kArea, 64, 64);
    Make(kArea, 128, 64);
    const double older = Room().Call("instance_find", {Num(kArea), Num(0)}).Number();
    // The trigger and both areas keep their default names here, and these match. Each match
    // overwrites the controller's area, so the last one visited stays.
    Room().Call("scr_handle_secretarea_collision", {Num(Make(kTrigger, 10, 10))});
    // The runner's with visits the newer instance first, so the older one is visited last.
    EXPECT_EQ(Get(controller, "area"), older);
    const int named = Make(kArea, 200, 64, R"({"name": "other"})");
    EXPECT_EQ(Room().Call("scr_secretarea_enterable_reveal", {Text("other")}).Number(), 1);
    EXPECT_EQ(Get(controller, "area"), named);
    EXPECT_EQ(Room().Call("scr_secretarea_enterable_reveal", {Text("nothing")}).Number(), 0);
    EXPECT_EQ(Get(controller, "area"), named);
    // The controller outlives the test, so it gets back its idle values, no area and a full cover;
    // the fade test checks that alpha starts at 1.
    Set(controller, "area", kNoone);
    Set(controller, "alpha", 1);
}

TEST_F(SecretsAndWrapsTest, TheCoverFadesToExactlyZeroOnTheNinetiethTick) {
    const int controller = Controller();
    ASSERT_GE(controller, 0);
    User(controller, 2);
    EXPECT_EQ(Get(controller, "alpha"), 1) << "idle until a reveal";
    Room().Call("scr_secretarea_enterable_reveal", {Num(Make(kArea, 64, 64))});
    double expected = 1;
    for (int tick = 1; tick <= 90; ++tick) {
        User(controller, 2);
        expected *= 0.95;
        // The cover is multiplied by 0.95 per tick: about 0.0104 is left after 89 ticks, and the
        // next product, about 0.0099, is replaced by exactly 0. The 90th tick is therefore kept
        // out of this comparison.
        if (tick < 90) {
            ASSERT_NEAR(Get(controller, "alpha"), expected, 1e-12) << tick;
            ASSERT_GT(Get(controller, "alpha"), 0) << tick;
        }
    }
    EXPECT_EQ(Get(controller, "alpha"), 0);
    User(controller, 2);
    EXPECT_EQ(Get(controller, "alpha"), 0);
    Set(controller, "area", kNoone);
    Set(controller, "alpha", 1);
}

TEST_F(SecretsAndWrapsTest, ARoomWithoutSecretLayerWarnsAndGoesOn) {
    EXPECT_TRUE(Logged("WARNING: NO SECRET LAYER FOR SECRETAREA ENTERABLE CONTROLLER!!!"));
    EXPECT_TRUE(Room().game.running());
}

// The room's walls stand in for secret walls: the player starts inside the left wall.
TEST_F(SecretsAndWrapsTest, TheHiddenViewGrowsInsideAndShrinksOutside) {
    // The global outlives the test, so its value is kept here and put back in the last line.
    const double secret = Room().game.global("walls_secret").Number();
    Room().SetGlobal("walls_secret", Room().game.global("walls").Number());
    const int player = Room().Create(8, 100);
    const int hidden = Make(kHidden, 0, 0);
    ASSERT_EQ(Get(hidden, "target"), PlayerRoom::kPlayer);
    EndStep(hidden);
    // The numbers fit steps of one sixteenth of the distance left to 50 and 75: 50 / 16 = 3.125
    // and 75 / 16 = 4.6875. Ten steps give 50 × (1 - (15/16)^10), about 23.78, and 75 in place of
    // 50 gives 35.67.
    EXPECT_DOUBLE_EQ(Get(hidden, "radio_in"), 3.125);
    EXPECT_DOUBLE_EQ(Get(hidden, "radio_out"), 4.6875);
    for (int step = 2; step <= 10; ++step) EndStep(hidden);
    EXPECT_NEAR(Get(hidden, "radio_in"), 23.78, 0.01);
    EXPECT_NEAR(Get(hidden, "radio_out"), 35.67, 0.01);
    // Moves the player out of the wall. From here a step keeps nine tenths of both values: 50
    // becomes 45 and 75 becomes 67.5.
    Set(player, "x", 300);
    const double in = Get(hidden, "radio_in");
    EndStep(hidden);
    EXPECT_DOUBLE_EQ(Get(hidden, "radio_in"), in * 0.9) << "a reversal acts at once";
    Set(hidden, "radio_in", 50);
    Set(hidden, "radio_out", 75);
    EndStep(hidden);
    EXPECT_DOUBLE_EQ(Get(hidden, "radio_in"), 45);
    EXPECT_DOUBLE_EQ(Get(hidden, "radio_out"), 67.5);
    // The player goes while the view is open: the area goes idle instead of failing.
    Room().Call("instance_destroy", {Num(player)});
    EndStep(hidden);
    EXPECT_EQ(Get(hidden, "target"), kNoone);
    EXPECT_TRUE(Room().game.running());
    Room().SetGlobal("walls_secret", secret);
}

TEST_F(SecretsAndWrapsTest, TheHiddenAreaIdlesAfterRoomEndOrWithoutAPlayer) {
    // The target is chosen when the area is made. A player who comes later isn't picked up, so the
    // end step has nothing to grow around.
    const int lonely = Make(kHidden, 0, 0);
    EXPECT_EQ(Get(lonely, "target"), kNoone);
    Room().Create(300, 100);
    EndStep(lonely);
    EXPECT_EQ(Get(lonely, "radio_in"), 0);
    const int hidden = Make(kHidden, 0, 0);
    Set(hidden, "radio_in", 20);
    // Category 7 is Other and number 5 Room End. The event drops the target and closes the view
    // although the player still exists, and the next end step must not open it again.
    Room().CallAs(hidden, "event_perform", {Num(7), Num(5)});
    EXPECT_EQ(Get(hidden, "target"), kNoone);
    EXPECT_EQ(Get(hidden, "radio_in"), 0);
    EndStep(hidden);
    EXPECT_EQ(Get(hidden, "radio_in"), 0);
}

TEST_F(SecretsAndWrapsTest, AZoneStreamsAlongItsEdgeOfTheCameraZone) {
    // A camera zone of 1600 × 960 at (0, 0); zones below it (up), to its right (left).
    Make(kCameraZone, 0, 0, R"({"image_xscale": 100, "image_yscale": 60})");
    // One scale unit is 16 wide, as 100 gives the camera zone's 1600, so an xscale of 50 is 800
    // and a yscale of 22.5 is 360. The variable depends on the side: a zone below the camera zone
    // gets part_type_up, one to its left part_type_right. The count is what a single update adds.
    const struct {
        const char* what;
        double x, y, xscale, yscale;
        const char* variable;
        double count, width, height;
    } kZones[] = {
        {"800 below", 0, 1000, 50, 1, "part_type_up", 1, 800, 2},
        {"1200 below", 0, 1000, 75, 1, "part_type_up", 2, 1200, 2},
        {"400 below", 0, 1000, 25, 1, "part_type_up", 0, 400, 2},
        {"360 right", 1700, 300, 1, 22.5, "part_type_left", 0, 2, 360},
        {"480 right", 1700, 300, 1, 30, "part_type_left", 1, 2, 480},
        {"480 left", -100, 0, 1, 30, "part_type_right", 1, 2, 480},
        {"800 above", 0, -100, 50, 1, "part_type_down", 1, 800, 2},
    };
    for (const auto& z : kZones) {
        SCOPED_TRACE(z.what);
        const int zone = Make(kWrap, z.x, z.y,
                              "{\"image_xscale\": " + std::to_string(z.xscale) + ", \"image_yscale\": " + std::to_string(z.yscale) + "}");
        const Value type = Room().game.var(zone, z.variable);
        ASSERT_FALSE(type.IsUndefined());
        const Value list = Room().game.var(zone, "list_emitters");
        ASSERT_EQ(Room().Call("ds_list_size", {list}).Number(), 1);
        // An entry holds the particle system, the emitter, the width, the height and the shape, in
        // that order.
        const Value entry = Room().Call("ds_list_find_value", {list, Num(0)});
        const Value system = Room().Call("array_get", {entry, Num(0)});
        EXPECT_EQ(Room().Call("array_get", {entry, Num(2)}).Number(), z.width);
        EXPECT_EQ(Room().Call("array_get", {entry, Num(3)}).Number(), z.height);
        EXPECT_EQ(Room().Call("array_get", {entry, Num(4)}).Number(), 0) << "a rectangle";
        // The zone's stream alone: the other emitters of the system are measured without it.
        Room().Call("part_particles_clear", {system});
        Room().Call("part_system_update", {system});
        const double with = Room().Call("part_particles_count", {system}).Number();
        // A stream of 0 switches this emitter off. If the first update left 4 particles and the
        // second leaves 3, the zone's own share is 1. Both updates start from a cleared system,
        // since older particles would count too.
        Room().Call("part_emitter_stream", {system, Room().Call("array_get", {entry, Num(1)}), type, Num(0)});
        Room().Call("part_particles_clear", {system});
        Room().Call("part_system_update", {system});
        EXPECT_EQ(with - Room().Call("part_particles_count", {system}).Number(), z.count);
        Room().Call("instance_destroy", {Num(zone)});
        EXPECT_EQ(Room().Call("part_type_exists", {type}).Number(), 0) << "the zone frees its type";
    }
}

TEST_F(SecretsAndWrapsTest, AZoneWithoutCameraZoneShowsNothingAndGoesOn) {
    const int zone = Make(kWrap, 0, 400, R"({"image_xscale": 50})");
    EXPECT_TRUE(Room().game.var(zone, "part_type_up").IsUndefined());
    EXPECT_TRUE(Logged("no camera zone"));
    EXPECT_TRUE(Room().game.running());
}

TEST_F(SecretsAndWrapsTest, APlantSwaysWithinItsAmplitudeAndRepeats) {
    const int still = Make(kPlant, 0, 200);
    EXPECT_EQ(Get(still, "wave"), 0);
    // The start phase depends on x: 0 gives 0, and 80 a quarter turn, which is π / 160 per unit.
    EXPECT_DOUBLE_EQ(Get(Make(kPlant, 80, 200), "wave"), kPi / 2);
    std::vector<double> angles;
    for (int tick = 0; tick < 640; ++tick) {
        User(still, 2);
        angles.push_back(Get(still, "rotate"));
        ASSERT_LE(std::abs(angles.back()), 20 + 1e-9) << tick;
    }
    EXPECT_GT(angles[0], 0);
    // At the resting speed of π / 160 per tick a full turn of 2π takes 320 ticks, so the second
    // half of the 640 must repeat the first.
    for (int tick = 0; tick < 320; ++tick) ASSERT_NEAR(angles[tick], angles[tick + 320], 1e-6) << tick;
}

TEST_F(SecretsAndWrapsTest, APushBendsThePlantAndSpeedsItsSway) {
    const int plant = Make(kPlant, 0, 200);
    Set(plant, "wave", 0.5);
    Set(plant, "wave_extern", 3 * kPi / 2);
    double previous = 0.5;
    int ticks = 0;
    // The push lasts until wave_extern is exactly 0; the cap of 100 keeps a push that doesn't end
    // from hanging the test.
    while (Get(plant, "wave_extern") != 0 && ticks < 100) {
        User(plant, 2);
        ++ticks;
        ASSERT_GT(Get(plant, "wave"), previous) << "never across 2π and 0";
        previous = Get(plant, "wave");
    }
    ASSERT_LT(ticks, 100);
    // Set to π/30 in the tick's push, then already one step back toward π/160.
    EXPECT_NEAR(Get(plant, "windspd"), kPi / 30 - kPi / 4800, 1e-12);
    // One step is π / 4800, and the way from π / 30 down to π / 160 is 130 of them. The push's
    // last tick took the first, so 129 more ticks reach the resting speed.
    for (int tick = 1; tick < 130; ++tick) User(plant, 2);
    EXPECT_NEAR(Get(plant, "windspd"), kPi / 160, 1e-9);
}

// The tower level: its trigger opens the side chamber, and a falling player comes back at the top.
class TowerTest : public ::testing::Test {
protected:
    static constexpr int kTower = 12;
    // The level is a plain member, so each test enters the tower anew and may change it freely.
    TowerTest() : level({}, kTower) {}
    void Save(const std::string& name, testimage::Image* image) {
        level.Call("screen_save", {PlayerRoom::Text(name + ".png")});
        ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + name + ".png", image));
    }
    void SetUp() override {
        ASSERT_TRUE(level.entered);
        ASSERT_NE(level.id, 0);
    }
    Level level;
};

TEST_F(TowerTest, WalkingIntoTheTriggerTilesTheChambersNewEdges) {
    const std::vector<int> areas = level.game.instances(kArea);
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(level.game.instances(kTrigger).size(), 1u);
    const Value extra = level.game.global("walls_secret_extra");
    // Counts the non-empty cells in a window of 10 × 11 cells. The reveal must add edges there, so
    // the count is taken before and after.
    const auto filled = [&] {
        int count = 0;
        for (int cy = 12; cy <= 22; ++cy) {
            for (int cx = 28; cx <= 37; ++cx) {
                count += level.Call("tilemap_get", {extra, PlayerRoom::Num(cx), PlayerRoom::Num(cy)}).Number() != 0;
            }
        }
        return count;
    };
    const int before = filled();
    level.Hover(470, 300);
    level.game.run(2);
    EXPECT_TRUE(level.game.instances(kTrigger).empty());
    const int controller = level.game.instances(kController).at(0);
    // The qualified name is needed because Level's own Get, which takes just a variable name,
    // hides the one that takes an instance.
    EXPECT_EQ(level.PlayerRoom::Get(controller, "area"), areas[0]);
    EXPECT_GT(filled(), before);
}

TEST_F(TowerTest, FallingThroughTheBottomComesBackAtTheTop) {
    level.Hover(320, 690, 0, 4);
    level.Set(level.id, "gravityinc", 0.25);
    // y grows downward, so a fall from 690 can't lead to a value under 100; getting there means
    // that the player was moved to the top.
    const bool atTop = level.game.run_until([&] { return level.Get("y") < 100; }, 120);
    EXPECT_TRUE(atTop);
}

// Reviewed by eye: the chamber behind its cover before the reveal, then opened with new edges
// around it once the cover has faded.
TEST_F(TowerTest, TheChamberOpensAsItShould) {
    level.Hover(440, 330);
    level.game.run(20);
    testimage::Image image;
    Save("game_tower_12_chamber_closed", &image);
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_tower_12_chamber_closed"));
    level.Hover(470, 300);
    // Ninety steps match the ninety ticks that the cover needs to fade to 0.
    level.game.run(90);
    Save("game_tower_12_chamber_open", &image);
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_tower_12_chamber_open"));
}

// Reviewed by eye: the player on the left ledge inside the hidden pocket, the view grown round it.
// The room's own hidden area was made before the player spawned at room start, so it stays idle;
// one made now follows the player.
TEST_F(TowerTest, TheHiddenPocketOpensAroundThePlayer) {
    level.Create(48, 336, kHidden, "Main");
    level.Hover(72, 360);
    // At one sixteenth of the remaining distance per step, sixty steps bring radio_in to about 49
    // of its 50.
    level.game.run(60);
    testimage::Image image;
    Save("game_tower_12_hidden_pocket", &image);
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_tower_12_hidden_pocket"));
}

// Each visit makes the zones' particle types anew; the zones free them when the room goes.
TEST_F(TowerTest, VisitsLeaveNoParticleTypesBehind) {
    const auto types = [&] {
        int count = 0;
        // Probes the ids from 0 to 3999, so a type in that range that wasn't freed raises the
        // count, whether or not ids are reused.
        for (int type = 0; type < 4000; ++type) count += level.Call("part_type_exists", {PlayerRoom::Num(type)}).Number() == 1;
        return count;
    };
    level.game.goto_room(kTower);
    level.game.run(2);
    const int first = types();
    for (int visit = 2; visit <= 50; ++visit) {
        level.game.goto_room(kTower);
        level.game.run(2);
        ASSERT_EQ(level.game.room(), kTower);
    }
    EXPECT_EQ(types(), first);
}

}  // namespace
