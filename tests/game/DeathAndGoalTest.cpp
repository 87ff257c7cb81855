// Losing and winning a level as a player meets it: deaths in lava, on spikes, at the room's edges
// and by the reset action, counted once and saved, with the restart 45 ticks later; goals open
// from the start or behind a key, entered by walking in, and left 75 ticks later; the hub's
// sections of a new slot; the launch droplets' particle types.
#include "game/PlayerRoom.h"
#include "graphics/batch/VertexBatch.h"
#include "support/BatchCapture.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kGoal = 330, kKey = 166, kPhantom = 359, kTransitionOut = 343, kSpikeParent = 83;
constexpr int kSection = 74, kCauldron = 44, kCauldronExplosion = 84;
constexpr int kHub = 138;
// Indexes into two different arrays: the first into the slot's global savefile array, the second
// into the stats array of a single level.
constexpr int kSlotDeaths = 3, kLevelDeaths = 2;
// One frame run is one tick. The tests run one tick less than these, check that nothing has
// happened yet, and then run the last one.
constexpr double kRestartTicks = 45, kGoalTicks = 75;

// A level entered with a new slot 1 loaded, as a player starts one; the room's own player is read
// at room start and after its first tick.
struct SlotLevel : PlayerRoom {
    // The slot has to exist before the level is entered, so it is made first and the room changed
    // after. The three runs use up frames 1 to 3, so a test's own first frame is 4, the earliest
    // one its input scripts name. A constructor cannot use the ASSERT macros; it returns early
    // instead and leaves entered false, which each test asserts first.
    explicit SlotLevel(const std::string& input = {}, int room = kFirstLevel) : PlayerRoom(input) {
        if (!game.boot()) return;
        Call("variable_global_set", {Text("savefile_current"), Text("1")});
        Call("scr_new_savefile");
        game.run(1);
        game.goto_room(room);
        game.run(1);
        LiftOpeningWipe(game);
        if (game.room() != room) return;
        // Read before the player's first tick, so that the place can be compared exactly with that
        // of a player who has just come back from a restart.
        spawn = Player();
        spawnX = Get(spawn, "x");
        spawnY = Get(spawn, "y");
        game.run(1);
        entered = true;
    }

    // Gives 0 both for no player and for more than one, so a positive id also says that the player
    // is the only one.
    int Player() const {
        const std::vector<int> players = game.instances(kPlayer);
        return players.size() == 1 ? players[0] : 0;
    }
    double Flag(const char* global) const { return game.global(global).Number(); }
    // Reads the count held in memory; what has reached the save file is looked up separately
    // through save_map.
    double SlotDeaths() { return Call("array_get", {game.global("savefile"), Num(kSlotDeaths)}).Number(); }
    // Puts the player in the air where gravity does not change its speed.
    void Hover(double x, double y, double hsp = 0, double vsp = 0) {
        const int player = Player();
        // The first pair fixes the element type for the plain braces after it. Clearing xacc and
        // yacc matters because a tick moves by the speed plus the carried fraction: with both at
        // 0, a player at 300 with hsp 2 arrives at exactly 302.
        for (const auto& [name, value] : {std::pair{"x", x}, {"y", y}, {"hsp", hsp}, {"vsp", vsp}, {"gravityinc", 0.0},
                                          {"xacc", 0.0}, {"yacc", 0.0}}) {
            Set(player, name, value);
        }
    }
    // Back to a living player, with the remains of the last death gone.
    void Revive() {
        // While death is set a further failure changes nothing, so it has to be cleared before the
        // next case can count. The phantoms and transitions go too, because the cases expect to
        // find exactly one of them.
        SetGlobal("death", 0);
        for (const int object : {kPhantom, kTransitionOut}) {
            for (const int made : game.instances(object)) Call("instance_destroy", {Num(made)});
        }
    }
    // Works only while the room's own goal is the only one; tests that make further goals keep the
    // ids from Create.
    int Goal() const {
        const std::vector<int> goals = game.instances(kGoal);
        return goals.size() == 1 ? goals[0] : 0;
    }

    bool entered = false;
    int spawn = 0;
    double spawnX = 0, spawnY = 0;
};

// Runs single frames until the condition holds after one; the frames run, or -1.
template <class Condition>
int FramesUntil(SlotLevel& level, Condition condition, int most) {
    // The condition is looked at only after a frame has run, so one that already holds still gives
    // 1. The callers take anything above 0 as success, which the -1 at the end is not.
    for (int frames = 1; frames <= most; ++frames) {
        level.game.run(1);
        if (condition()) return frames;
    }
    return -1;
}

TEST(DeathAndGoalTest, WalkingIntoTheLavaGapDiesOnceAndRestartsTheRoom45TicksLater) {
    SlotLevel level("frame 4 hold D 600\n");
    ASSERT_TRUE(level.entered);
    const int player = level.Player();
    double xacc = 0, yacc = 0;
    bool dead = false;
    // The cap of 400 frames ends the walk well inside the 600 for which the key is held, so a
    // player who never dies fails the test instead of hanging it.
    for (int frame = 0; frame < 400 && !dead; ++frame) {
        // Both fractions are read ahead of every tick because the tick replaces them, and the
        // check below needs those that went into the fatal move.
        xacc = level.Get(player, "xacc");
        yacc = level.Get(player, "yacc");
        level.game.run(1);
        dead = level.Flag("death") != 0;
    }
    ASSERT_TRUE(dead);
    EXPECT_EQ(level.SlotDeaths(), 1);
    const std::vector<int> phantoms = level.game.instances(kPhantom);
    ASSERT_EQ(phantoms.size(), 1u);
    // The move of the tick was the speed plus the carried fraction.
    EXPECT_NEAR(level.Get(phantoms[0], "hsp"), level.Get(player, "xdelta") - xacc, 1e-9);
    EXPECT_NEAR(level.Get(phantoms[0], "vsp"), level.Get(player, "ydelta") - yacc, 1e-9);
    EXPECT_GT(level.Get(phantoms[0], "vsp"), 0) << "falling into the lava";
    // The motion has passed to the phantom, and the player itself stands still until the restart.
    EXPECT_EQ(level.Get(player, "hsp"), 0);
    EXPECT_EQ(level.Get(player, "vsp"), 0);
    EXPECT_EQ(level.game.instances(kTransitionOut).size(), 1u);

    const auto saved = level.game.save_map("1.sav");
    ASSERT_EQ(saved.count("__levels"), 1u);
    // The save's __levels entry is a whole map written as text. It is read into a new map, where
    // the key 0-0 leads to the stats array of the level just played.
    const Value levels = level.Call("ds_map_create");
    level.Call("ds_map_read", {levels, saved.at("__levels")});
    const Value stats = level.Call("ds_map_find_value", {levels, PlayerRoom::Text("0-0")});
    EXPECT_EQ(level.Call("array_get", {stats, PlayerRoom::Num(kLevelDeaths)}).Number(), 1);

    // A second failure in the same life changes nothing.
    level.CallAs(player, "scr_fail_level", {PlayerRoom::Num(player)});
    EXPECT_EQ(level.SlotDeaths(), 1);
    EXPECT_EQ(level.game.instances(kTransitionOut).size(), 1u);
    EXPECT_EQ(level.game.instances(kPhantom).size(), 1u);
    EXPECT_EQ(level.game.save_map("1.sav").at("__levels").Text(), saved.at("__levels").Text());

    // A restart makes a new player instance, so the id tells the two apart: the same one after 44
    // ticks, another after the 45th.
    level.game.run(kRestartTicks - 1);
    EXPECT_EQ(level.Player(), player) << "still the same room";
    EXPECT_EQ(level.Flag("death"), 1);
    level.game.run(1);
    const int respawned = level.Player();
    // An id of 0 would differ from the old one as well, so a living player is asked for first.
    ASSERT_NE(respawned, 0);
    EXPECT_NE(respawned, player) << "the room started again on the 45th tick";
    EXPECT_EQ(level.Flag("death"), 0);
    EXPECT_EQ(level.Get(respawned, "x"), level.spawnX);
    EXPECT_EQ(level.Get(respawned, "y"), level.spawnY);
}

// A block that regrows over the player fails the level for the player's object: the phantom starts
// at the caller, with the player's motion, and the shake is split along that motion.
TEST(DeathAndGoalTest, TheShakeFollowsTheBodysMotionAndThePhantomStartsAtTheCaller) {
    SlotLevel level;
    ASSERT_TRUE(level.entered);
    const int player = level.Player();
    const Value cam = level.game.global("cam");
    // The shake has a length of 5 and is split by the direction of the motion. For 2, 2 the speed
    // is sqrt(8), about 2.83, so each axis gets 5 * 2 / 2.83, about 3.54, which is 5 * sqrt(0.5).
    // At rest there is no direction and the whole 5 goes to x.
    const struct {
        const char* what;
        double hsp, vsp, shakeX, shakeY;
    } kCases[] = {
        {"at rest", 0, 0, 5, 0},
        {"falling straight down", 0, 3, 0, 5},
        {"falling diagonally", 2, 2, 5 * std::sqrt(0.5), 5 * std::sqrt(0.5)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Both axes start from 0 in each case, so nothing of the previous shake is left in the
        // sums.
        for (const char* axis : {"screenshake_x", "screenshake_y"}) {
            level.Call("variable_instance_set", {cam, PlayerRoom::Text(axis), PlayerRoom::Num(0)});
        }
        level.Set(player, "hsp", c.hsp);
        level.Set(player, "vsp", c.vsp);
        const int block = level.Create(200, 100, kCauldron, "Main");
        // The failing player is named by object here, not by instance id as in the lava test. No
        // frame runs between this call and the checks, so they see just what the script wrote.
        level.CallAs(block, "scr_fail_level", {PlayerRoom::Num(PlayerRoom::kPlayer)});
        EXPECT_NEAR(level.Call("variable_instance_get", {cam, PlayerRoom::Text("screenshake_x")}).Number(), c.shakeX, 1e-5);
        EXPECT_NEAR(level.Call("variable_instance_get", {cam, PlayerRoom::Text("screenshake_y")}).Number(), c.shakeY, 1e-5);
        const std::vector<int> phantoms = level.game.instances(kPhantom);
        ASSERT_EQ(phantoms.size(), 1u);
        EXPECT_EQ(level.Get(phantoms[0], "x"), 200);
        EXPECT_EQ(level.Get(phantoms[0], "y"), 100);
        EXPECT_EQ(level.Get(phantoms[0], "hsp"), c.hsp);
        EXPECT_EQ(level.Get(phantoms[0], "vsp"), c.vsp);
        EXPECT_EQ(level.Get(player, "hsp"), 0);
        EXPECT_EQ(level.Get(player, "vsp"), 0);
        level.Call("instance_destroy", {PlayerRoom::Num(block)});
        level.Revive();
    }
    // Each of the three cases counts as a death of its own, because Revive clears the flag in
    // between.
    EXPECT_EQ(level.SlotDeaths(), 3);
}

TEST(DeathAndGoalTest, TheResetActionDiesInTheOpen) {
    SlotLevel level("frame 10 press R\n");
    ASSERT_TRUE(level.entered);
    level.game.run(6);  // frames 4 to 9
    EXPECT_EQ(level.Flag("death"), 0);
    level.game.run(1);
    EXPECT_EQ(level.Flag("death"), 1);
    EXPECT_EQ(level.SlotDeaths(), 1);
    EXPECT_EQ(level.game.instances(kPhantom).size(), 1u);
}

// One tick of a hovering player at each place: only beyond the bottom or the sides is death.
TEST(DeathAndGoalTest, TheRoomsEdgesKillBelowAndAtTheSidesButNotAbove) {
    SlotLevel level;
    ASSERT_TRUE(level.entered);
    // The bounds are not alike: 384 below and -24 on the left are still survived and one pixel
    // further kills, while on the right 664 itself already kills.
    const struct {
        const char* what;
        double x, y;
        bool dies;
    } kPlaces[] = {
        {"24 pixels below the room", 300, 384, false},  {"further below", 300, 385, true},
        {"24 pixels left of the room", -24, 150, false}, {"further left", -25, 150, true},
        {"just inside the right margin", 663, 150, false}, {"on the right margin", 664, 150, true},
        {"far above the room", 300, -500, false},
    };
    for (const auto& p : kPlaces) {
        SCOPED_TRACE(p.what);
        // Hovering at speed 0, the player is judged at exactly the place given and not one step
        // further on.
        level.Hover(p.x, p.y);
        level.game.run(1);
        EXPECT_EQ(level.Flag("death"), p.dies);
        level.Revive();
    }
}

// A spike kills unless the player moves away from it: within a half turn around the way it
// points, both bounds excluded.
TEST(DeathAndGoalTest, SpikesSpareOnlyAPlayerMovingAwayFromThem) {
    SlotLevel level;
    ASSERT_TRUE(level.entered);
    // Angles turn counterclockwise from the right while y grows downwards, so a vsp of -2 is
    // upward. The motion 2, -2 points to 45 degrees, 45 away from a spike at 90, and is spared.
    // The motion 2, 0 points to 0 degrees, exactly 90 away, and dies.
    const struct {
        const char* what;
        double angle, hsp, vsp;
        bool dies;
    } kCases[] = {
        {"up, falling", 90, 0, 2, true},
        {"up, standing still", 90, 0, 0, true},
        {"up, moving up and sideways", 90, 2, -2, false},
        {"up, moving straight sideways: on the bound", 90, 2, 0, true},
        {"right, moving right and up", 0, 2, -1, false},
        {"right, at 315 degrees", 0, 2, 2, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const double x = 300, y = 150;
        // The spike stands where the tick's move will take the player, for example at 302, 148 for
        // the motion 2, -2. With the player's own mask the two then overlap fully, so only the
        // direction decides.
        const int spike = level.Create(x + c.hsp, y + c.vsp, kSpikeParent, "Main");
        level.Set(spike, "mask_index", Level::kPlayerMask);
        level.Set(spike, "spike_angle", c.angle);
        level.Hover(x, y, c.hsp, c.vsp);
        level.game.run(1);
        EXPECT_EQ(level.Flag("death"), c.dies);
        level.Call("instance_destroy", {PlayerRoom::Num(spike)});
        level.Revive();
    }
}

TEST(DeathAndGoalTest, AGoalWithoutKeysIsOpenAndEndsTheLevel75TicksAfterTheEntry) {
    SlotLevel level("frame 4 hold D 200\n");
    ASSERT_TRUE(level.entered);
    const int goal = level.Goal();
    ASSERT_NE(goal, 0);
    EXPECT_EQ(level.Get(goal, "portal_active"), 1);
    EXPECT_EQ(level.Get(goal, "mask_lerp"), 0);
    EXPECT_EQ(level.Get(goal, "amount_locks"), 0);

    // The room's own player is replaced by one close to the goal, which keeps the walk short. The
    // old one has to go first, or Player() would find two and give 0.
    level.Call("instance_destroy", {PlayerRoom::Num(level.Player())});
    const int player = level.Create(400, 308);
    ASSERT_GT(FramesUntil(level, [&] { return level.Flag("goal") != 0; }, 60), 0);
    EXPECT_EQ(level.Player(), player);
    // The ticks count from the one that set the goal flag, so 74 more bring timer_goal to 74 and
    // the next one ends the level.
    level.game.run(kGoalTicks - 1);
    EXPECT_EQ(level.Get(player, "timer_goal"), kGoalTicks - 1);
    EXPECT_EQ(level.Player(), player);
    level.game.run(1);
    EXPECT_NE(level.Player(), player) << "the end script ran on the 75th tick";
    EXPECT_EQ(level.Flag("goal"), 0);
}

TEST(DeathAndGoalTest, TheResetActionTurnsTheGoalTransitionIntoADeath) {
    SlotLevel level("frame 4 hold D 200\nframe 60 press R\n");
    ASSERT_TRUE(level.entered);
    level.Hover(400, 308);
    const int player = level.Player();
    // With at most 40 frames for the way in, the entry comes on frame 43 at the latest, ahead of
    // the reset on frame 60.
    const int entry = FramesUntil(level, [&] { return level.Flag("goal") != 0; }, 40);
    ASSERT_GT(entry, 0);
    // The constructor has used 3 frames and the search as many as entry says. An entry after 20
    // frames, for example, leaves 60 - 3 - 20 = 37 to run, the last of them being the one with the
    // key press.
    level.game.run(60 - 3 - entry);  // up to frame 60
    EXPECT_EQ(level.Flag("death"), 1);
    EXPECT_EQ(level.SlotDeaths(), 1);
    // No end script after 75 ticks of the goal: the death restarts the room 45 ticks after frame 60.
    level.game.run(kRestartTicks - 1);
    // This is frame 104, one before the restart. After an entry on frame 23 the goal's 75 ticks
    // would have been over on frame 98, so the same player still being here shows that the death
    // has taken over.
    EXPECT_EQ(level.Player(), player);
    level.game.run(1);
    EXPECT_NE(level.Player(), player);
}

TEST(DeathAndGoalTest, AClosedGoalIsPassedThrough) {
    SlotLevel level("frame 4 hold D 200\n");
    ASSERT_TRUE(level.entered);
    // The goal is closed by hand, with no key in the room, so that only portal_active can make the
    // difference to the tests above.
    level.Set(level.Goal(), "portal_active", 0);
    level.Hover(400, 308);
    level.game.run(50);
    EXPECT_GT(level.Get(level.Player(), "x"), 440) << "walked on past the goal";
    EXPECT_EQ(level.Flag("goal"), 0);
}

TEST(DeathAndGoalTest, KeysMadeBeforeAGoalLockItUntilDelivered) {
    SlotLevel level;
    ASSERT_TRUE(level.entered);
    // A goal counts the keys that exist when it is created, so the order of these Create calls is
    // what is tested: this goal comes before the key and has no lock, the one after it has one.
    const int lateGoal = level.Create(560, 100, kGoal, "Objects_Back");
    const int key = level.Create(600, 60, kKey, "Main");
    EXPECT_EQ(level.Get(lateGoal, "amount_locks"), 0) << "a key made after the goal";
    EXPECT_EQ(level.Get(lateGoal, "portal_active"), 1);

    const int locked = level.Create(500, 100, kGoal, "Objects_Back");
    EXPECT_EQ(level.Get(locked, "amount_locks"), 1);
    EXPECT_EQ(level.Get(locked, "portal_active"), 0);
    EXPECT_EQ(level.Get(locked, "mask_lerp"), 1);
    // A few ticks with the key still undelivered, to show that time alone does not open the goal.
    level.game.run(3);
    EXPECT_EQ(level.Get(locked, "portal_active"), 0) << "no key delivered";

    // Delivered: listed with the goal and gone.
    level.Call("ds_list_add", {level.game.var(locked, "list_keys"), PlayerRoom::Num(key)});
    level.Call("instance_destroy", {PlayerRoom::Num(key)});
    // The figures fit a timer that falls from 1 by 0.008 a tick: 1 - 123 * 0.008 = 0.016 is still
    // above the final value, and one more tick gives 0.008. The goal already counts as active
    // while the mask is still opening.
    level.game.run(123);
    EXPECT_EQ(level.Get(locked, "portal_active"), 1);
    EXPECT_EQ(level.Get(locked, "sprite_index"), level.Get(locked, "sprite_active"));
    EXPECT_GT(level.Get(locked, "timer"), 0.008 + 1e-6);
    level.game.run(1);
    EXPECT_NEAR(level.Get(locked, "timer"), 0.008, 1e-9) << "124 ticks of opening";
    // The mask follows the cube of the timer, here about 5.1e-7, so the tolerance has to be far
    // smaller than usual to mean anything.
    EXPECT_NEAR(level.Get(locked, "mask_lerp"), std::pow(0.008, 3), 1e-12);
    // The timer rests at its last value and does not go on to 0.
    level.game.run(5);
    EXPECT_NEAR(level.Get(locked, "timer"), 0.008, 1e-9) << "and no further";
}

// The world variants keep the goal's lock and opening count and take their world's look; the end
// section is open without a lock and keeps a steady light.
TEST(DeathAndGoalTest, EachGoalObjectTakesItsLook) {
    SlotLevel level;
    ASSERT_TRUE(level.entered);
    // One row for each variant, with the values its instance has to hold right after creation; no
    // frame is run.
    const struct {
        const char* object;
        double mask, spriteMask, border, transition, pulse;
    } kGoals[] = {
        {"obj_goal_forest", 81, 18, 360, 6, 0.8},     {"obj_goal_volcano", 401, 235, 630, 6, 0.8},
        {"obj_goal_moon", 594, 394, 31, 6, 0.8},      {"obj_goal_deathrealm", 37, 367, 365, 6, 0.8},
        {"obj_goal_end_section", 212, 495, 179, 6, -1},
    };
    for (const auto& g : kGoals) {
        SCOPED_TRACE(g.object);
        const Value object = level.Call("asset_get_index", {PlayerRoom::Text(g.object)});
        // Stops before an instance is made if the object does not descend from the goal, since the
        // variables read below would then mean nothing.
        ASSERT_EQ(level.Call("object_is_ancestor", {object, PlayerRoom::Num(kGoal)}).Number(), 1);
        const int goal = level.Create(500, 100, int(object.Number()), "Objects_Back");
        EXPECT_EQ(level.Get(goal, "mask_index"), g.mask);
        EXPECT_EQ(level.Get(goal, "sprite_mask"), g.spriteMask);
        EXPECT_EQ(level.Get(goal, "sprite_inner_border"), g.border);
        EXPECT_EQ(level.Get(goal, "image_number_transition"), g.transition);
        EXPECT_EQ(level.Get(goal, "light_scale_max"), g.pulse);
        EXPECT_EQ(level.Get(goal, "portal_active"), 1);
        EXPECT_EQ(level.Get(goal, "mask_lerp"), 0);
        level.Call("instance_destroy", {PlayerRoom::Num(goal)});
    }
}

// The goal's light in the light view fades in with the opening.
TEST(DeathAndGoalTest, TheGoalsLightShowsAsFarAsTheGoalIsOpen) {
    SlotLevel level;
    ASSERT_TRUE(level.entered);
    const int goal = level.Create(500, 100, kGoal, "Objects_Back");
    // The smaller the mask_lerp, the further the goal is open: 0.125 shows 0.875 of the light's
    // alpha, and 1, a closed goal, shows none.
    const double shown[] = {0.5, 0.125, 1};
    for (const double lerp : shown) {
        SCOPED_TRACE(lerp);
        level.Set(goal, "mask_lerp", lerp);
        level.Set(goal, "portal_active", 0);  // no opening step changes it
        // Only view 1 stays visible, so the batches captured below hold the light view and not the
        // goal's own sprites from the others.
        for (int view = 0; view < 8; ++view) {
            level.Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(view == 1)});
        }
        // Capturing starts right before the one frame, so nothing drawn during the set-up gets in.
        BatchCapture capture;
        level.game.run(1);
        const double expected = (1 - lerp) * level.Get(goal, "light_alpha");
        bool found = false;
        for (const CapturedBatch& batch : capture.Take()) {
            // Batches of other formats are laid out differently and cannot be read as
            // VertexTextured.
            if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
            for (int32_t i = 0; i < batch.count; ++i) {
                const VertexTextured vertex = batch.At<VertexTextured>(i);
                // The light sits 24 pixels above the goal.
                if (std::fabs(vertex.x - 500) > 40 || std::fabs(vertex.y - 76) > 40) continue;
                found = true;
                // Alpha is the top byte of the colour. It holds whole steps of 1/255, so the
                // comparison allows for one step.
                EXPECT_NEAR((vertex.colour >> 24) / 255.0, expected, 1.0 / 255);
            }
        }
        // Without this the loop could pass by finding no vertex at all. Only the closed goal,
        // whose light has alpha 0, may leave its light undrawn.
        EXPECT_TRUE(found || expected == 0);
    }
}

TEST(DeathAndGoalTest, OnANewSlotOnlyTheFirstWorldsHubSectionIsOpen) {
    SlotLevel hub({}, kHub);
    ASSERT_TRUE(hub.entered);
    const std::vector<int> sections = hub.game.instances(kSection);
    ASSERT_EQ(sections.size(), 4u);
    for (const int section : sections) {
        // The sections are told apart by their world and not by their place in the list, so the
        // order of the ids does not matter.
        const double world = hub.Get(section, "world_index");
        SCOPED_TRACE(world);
        const bool open = world == 0;
        EXPECT_EQ(hub.Get(section, "portal_active"), open);
        EXPECT_EQ(hub.Get(section, "mask_lerp"), open ? 0 : 1);
        EXPECT_NE(hub.Get(section, "sprite_inactive"), hub.Get(section, "sprite_active"));
        // -4 is noone: closed sections need their tooltip object just as the open one does.
        EXPECT_NE(hub.game.var(section, "tooltip_object").Number(), -4);
    }
    hub.Call("screen_save", {PlayerRoom::Text("hub_new_slot.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(hub.game.saveArea() + "hub_new_slot.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_hub_138_new_slot"));
}

TEST(DeathAndGoalTest, ALaunchThrowsDropletsFor19TicksAndClearsTheirTypesOnThe51st) {
    SlotLevel level;
    ASSERT_TRUE(level.entered);
    const int player = level.Player();
    level.Hover(300, 150, 2, -3);
    // Setting the timer to 0 starts the throwing with the next tick, as a launch would.
    level.Set(player, "launch_particles_timer", 0);
    const Value list = level.game.var(player, "list_part_types_to_delete");
    auto size = [&] { return level.Call("ds_list_size", {list}).Number(); };
    level.game.run(19);
    // Two particle types a tick for 19 ticks make 38.
    EXPECT_EQ(size(), 38);
    std::vector<Value> types;
    // The ids are copied out while the list still has them; once it is emptied, nothing else would
    // tell which types to ask about.
    for (int i = 0; i < 38; ++i) types.push_back(level.Call("ds_list_find_value", {list, PlayerRoom::Num(i)}));
    // 19 + 31 = 50 ticks, the last one on which the types still exist.
    level.game.run(31);  // ticks 20 to 50
    EXPECT_EQ(size(), 38);
    EXPECT_EQ(level.Call("part_type_exists", {types.back()}).Number(), 1);
    level.game.run(1);
    EXPECT_EQ(size(), 0);
    for (const Value& type : types) EXPECT_EQ(level.Call("part_type_exists", {type}).Number(), 0);
}

// A cauldron leads into its world's secret level behind a purple wipe that the goal waits for.
TEST(DeathAndGoalTest, ACauldronUnlocksItsSecretLevelAndLengthensTheGoalTransition) {
    SlotLevel level;
    ASSERT_TRUE(level.entered);
    const int player = level.Player();
    const int cauldron = level.Create(300, 150, kCauldron, "Main");
    // With the player's mask and the same position the two are certain to overlap in the one tick
    // run below.
    level.Set(cauldron, "mask_index", Level::kPlayerMask);
    level.Call("variable_instance_set", {PlayerRoom::Num(cauldron), PlayerRoom::Text("secret_level"), PlayerRoom::Text("b")});
    level.Hover(300, 150);
    level.game.run(1);
    EXPECT_EQ(level.Flag("entered_through_cauldron"), 1);
    EXPECT_EQ(level.Get(player, "cauldron"), cauldron);
    // Far longer than the usual 75 ticks, because the wipe checked below waits 200 before it
    // starts; the level then ends 15 ticks after that.
    EXPECT_EQ(level.Get(player, "transition_out_time_goal"), 215);
    EXPECT_EQ(level.game.instances(kCauldronExplosion).size(), 1u);
    const std::vector<int> wipes = level.game.instances(kTransitionOut);
    ASSERT_EQ(wipes.size(), 1u);
    EXPECT_EQ(level.Get(wipes[0], "delay"), 200);
    // The level was given as a small b and its stat is asked for under a capital B in world 0; the
    // 1 marks it as unlocked.
    EXPECT_EQ(level.Call("scr_get_levelstat", {PlayerRoom::Num(0), PlayerRoom::Text("B"), PlayerRoom::Num(4)}).Number(), 1);
    level.Call("instance_destroy", {PlayerRoom::Num(cauldron)});
}

}  // namespace
