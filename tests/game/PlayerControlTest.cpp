// The player as it is created and as it takes its commands, tick by tick, in the first level. It
// does not move yet: its speeds and flags show what the commands made of it.
#include "data/structures/DSHandleTables.h"
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using harness::Value;

constexpr int kCam = 251;

// The room starts at the end of frame 2; the player made then, in place of the one the room's
// spawn made, takes its first tick in frame 3.
struct Player : PlayerRoom {
    // A constructor cannot use GoogleTest's fatal asserts, so failure is left in entered, with id
    // still 0, and the tests assert entered before anything else. The room's own player is
    // destroyed before the new one is made, which leaves a single player at a known place; the
    // default position stands on the floor.
    explicit Player(const std::string& input = {}, double x = 100, double y = 308) : PlayerRoom(input) {
        entered = Enter();
        if (!entered) return;
        for (const int spawned : game.instances(kPlayer)) Call("instance_destroy", {Num(spawned)});
        id = Create(x, y);
    }
    // This hides PlayerRoom's Get, so reading another instance, such as the camera, takes the
    // qualified PlayerRoom::Get with an id.
    double Get(const char* name) const { return PlayerRoom::Get(id, name); }
    // Runs to the end of the frame.
    void RunTo(int frame) { game.run(frame - ranTo), ranTo = frame; }

    bool entered = false;
    int id = 0;
    int ranTo = 2;
};

TEST(PlayerControlTest, CreationSetsTheConstantsAndTheStartState) {
    Player player;
    ASSERT_TRUE(player.entered);
    const struct {
        const char* name;
        double value;
    } kFields[] = {
        {"walkspeed", 1},         {"maxwalkspeed", 1},
        {"grav_normal", 0.2},     {"maxgrav_normal", 9.35},
        {"grav_parachute", 0.1},  {"maxgrav_parachute", 2},
        {"speed_x_max", 18},      {"speed_y_max", 19},
        {"throw_strength", 8},    {"updraft_strength", 0.4},
        {"potion_cooldown", 5},   {"indicator_distance", 20},
        {"bubble_duration", 30},  {"dark_bubble_deathtime", 90},
        {"hit_duration", 30},     {"camspeed", 5},
        {"launch_particles_duration", 20}, {"launch_particles_time_to_delete", 30},
        {"scarf_length", 4},      {"scarf_yoffset_normal", 1},
        {"transition_out_time_death", 45}, {"transition_out_time_secret", 200},
        {"transition_out_time_goal", 75},  {"mask_normal", 476},
        {"mask_index", 476},      {"timer_potion", 5},
        {"gravityinc", 0.2},      {"maxgravity", 9.35},
        {"gravflip", 1},          {"facing", 1},
        {"xprev", 100},           {"yprev", 308},
        {"launch_particles_timer", 20}, {"_x_replay", -10000},
        {"parachute_id", -4},     {"portal_reminder", -4},
        {"draw_x", 100},          {"draw_y", 308},
        {"_image_speed", 1},
        {"sprite_idle", 505},     {"sprite_fall_hit", 130},
        {"light_sprite", 177},    {"light_scale", 0.4},
        {"light_alpha", 0.7},     {"light_color", 16777215},
    };
    // No frame has run yet, so these are the values that creation leaves. The two -4 entries are
    // GameMaker's noone.
    for (const auto& field : kFields) EXPECT_DOUBLE_EQ(player.Get(field.name), field.value) << field.name;
    EXPECT_DOUBLE_EQ(player.Get("mouse_radius"), 200 * player.game.global("smart_controls_sense").Number());
    const Value indicator = player.game.var(player.id, "player_indicator");
    EXPECT_EQ(player.Call("instance_exists", {indicator}).Number(), 1) << "the aiming arrow";
    EXPECT_EQ(player.PlayerRoom::Get(int(indicator.Number()), "object_index"), 42);
    EXPECT_EQ(player.Call("ds_grid_width", {Value(player.game.var(player.id, "inputlist"))}).Number(), 300);
    EXPECT_EQ(player.Call("ds_list_size", {Value(player.game.var(player.id, "keylist"))}).Number(), 0);
}

// What the goal leads to, by the level-clear setting and the kind of level.
TEST(PlayerControlTest, TheGoalLeadsOnByTheLevelClearSetting) {
    Player player;
    ASSERT_TRUE(player.entered);
    const struct {
        bool skip;
        const char* level;  // the manager's current level, a number or a secret letter
        const char* script;
        double argument;    // the one argument, or -1 for none
    } kCases[] = {
        {false, "0", "scr_enter_same_level_but_replay", -1},
        {false, "A", "scr_enter_same_level_but_replay", -1},
        {true, "0", "scr_advance_level", -1},
        {true, "A", "scr_enter_hub", 99},
    };
    const int manager = int(player.game.global("manager").Number());
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.level);
        player.SetGlobal("auto_skip_level_clear", c.skip);
        const std::string level = c.level;
        // The kind of value matters: a secret level is stored as text, an ordinary one as a
        // number. For anything but "A" the number 0 is set, whatever the table says.
        player.Call("variable_instance_set", {PlayerRoom::Num(manager), PlayerRoom::Text("current_level"),
                                              level == "A" ? PlayerRoom::Text(level) : PlayerRoom::Num(0)});
        // A new player is made for each case, after the setting and the level are in place,
        // because what the goal leads to is looked up on a player just created.
        const int made = player.Create(200, 308);
        const Value script = player.game.var(made, "script_end");
        // Both sides go through method_get_index, so the scripts behind the two values are
        // compared, not the values themselves.
        EXPECT_EQ(player.Call("method_get_index", {script}).Number(),
                  player.Call("method_get_index", {player.game.global(c.script)}).Number());
        const Value args = player.game.var(made, "script_end_args");
        EXPECT_EQ(player.Call("array_length", {args}).Number(), c.argument < 0 ? 0 : 1);
        if (c.argument >= 0) {
            EXPECT_EQ(player.Call("array_get", {args, PlayerRoom::Num(0)}).Number(), c.argument);
        }
        player.Call("instance_destroy", {PlayerRoom::Num(made)});
    }
}

TEST(PlayerControlTest, WalkingRightAcceleratesAtOnceAndBrakesByHalves) {
    // The hold covers frames 3 to 32. The speed is at its limit of 1 in the first of them; from
    // frame 33 it loses 0.5 a frame, so it is 0.5 and then 0.
    Player player("frame 3 hold D 30\n");
    ASSERT_TRUE(player.entered);
    player.RunTo(3);
    EXPECT_EQ(player.Get("hsp"), 1);
    EXPECT_EQ(player.Get("facing"), 1);
    EXPECT_EQ(player.Get("input_right"), 1);
    EXPECT_EQ(player.Get("grounded"), 1);
    EXPECT_EQ(player.Get("ondownwall"), 1);
    player.RunTo(32);
    EXPECT_EQ(player.Get("hsp"), 1) << "held to the last frame";
    player.RunTo(33);
    EXPECT_EQ(player.Get("hsp"), 0.5);
    EXPECT_EQ(player.Get("input_right"), 0);
    player.RunTo(34);
    EXPECT_EQ(player.Get("hsp"), 0);
}

TEST(PlayerControlTest, BothSidesHeldBrakeToAStop) {
    // Frame 5 is the first with both keys down. The two inputs cancel to 0 each, and the player
    // brakes just as it does with no key held.
    Player player("frame 3 hold D 10\nframe 5 hold A 10\n");
    ASSERT_TRUE(player.entered);
    player.RunTo(4);
    EXPECT_EQ(player.Get("hsp"), 1);
    player.RunTo(5);
    EXPECT_EQ(player.Get("hsp"), 0.5);
    EXPECT_EQ(player.Get("input_left") + player.Get("input_right"), 0);
    player.RunTo(6);
    EXPECT_EQ(player.Get("hsp"), 0);
}

TEST(PlayerControlTest, AWallInTheWayKeepsThePlayerStill) {
    // 619 is the last free x beside the right wall for the player's mask, so the wall is met
    // without any movement.
    Player player("frame 3 hold D 5\n", 619, 308);
    ASSERT_TRUE(player.entered);
    player.RunTo(5);
    EXPECT_EQ(player.Get("hsp"), 0);
    EXPECT_EQ(player.Get("onrightwall"), 1);
    EXPECT_EQ(player.Get("onleftwall"), 0);
    EXPECT_EQ(player.Get("facing"), 1);
}

// High above the room, so that the fall has room to reach its limit.
TEST(PlayerControlTest, GravityGrowsTheFallToItsLimit) {
    Player player({}, 300, -300);
    ASSERT_TRUE(player.entered);
    player.RunTo(3);
    EXPECT_DOUBLE_EQ(player.Get("vsp"), 0.2);
    EXPECT_EQ(player.Get("grounded"), 0);
    // 46 ticks of 0.2 give 9.2, with a tolerance for the rounding that adds up. The 47th would
    // give 9.4, so the limit of 9.35 takes hold there and stays.
    player.RunTo(2 + 46);
    EXPECT_NEAR(player.Get("vsp"), 9.2, 1e-9);
    player.RunTo(2 + 47);
    EXPECT_DOUBLE_EQ(player.Get("vsp"), 9.35);
    player.RunTo(2 + 48);
    EXPECT_DOUBLE_EQ(player.Get("vsp"), 9.35);
}

TEST(PlayerControlTest, TheMouseAimsFromThePlayer) {
    Player player("frame 3 mouse 100 200\n");
    ASSERT_TRUE(player.entered);
    player.SetGlobal("controller_type", 1);
    player.RunTo(3);
    EXPECT_EQ(player.Get("mx"), 100);
    EXPECT_EQ(player.Get("my"), 200);
    // The cursor is straight above the player, at the same x and 108 pixels higher; angles count
    // from the right, and up is 90.
    EXPECT_DOUBLE_EQ(player.Get("throw_angle"), 90);
}

// Smart aiming under -playback reads the recorded cursor on the display, never the live one: a
// cursor within the circle is aimed at from the display's centre, one beyond it is put back on the
// circle, and the rest of the frame reads it there.
TEST(PlayerControlTest, SmartAimingFollowsTheRecordedDisplayCursor) {
    double cx = 0, cy = 0;
    {
        // The input script has to be complete before a game starts, so a first game is run only to
        // learn the display's size. The inner scope ends it before the second begins.
        Player probe;
        ASSERT_TRUE(probe.entered);
        cx = probe.Call("display_get_width").Number() / 2;
        cy = probe.Call("display_get_height").Number() / 2;
    }
    // 30 right and 40 up make a distance of about 50, which the assert on the radius below places
    // inside the circle. The second position, 1000 to the right, is meant to lie outside it.
    const int inX = int(cx) + 30, inY = int(cy) - 40;
    Player player("frame 3 display " + std::to_string(inX) + " " + std::to_string(inY) + "\nframe 4 display " +
                  std::to_string(int(cx) + 1000) + " " + std::to_string(int(cy)) + "\n");
    ASSERT_TRUE(player.entered);
    player.SetGlobal("controller_type", 1);
    player.SetGlobal("smart_controls", 1);
    const double radius = player.Get("mouse_radius");
    ASSERT_GT(radius, 50);
    player.RunTo(3);
    const auto direction = player.Call("point_direction", {PlayerRoom::Num(cx), PlayerRoom::Num(cy), PlayerRoom::Num(inX),
                                                           PlayerRoom::Num(inY)});
    EXPECT_DOUBLE_EQ(player.Get("throw_angle"), direction.Number());
    EXPECT_EQ(player.Call("display_mouse_get_x").Number(), inX) << "left where it was";
    player.RunTo(4);
    EXPECT_DOUBLE_EQ(player.Get("throw_angle"), 0);
    // With a centre of 960 and a radius of 200, for example, the recorded 1960 is pulled back to
    // 1160. The row stays the same, so the angle is 0.
    EXPECT_EQ(player.Call("display_mouse_get_x").Number(), std::floor(cx + radius)) << "back on the circle";
    EXPECT_EQ(player.Call("display_mouse_get_y").Number(), int(cy));
}

TEST(PlayerControlTest, APadStickAimsPastItsDeadZone) {
    // 0.29 and 0.3 of the axis's full travel.
    Player player("frame 1 pad 0 attach xbox\nframe 3 pad 0 axis rightx 9503\nframe 3 pad 0 axis righty 9503\n"
                  "frame 5 pad 0 axis rightx 9831\nframe 5 pad 0 axis righty 0\n");
    ASSERT_TRUE(player.entered);
    player.SetGlobal("controller_type", 0);
    // The angle is set by hand so that a kept value can be told from a new one. With both axes at
    // 0.29 the stick is about 0.41 from its centre, yet 45 stays, so the dead zone is measured on
    // each axis and not on the length. At 0.3 on x alone the aim turns to 0.
    player.Set(player.id, "throw_angle", 45);
    player.RunTo(4);
    EXPECT_EQ(player.Get("throw_angle"), 45);
    player.RunTo(5);
    EXPECT_EQ(player.Get("throw_angle"), 0);
}

TEST(PlayerControlTest, CameraModeTogglesStandingStill) {
    Player player("frame 3 press C\nframe 6 press C\n");
    ASSERT_TRUE(player.entered);
    const int cam = player.game.instances(kCam).at(0);
    // Set to 1 beforehand, so that both the switch to 0 and the return to 1 can be seen.
    player.Set(cam, "smoothing", 1);
    player.RunTo(3);
    EXPECT_EQ(player.Get("camera_mode"), 1);
    EXPECT_EQ(player.PlayerRoom::Get(cam, "smoothing"), 0);
    player.RunTo(6);
    EXPECT_EQ(player.Get("camera_mode"), 0);
    EXPECT_EQ(player.PlayerRoom::Get(cam, "smoothing"), 1);
}

TEST(PlayerControlTest, CameraModeNeedsTheGroundAndNoSpeed) {
    // At y -300 the player has no ground under it when C arrives in frame 3.
    Player player("frame 3 press C\n", 300, -300);
    ASSERT_TRUE(player.entered);
    player.RunTo(3);
    EXPECT_EQ(player.Get("camera_mode"), 0) << "in the air";
}

// Every restart makes a new player with its own lists; the old player's go with it.
TEST(PlayerControlTest, RestartsLeaveNoListsOrGridsBehind) {
    Player player;
    ASSERT_TRUE(player.entered);
    int highest = 0, slots = 0;
    int lists = 0, grids = 0;
    for (int restart = 0; restart < 20; ++restart) {
        player.Call("room_restart");
        player.game.run(1);
        player.Create(100, 308);
        // The counts are taken after the first restart, not before it, so that both readings
        // follow the same steps: restart, one frame, one more player. A single list left behind
        // per restart would add 19 by the end. The two output arguments are not looked at.
        if (restart == 0) {
            lists = DS_GetListUsage(&highest, &slots);
            grids = DS_GetGridUsage(&highest, &slots);
        }
    }
    EXPECT_EQ(DS_GetListUsage(&highest, &slots), lists);
    EXPECT_EQ(DS_GetGridUsage(&highest, &slots), grids);
}

TEST(PlayerControlTest, ThePlayerStandsOnTheFloor) {
    Player player;
    ASSERT_TRUE(player.entered);
    player.RunTo(4);
    player.Call("screen_save", {PlayerRoom::Text("game_player_standing.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(player.game.saveArea() + "game_player_standing.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_player_standing"));
}

}  // namespace
