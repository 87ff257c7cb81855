// The super hub's three gates: their locks light while the player touches a gate, as far as the
// slot's progress reaches, and go dark again once the player has left; all lit, a gate opens for
// good, crumbles away a second later and stays away on the next visit.
#include "game/SuperHub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kWorldGate = 21, kCosmeticsGate = 34, kSpeedrunGate = 403, kLock = 86, kWorldGateRemains = 170;
constexpr int kCosmeticsDoorField = 8, kSpeedrunDoorField = 9, kWorldDoorField = 12;
constexpr int kSoulsField = 5, kKeysField = 6, kFinishedField = 10;
constexpr int kClickSound = 24, kOpenSound = 17, kListType = 2;

struct Gates : SuperHub {
    int Gate(int object) { return game.instances(object).at(0); }
    std::vector<int> Locks(int gate) {
        const harness::Value list = game.var(gate, "list_locks");
        std::vector<int> locks;
        const int size = int(Call("ds_list_size", {list}).Number());
        for (int i = 0; i < size; ++i) locks.push_back(int(Call("ds_list_find_value", {list, Num(i)}).Number()));
        return locks;
    }
    int LitLocks(int gate) {
        const std::vector<int> locks = Locks(gate);
        return int(std::count_if(locks.begin(), locks.end(), [&](int lock) { return Get(lock, "activated") != 0; }));
    }
    bool Exists(int instance) { return Call("instance_exists", {Num(instance)}).Number() != 0; }
    int Clicks(const std::vector<std::string>& sounds, int sound) {
        return int(std::count(sounds.begin(), sounds.end(), SoundName(sound)));
    }

    // The player put down where the hub's handling lights the gate: on it, at its left side, at its
    // right side; the step run sees the touch.
    void StandOn(int gate) { MoveTo(Get(gate, "x") + Get(gate, "sprite_width") / 2); }
    void AtLeftSideOf(int gate) { MoveTo(Get(gate, "bbox_left") - (Get(player, "bbox_right") - Get(player, "x")) - 3); }
    void AtRightSideOf(int gate) { MoveTo(Get(gate, "bbox_right") + (Get(player, "x") - Get(player, "bbox_left")) + 3); }
    void MoveTo(double x) {
        Set(player, "x", x);
        game.run(1);
    }
};

TEST(HubGates, WithoutSecretKeysTheWorldGateLightsNothingAndStaysSilent) {
    Gates hub;
    ASSERT_TRUE(hub.entered);
    const int gate = hub.Gate(kWorldGate);
    ASSERT_EQ(hub.Locks(gate).size(), 16u);
    hub.StandOn(gate);
    const std::vector<std::string> sounds = hub.Listen([&] { hub.game.run(40); });
    EXPECT_EQ(hub.Get(gate, "light_up"), 1);
    EXPECT_EQ(hub.Get(gate, "timer_light_up"), 0);
    EXPECT_EQ(hub.LitLocks(gate), 0);
    EXPECT_EQ(hub.Clicks(sounds, kClickSound) + hub.Clicks(sounds, kOpenSound), 0);
}

// Five keys light locks 0 to 4, one every 10 ticks, each click higher; leaving darkens them from
// the last, one every 5 ticks, and coming back turns the fill round in the next tick.
TEST(HubGates, TheWorldGateLightsAsManyLocksAsKeysAndDarkensThemFromTheLast) {
    Gates hub;
    ASSERT_TRUE(hub.entered);
    const int gate = hub.Gate(kWorldGate);
    const std::vector<int> locks = hub.Locks(gate);
    hub.SetField(kKeysField, 5);
    hub.StandOn(gate);
    std::vector<int> litAt(16, -1);
    for (int tick = 1; tick <= 80; ++tick) {
        hub.game.run(1);
        for (int k = 0; k < 16; ++k) {
            if (litAt[k] >= 0 || hub.Get(locks[k], "activated") == 0) continue;
            litAt[k] = tick;
            EXPECT_NEAR(hub.Call("audio_sound_get_pitch", {hub.Num(kClickSound)}).Number(), k / 24.0 + 0.2, 1e-5) << k;
            EXPECT_EQ(hub.Get(locks[k], "image_blend"), 0xffffff);
        }
    }
    for (int k = 1; k < 5; ++k) EXPECT_EQ(litAt[k] - litAt[k - 1], 10) << k;
    EXPECT_EQ(litAt[0], 10);
    EXPECT_EQ(std::count(litAt.begin() + 5, litAt.end(), -1), 11) << "no more than the keys";
    EXPECT_EQ(hub.Get(gate, "freeze_light_up"), 0);

    hub.MoveTo(hub.Get(gate, "x") - 100);
    std::vector<int> darkAt(5, -1);
    for (int tick = 1; tick <= 40 && darkAt[1] < 0; ++tick) {
        hub.game.run(1);
        for (int k = 0; k < 5; ++k) {
            if (darkAt[k] < 0 && hub.Get(locks[k], "activated") == 0) darkAt[k] = tick;
        }
    }
    ASSERT_GE(darkAt[4], 0);
    EXPECT_EQ(darkAt[3] - darkAt[4], 5) << "the last lit goes first";
    EXPECT_EQ(darkAt[2] - darkAt[3], 5);
    EXPECT_EQ(darkAt[1] - darkAt[2], 5);
    EXPECT_EQ(hub.Get(locks[4], "image_blend"), 84 + 199 * 256 + 255 * 65536);

    // Back on the gate while lock 1 has just gone: the fill rises again from the next tick on.
    hub.StandOn(gate);
    const double fill = hub.Get(gate, "timer_light_up");
    hub.game.run(1);
    EXPECT_NEAR(hub.Get(gate, "timer_light_up"), fill + 0.1, 1e-9);
    EXPECT_EQ(hub.Get(locks[0], "activated"), 1) << "lock 0 never went dark";
}

// All sixteen keys open the gate in the tick its last lock lights; 61 ticks later it gives way to
// its crumbling picture, which goes once played.
TEST(HubGates, SixteenKeysOpenTheWorldGateForGood) {
    Gates hub;
    ASSERT_TRUE(hub.entered);
    const int gate = hub.Gate(kWorldGate);
    const std::vector<int> locks = hub.Locks(gate);
    const harness::Value list = hub.game.var(gate, "list_locks");
    const double x = hub.Get(gate, "x"), y = hub.Get(gate, "y");
    hub.SetField(kKeysField, 16);
    hub.StandOn(gate);
    std::vector<std::string> sounds;
    int ticks = 0;
    while (ticks < 200 && hub.Get(gate, "freeze_light_up") == 0) {
        ++ticks;
        sounds = hub.Listen([&] { hub.game.run(1); });
        if (hub.Get(gate, "freeze_light_up") == 0) {
            ASSERT_LT(hub.LitLocks(gate), 16) << "opens with its last lock";
        }
    }
    EXPECT_EQ(ticks, 160);
    EXPECT_EQ(hub.LitLocks(gate), 16);
    EXPECT_EQ(hub.Clicks(sounds, kOpenSound), 1);
    EXPECT_EQ(hub.Field(kWorldDoorField), 1);
    EXPECT_EQ(hub.game.save_map("1.sav").at("__hub_door_world_5").Number(), 1) << "saved at once";

    EXPECT_EQ(hub.Clicks(hub.Listen([&] { hub.game.run(60); }), kOpenSound), 0);
    ASSERT_TRUE(hub.Exists(gate)) << "60 ticks after opening";
    hub.game.run(1);
    EXPECT_FALSE(hub.Exists(gate));
    for (const int lock : locks) EXPECT_FALSE(hub.Exists(lock));
    EXPECT_EQ(hub.Call("ds_exists", {list, hub.Num(kListType)}).Number(), 0) << "the lock list is freed";
    ASSERT_EQ(hub.Count(kWorldGateRemains), 1);
    const int remains = hub.game.instances(kWorldGateRemains).at(0);
    EXPECT_EQ(hub.Get(remains, "x"), x);
    EXPECT_EQ(hub.Get(remains, "y"), y);
    EXPECT_EQ(hub.LayerOf(remains), "Objects_Middle");
    const int frames = int(hub.Call("sprite_get_number", {hub.Num(hub.Get(remains, "sprite_index"))}).Number());
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(hub.game.run_until([&] { return !hub.Exists(remains); }, int(frames / (1.5 * 0.17)) + 2));
}

// With more souls than locks the fill passes 4 on its way up: the gate opens in the tick it is 4.
TEST(HubGates, SixSoulsOpenTheCosmeticsGateWhenItsFillIsFour) {
    Gates hub;
    ASSERT_TRUE(hub.entered);
    const int gate = hub.Gate(kCosmeticsGate);
    ASSERT_EQ(hub.Locks(gate).size(), 4u);
    hub.SetField(kSoulsField, 6);
    hub.AtLeftSideOf(gate);
    double before = 0;
    ASSERT_TRUE(hub.game.run_until([&] {
        if (hub.Get(gate, "freeze_light_up") != 0) return true;
        before = hub.Get(gate, "timer_light_up");
        return false;
    }, 100));
    EXPECT_LT(before, 4);
    EXPECT_NEAR(hub.Get(gate, "timer_light_up"), 4, 1e-9);
    EXPECT_EQ(hub.LitLocks(gate), 4);
    EXPECT_EQ(hub.Field(kCosmeticsDoorField), 1);
}

TEST(HubGates, TheSpeedRunGateWaitsForAFinishedGame) {
    Gates hub;
    ASSERT_TRUE(hub.entered);
    const int gate = hub.Gate(kSpeedrunGate);
    ASSERT_EQ(hub.Locks(gate).size(), 1u);
    hub.AtRightSideOf(gate);
    hub.game.run(30);
    EXPECT_EQ(hub.Get(gate, "light_up"), 1);
    EXPECT_EQ(hub.Get(gate, "timer_light_up"), 0);
    EXPECT_EQ(hub.LitLocks(gate), 0);

    hub.SetField(kFinishedField, 1);
    EXPECT_EQ(FramesUntil(hub, [&] { return hub.Get(gate, "freeze_light_up") != 0; }, 30), 10);
    EXPECT_EQ(hub.LitLocks(gate), 1);
    EXPECT_EQ(hub.Field(kSpeedrunDoorField), 1);
}

TEST(HubGates, OpenedGatesAreGoneWithTheirLocksOnTheNextVisit) {
    Gates hub;
    ASSERT_TRUE(hub.entered);
    for (const int gate : {kWorldGate, kCosmeticsGate, kSpeedrunGate}) EXPECT_EQ(hub.Count(gate), 1) << gate;
    EXPECT_EQ(hub.Count(kLock), 16 + 4 + 1) << "the other gates' locks are locks too";
    for (const char* open : {"scr_unlock_hub_door_world_5", "scr_unlock_hub_door_cosmetics", "scr_unlock_hub_door_speedrun"}) {
        hub.Call(open);
    }
    ASSERT_TRUE(hub.Reenter(SuperHub::kRoom));
    for (const int gate : {kWorldGate, kCosmeticsGate, kSpeedrunGate}) EXPECT_EQ(hub.Count(gate), 0) << gate;
    EXPECT_EQ(hub.Count(kLock), 0);
}

TEST(HubGates, TheWorldGateWithFiveLocksLit) {
    Gates hub;
    ASSERT_TRUE(hub.entered);
    const int gate = hub.Gate(kWorldGate);
    hub.SetField(kKeysField, 5);
    hub.StandOn(gate);
    ASSERT_TRUE(hub.game.run_until([&] { return hub.LitLocks(gate) == 5; }, 80));
    hub.game.run(10);
    EXPECT_TRUE(hub.Capture("game_room_188_gate_five_locks"));
}

}  // namespace
