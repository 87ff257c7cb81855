// The player moving through the first level as a player meets it: walking, falling and landing on
// whole pixels, riding portals, caught by dark bubbles and gliding; and the bounce-back of the
// speed at walls.
#include "game/PlayerRoom.h"

#include <gtest/gtest.h>

#include <algorithm>


namespace {

using harness::Value;

// These are object indices, handed to Thing to create the instance; kIdle and kJump below are
// sprite indices instead.
constexpr int kPortal = 347, kDarkBubble = 249, kParachute = 16, kProbe = 44;
constexpr int kIdle = 505, kJump = 530;

TEST(PlayerMovementTest, WalkingMovesAPixelATickOnWholePixels) {
    Level level("frame 4 hold D 30\n");
    ASSERT_TRUE(level.entered);
    // The constructor has already run frames 1 to 3, so these 30 frames are the ones in which D is
    // held, and x is read before the release takes effect.
    level.game.run(30);  // frames 4 to 33
    EXPECT_EQ(level.Get("x"), 86);
    // Ten frames without input let the player come to rest; a zero xacc at the end means no
    // fraction is left to shift a later step.
    level.game.run(10);
    EXPECT_EQ(level.Get("x"), 86) << "the brake's half pixel is carried, never moved";
    EXPECT_EQ(level.Get("hsp"), 0);
    EXPECT_EQ(level.Get("xacc"), 0);
}

TEST(PlayerMovementTest, WalkingLeftStopsAtTheWall) {
    Level level("frame 4 hold A 60\n");
    ASSERT_TRUE(level.entered);
    // A is still held in the last of these frames, so the zero speed comes from the wall and not
    // from letting go of the key.
    level.game.run(60);
    EXPECT_EQ(level.Get("x"), 21);
    EXPECT_EQ(level.Get("hsp"), 0);
    EXPECT_EQ(level.Get("onleftwall"), 1);
}

TEST(PlayerMovementTest, APlayerInTheAirFallsAndLandsOnTheFloor) {
    Level level;
    ASSERT_TRUE(level.entered);
    level.Set(level.id, "x", 300);
    level.Set(level.id, "y", 100);
    ASSERT_TRUE(level.game.run_until([&] { return level.Get("ondownwall") == 1; }, 120));
    // The position and speed are read one frame after ondownwall first shows.
    level.game.run(1);
    EXPECT_EQ(level.Get("y"), 308);
    EXPECT_EQ(level.Get("vsp"), 0);
    EXPECT_EQ(level.Get("yacc"), 0);
}

// One frame of movement in the open air with the speed given.
TEST(PlayerMovementTest, TheMoveCarriesTheFractionAndLimitsTheDisplacement) {
    Level level;
    ASSERT_TRUE(level.entered);
    // The whole part of the displacement moves x by its floor and the rest goes to xacc: 300 +
    // 2.9998 gives 302 and 0.9998, and 10 - 0.5 gives 9 and +0.5. The limit cuts the displacement
    // alone, so hsp stays 30 while x gains 18.
    const struct {
        const char* what;
        double x, y, hsp;
        double endX, xacc, endHsp;
    } kMoves[] = {
        {"a speed within 0.0001 of a whole number is that number", 300, 150, 2.99995, 303, 0, 3},
        {"a speed farther from it is kept", 300, 150, 2.9998, 302, 0.9998, 2.9998},
        {"half a pixel to the left moves a whole one and carries a half", 10, -100, -0.5, 9, 0.5, -0.5},
        {"the displacement is limited to 18 pixels", 300, 150, 30, 318, 0, 30},
    };
    for (const auto& m : kMoves) {
        SCOPED_TRACE(m.what);
        // Hover also clears xacc and yacc; without that the 0.9998 left by the second row would
        // leak into the third.
        level.Hover(m.x, m.y, m.hsp);
        level.game.run(1);
        EXPECT_EQ(level.Get("x"), m.endX);
        EXPECT_NEAR(level.Get("xacc"), m.xacc, 1e-9);
        EXPECT_NEAR(level.Get("hsp"), m.endHsp, 1e-9);
        EXPECT_EQ(level.Get("y"), m.y);
    }
    level.Hover(300, 150);
    // Hover does not touch gravflip, so it is set separately; the level is local to this test and
    // needs no reset.
    level.Set(level.id, "gravflip", -1);
    level.game.run(1);
    EXPECT_EQ(level.Get("draw_y"), level.Get("y") + 1) << "drawn a pixel lower under flipped gravity";
    EXPECT_EQ(level.Get("draw_x"), level.Get("x"));
}

TEST(PlayerMovementTest, PortalsCarryThePlayerToTheirPartnerOnce) {
    Level level;
    ASSERT_TRUE(level.entered);
    // Portals with the same portal_id are partners. A timer of 10 against a cooldown of 5 makes a
    // new portal ready at once, and a passage puts the timers of both ends back to 0.
    const auto portal = [&](double x, double y, double id) {
        const int made = level.Thing(kPortal, x, y);
        level.Set(made, "portal_id", id);
        level.Set(made, "timer_portal", 10);
        level.Set(made, "portal_cooldown", 5);
        return made;
    };
    const int entry = portal(200, 150, 1), exit = portal(400, 150, 1);
    level.Hover(200, 150);
    level.game.run(1);
    EXPECT_EQ(level.Get("x"), 400);
    EXPECT_EQ(level.Get("y"), 150);
    // The previous position moves along, so the 200 pixel jump does not appear as a difference
    // between x and xprev.
    EXPECT_EQ(level.Get("xprev"), 400);
    EXPECT_EQ(level.Get("yprev"), 150);
    // The reminder names the portal arrived at, not the one entered.
    EXPECT_EQ(level.Get("portal_reminder"), exit);
    for (const int p : {entry, exit}) {
        EXPECT_EQ(level.PlayerRoom::Get(p, "timer_portal"), 0);
        EXPECT_EQ(level.PlayerRoom::Get(p, "touched"), 1);
    }

    // Rested and still standing on the exit: no way back.
    level.Set(exit, "timer_portal", 10);
    level.game.run(1);
    EXPECT_EQ(level.Get("x"), 400);

    // Off every portal, then on again.
    level.Hover(300, 150);
    level.game.run(1);
    // -4 is GameMaker's noone: stepping off clears the reminder, which lets the same portal work
    // again.
    EXPECT_EQ(level.Get("portal_reminder"), -4);
    level.Hover(400, 150);
    level.game.run(1);
    // Only the exit's timer was set again, so the portal arrived at need not be rested.
    EXPECT_EQ(level.Get("x"), 200);
    EXPECT_EQ(level.Get("portal_reminder"), entry);

    // A portal without a partner leads to itself.
    const int single = portal(300, 60, 7);
    // Starting 3 and 2 pixels off the portal makes the passage visible, since from its exact
    // position x and y would not change.
    level.Hover(303, 62);
    level.game.run(1);
    EXPECT_EQ(level.Get("x"), 300);
    EXPECT_EQ(level.Get("y"), 60);
    EXPECT_EQ(level.PlayerRoom::Get(single, "timer_portal"), 0);
}

TEST(PlayerMovementTest, ADarkBubbleCatchesThePlayerAndEndsAGlide) {
    Level level;
    ASSERT_TRUE(level.entered);
    const int bubble = level.Thing(kDarkBubble, 300, 150);
    // Two different sprites let the check below tell which of them the bubble took.
    level.Set(bubble, "sprite_forwards", kIdle);
    level.Set(bubble, "sprite_backwards", kJump);
    // The offset and the speed are both nonzero, so that the pull to the bubble's position and the
    // stop can each be seen.
    level.Hover(303, 152, 1, 2);
    level.Set(level.id, "gliding", 1);
    // 2 is the limit a parachute sets; the catch has to bring back the normal 9.35 along with
    // ending the glide.
    level.Set(level.id, "maxgravity", 2);
    level.game.run(1);
    EXPECT_EQ(level.Get("x"), 300);
    EXPECT_EQ(level.Get("y"), 150);
    EXPECT_EQ(level.Get("hsp"), 0);
    EXPECT_EQ(level.Get("vsp"), 0);
    EXPECT_EQ(level.Get("dark_bubbling"), 1);
    EXPECT_EQ(level.Get("bubble_reminder"), bubble);
    EXPECT_EQ(level.Get("gliding"), 0);
    EXPECT_EQ(level.Get("maxgravity"), 9.35);
    EXPECT_EQ(level.PlayerRoom::Get(bubble, "sprite_index"), kIdle) << "the bubble closes";
    EXPECT_EQ(level.PlayerRoom::Get(bubble, "_image_speed"), 2);
    level.game.run(5);
    EXPECT_EQ(level.Get("x"), 300) << "held";
    EXPECT_EQ(level.Get("y"), 150);
}

TEST(PlayerMovementTest, AParachuteSlowsTheFallUntilTheLanding) {
    Level level;
    ASSERT_TRUE(level.entered);
    const int parachute = level.Thing(kParachute, 300, 200);
    // The position is set without Hover, which would zero gravityinc and leave no fall to slow.
    level.Set(level.id, "x", 300);
    level.Set(level.id, "y", 200);
    level.game.run(1);
    EXPECT_EQ(level.Get("gliding"), 1);
    EXPECT_EQ(level.Get("parachute_id"), parachute);
    EXPECT_EQ(level.PlayerRoom::Get(parachute, "visible"), 0);
    EXPECT_DOUBLE_EQ(level.Get("gravityinc"), 0.1);
    EXPECT_EQ(level.Get("maxgravity"), 2);
    double fastest = 0;
    ASSERT_TRUE(level.game.run_until(
        [&] {
            // The speed is sampled on each frame because landing clears vsp. At 0.1 a tick the
            // limit of 2 is reached after about 20 ticks and 21 pixels, well within the 108 pixels
            // down to the floor at 308.
            fastest = std::max(fastest, level.Get("vsp"));
            return level.Get("ondownwall") == 1;
        },
        200));
    EXPECT_DOUBLE_EQ(fastest, 2) << "the glide's terminal speed";
    level.game.run(1);
    EXPECT_EQ(level.Get("gliding"), 0);
    EXPECT_DOUBLE_EQ(level.Get("gravityinc"), 0.2);
    EXPECT_EQ(level.Get("maxgravity"), 9.35);
    EXPECT_EQ(level.PlayerRoom::Get(parachute, "visible"), 1) << "shown again";
}

// The speed toward a touched wall, on a probe with the player's mask beside the room's walls.
TEST(PlayerMovementTest, BounceBackTurnsOrStopsTheSpeedIntoAWall) {
    Level level;
    ASSERT_TRUE(level.entered);
    // At x 21 the probe touches the left wall, at 619 the right one, and at y 308 it stands on the
    // floor. Dirt multiplies the speed by the factor, while metal turns half of it round with a
    // minimum of 3: 2 would give 1 and becomes 3, 10 gives 5.
    const struct {
        const char* what;
        const char* script;
        double factor;
        double x, y, hsp;
        double endHsp;
    } kCases[] = {
        {"dirt rebounds in the air", "scr_bounceback_dirt", -1, 21, 200, -3, 3},
        {"dirt never rebounds sideways on a floor", "scr_bounceback_dirt", -1, 21, 308, -3, -3},
        {"dirt at factor 0 stops", "scr_bounceback_dirt", 0, 21, 200, -3, 0},
        {"a speed no faster than the epsilon stops", "scr_bounceback_dirt", -1, 21, 200, -0.00001, 0},
        {"a speed away from the wall is left alone", "scr_bounceback_dirt", -1, 21, 200, 2, 2},
        {"metal rebounds at least at 3", "scr_bounceback_metal", 0, 619, 200, 2, -3},
        {"metal rebounds at half speed", "scr_bounceback_metal", 0, 619, 200, 10, -5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new probe for each row keeps state from one case out of the next.
        const int probe = level.Thing(kProbe, c.x, c.y);
        level.Set(probe, "hsp", c.hsp);
        level.Set(probe, "vsp", 0);
        // The metal check is replaced on the probe by the ordinary collision function, so the
        // room's plain walls count as metal for it.
        level.Call("variable_instance_set",
                   {PlayerRoom::Num(probe), PlayerRoom::Text("scr_has_collision_metal"), level.game.global("scr_has_collision")});
        // The script runs directly with the probe as self and no frame passes, so hsp holds the
        // script's own result.
        level.CallAs(probe, c.script, {PlayerRoom::Num(c.factor)});
        EXPECT_DOUBLE_EQ(level.PlayerRoom::Get(probe, "hsp"), c.endHsp);
        level.Call("instance_destroy", {PlayerRoom::Num(probe)});
    }
}

}  // namespace
