// The movement library on a mover of the test's own: forces and impulses, the limits on the whole
// speed and along the push, braking toward a band, and adding to or scaling the speed.
#include "game/PlayerRoom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using harness::Value;

constexpr int kMover = 44;

TEST(ForcesTest, EachMemberChangesTheCallersVelocityAsItShould) {
    PlayerRoom room;
    ASSERT_TRUE(room.Enter());
    const int mover = room.Create(100, 100, kMover, "Main");
    const Value none;
    const Value all = PlayerRoom::Text("all");
    const auto num = PlayerRoom::Num;
    const struct {
        const char* what;
        const char* script;
        Value a, b, c, d;  // the arguments; undefined ones are left out
        double hsp, vsp, dt;
        double endHsp, endVsp;
        double tolerance;  // the direction comes in single precision
    } kCases[] = {
        {"a force is scaled by dt", "applyForce", num(2), num(4), none, none, 1, 1, 0.5, 2, 3, 1e-9},
        {"an impulse is not", "applyImpulse", num(2), num(4), none, none, 1, 1, 0.5, 3, 5, 1e-9},
        {"past the whole-speed limit: turned toward the force at the limit", "applyLimitedForce", num(3), num(4), num(2),
         all, 0, 0, 1, 1.2, 1.6, 1e-5},
        {"above the limit: turned toward (3, 5) at the present speed", "applyLimitedForce", num(0), num(5), num(2), all, 3, 0,
         1, 9 / std::sqrt(34.0), 15 / std::sqrt(34.0), 1e-5},
        {"a turn that does not lengthen the speed is added in full", "applyLimitedForce", num(-1), num(1), num(2), all, 5, 0,
         1, 4, 1, 1e-9},
        {"within the limit: added in full", "applyLimitedForce", num(1), num(1), num(10), all, 1, 1, 1, 2, 2, 1e-9},
        {"along the force: cut to reach the limit", "applyLimitedForce", num(2), num(0), num(4), none, 3, 0, 1, 4, 0, 1e-5},
        {"along the force: already at it", "applyLimitedForce", num(2), num(0), num(4), none, 5, 0, 1, 5, 0, 1e-9},
        {"against the motion: never cut", "applyLimitedForce", num(-2), num(0), num(4), none, 5, 0, 1, 3, 0, 1e-9},
        {"the perpendicular part is kept", "applyLimitedForce", num(2), num(0), num(4), PlayerRoom::Text("axisonly"), 3,
         2, 1, 4, 2, 1e-5},
        {"the cut force is scaled by dt", "applyLimitedForce", num(4), num(0), num(4), none, 3, 0, 0.5, 3.5, 0, 1e-5},
        {"a limited impulse reads no dt", "applyLimitedImpulse", num(3), num(4), num(2), all, 0, 0, 10, 1.2, 1.6, 1e-5},
        {"braking stops at the band's edge", "dampenSpeed", num(20), num(100), num(1), none, 5, 3, 1, 1, 3, 1e-9},
        {"braking from the left", "dampenSpeed", num(20), num(100), num(1), none, -5, 0, 1, -1, 0, 1e-9},
        {"braking by less than the way to the band", "dampenSpeed", num(2), num(100), num(1), none, 5, 0, 1, 4, 0, 1e-9},
        {"inside the band nothing brakes", "dampenSpeed", num(20), num(100), num(1), none, 0.5, 0, 1, 0.5, 0, 1e-9},
        {"a negative threshold is its size", "dampenSpeed", num(20), num(100), num(-1), none, 5, 0, 1, 1, 0, 1e-9},
        {"taking away more than the speed turns it round", "scr_add_speed", num(-3), none, none, none, 2, 0, 1, -1, 0, 1e-5},
        {"an instance at rest stays at rest", "scr_add_speed", num(5), none, none, none, 0, 0, 1, 0, 0, 1e-9},
        {"adding along a slant", "scr_add_speed", num(5), none, none, none, 3, -4, 1, 6, -8, 1e-5},
        {"times zero stops", "scr_multiply_speed", num(0), none, none, none, 3, -4, 1, 0, 0, 1e-9},
        {"times -1 reverses", "scr_multiply_speed", num(-1), none, none, none, 3, -4, 1, -3, 4, 1e-5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        room.Set(mover, "hsp", c.hsp);
        room.Set(mover, "vsp", c.vsp);
        room.Set(mover, "dt", c.dt);
        EXPECT_TRUE(room.CallAs(mover, c.script, {c.a, c.b, c.c, c.d}).IsUndefined());
        EXPECT_NEAR(room.Get(mover, "hsp"), c.endHsp, c.tolerance);
        EXPECT_NEAR(room.Get(mover, "vsp"), c.endVsp, c.tolerance);
    }
}

}  // namespace
