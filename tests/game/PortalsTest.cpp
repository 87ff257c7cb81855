// Portals as a player meets them: a trip carries the player to the partner of the same id and
// makes both portals spin fast for a moment; the spawn animation spins, shrinks and goes.
#include "game/NewSlotLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int kPortal = 347, kSpawnAnimation = 466;
constexpr int kNoone = -4;
constexpr int kPortalRoom = 106;

TEST(PortalsTest, HoldingRightCarriesThePlayerToTheLedgeAndBothPortalsSpinDownAfterwards) {
    NewSlotLevel level(kPortalRoom, "frame 4 hold D 1000\n");
    ASSERT_TRUE(level.entered);
    const int player = level.Player();
    const std::vector<int> portals = level.game.instances(kPortal);
    ASSERT_EQ(portals.size(), 2u);
    for (const int portal : portals) EXPECT_EQ(level.Get(portal, "_image_speed"), 2);
    ASSERT_GT(FramesUntil(level, [&] { return level.Get(player, "y") < 200; }, 300), 0);
    EXPECT_EQ(level.Get(player, "x"), 424);
    EXPECT_EQ(level.Get(player, "y"), 148);
    const struct {
        int updates;
        double spin;
    } kSpins[] = {{1, 3.98}, {50, 3.0}, {100, 2}, {101, 2}};
    int done = 0;
    for (const auto& s : kSpins) {
        level.game.run(s.updates - done);
        done = s.updates;
        for (const int portal : portals) {
            SCOPED_TRACE(s.updates);
            EXPECT_NEAR(level.Get(portal, "_image_speed"), s.spin, 1e-9);
            EXPECT_EQ(level.Get(portal, "touched"), 0);
        }
    }
    ASSERT_GT(FramesUntil(level, [&] { return level.Flag("goal") != 0; }, 300), 0);
}

// The destination is the last other portal of the id in the order the player walks them: two of
// the three lead to that last one, and the last one leads to the one walked before it.
TEST(PortalsTest, OfThreePortalsOfOneIdTheLastOtherIsTheDestination) {
    Level room;
    ASSERT_TRUE(room.entered);
    std::vector<int> portals;
    for (const double x : {100.0, 200.0, 300.0}) {
        portals.push_back(room.Create(x, 100, kPortal, "Main"));
        room.Set(portals.back(), "portal_id", 7);
    }
    std::map<int, int> destination;
    for (const int source : portals) {
        SCOPED_TRACE(source);
        for (const int portal : portals) room.Set(portal, "timer_portal", 10);
        room.Set(room.id, "portal_reminder", kNoone);
        room.Hover(room.PlayerRoom::Get(source, "x"), 100);
        room.game.run(1);
        const int reached = int(room.Get("portal_reminder"));
        ASSERT_NE(std::find(portals.begin(), portals.end(), reached), portals.end());
        EXPECT_NE(reached, source);
        EXPECT_EQ(room.Get("x"), room.PlayerRoom::Get(reached, "x"));
        destination[source] = reached;
    }
    std::map<int, int> arrivals;
    for (const auto& [source, reached] : destination) ++arrivals[reached];
    ASSERT_EQ(arrivals.size(), 2u) << "the last portal and the one before it";
    int last = 0;
    for (const auto& [portal, count] : arrivals) {
        if (count == 2) last = portal;
    }
    ASSERT_NE(last, 0);
    EXPECT_EQ(arrivals.count(destination[last]), 1u);
}

TEST(PortalsTest, ASpawnAnimationKeepsItsScaleFor30UpdatesAndIsGoneInIts35th) {
    Level room;
    ASSERT_TRUE(room.entered);
    const int spawn = room.Create(300, 100, kSpawnAnimation, "Main");
    room.Set(spawn, "image_xscale", 0.5);
    room.Set(spawn, "image_yscale", 0.5);
    room.game.run(30);
    EXPECT_EQ(room.PlayerRoom::Get(spawn, "image_xscale"), 0.5);
    EXPECT_EQ(room.PlayerRoom::Get(spawn, "_image_speed"), 2);
    room.game.run(4);
    ASSERT_EQ(room.Call("instance_exists", {PlayerRoom::Num(spawn)}).Number(), 1);
    EXPECT_NEAR(room.PlayerRoom::Get(spawn, "image_xscale"), 0.1, 1e-6);
    EXPECT_NEAR(room.PlayerRoom::Get(spawn, "image_yscale"), 0.1, 1e-6);
    room.game.run(1);
    EXPECT_EQ(room.Call("instance_exists", {PlayerRoom::Num(spawn)}).Number(), 0);
}

}  // namespace
