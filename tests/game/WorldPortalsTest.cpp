// The way into every world: a new slot whose progress has reached a world's first level walks from
// the super hub into that world's level select through the world's portal; the world-5 portal lies
// below the world-5 gate and is reached only once the gate is open.
#include "game/NewSlotLevel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kSuperHub = 188;
constexpr int kKeyD = 'D', kKeySpace = 32;
constexpr int kPortals[] = {74, 452, 453, 454, 455};  // world 1's, then obj_goal_section_forest ... _end
constexpr int kLastWorld = 4;

// A new slot 1 with the progress given, then the super hub, its player settled on the floor.
struct HubWithProgress : NewSlotLevel {
    HubWithProgress(int world, bool worldFiveDoorOpen) : NewSlotLevel(kSuperHub) {
        if (!entered) return;
        Call("scr_unlock_level", {Num(world), Num(0)});
        if (worldFiveDoorOpen) Call("scr_unlock_hub_door_world_5");
        // Portals and doors read the slot when the room starts.
        entered = Reenter(kSuperHub);
        game.run(30);
    }
    int Portal(int world) const {
        for (const int portal : game.instances(kPortals[world])) {
            if (PlayerRoom::Get(portal, "world_index") == world) return portal;
        }
        return 0;
    }
    int Manager() const { return int(game.global("manager").Number()); }
    bool Touching(int portal) { return PlayerRoom::Get(int(PlayerRoom::Get(portal, "tooltip_object")), "touching") == 1; }
    int Screen() {
        const int root = game.instances("obj_menu_pausemenu").at(0);
        return int(CallAs(root, "scr_GUI_get", {Text("|/Screen_Pause")}).Number());
    }
};

struct PortalCase {
    int world;
    bool doorOpen;
    double startX;  // on the hall's floor, left of where the player walks to
    bool reached;
};

// One game a case: each boots its own slot and hub.
class WorldPortals : public ::testing::TestWithParam<PortalCase> {};

TEST_P(WorldPortals, EachWorldsPortalLeadsANewSlotAtItsFirstLevelIntoItsLevelSelect) {
    const PortalCase& c = GetParam();
    HubWithProgress hub(c.world, c.doorOpen);
    ASSERT_TRUE(hub.entered);
    const int portal = hub.Portal(c.world);
    ASSERT_NE(portal, 0);
    ASSERT_EQ(hub.PlayerRoom::Get(portal, "portal_active"), 1) << "the world is unlocked";
    hub.Set(hub.Player(), "x", c.startX);
    hub.game.key_down(kKeyD);
    const int frames = FramesUntil(hub, [&] { return hub.Touching(portal); }, c.world == kLastWorld ? 200 : 90);
    hub.game.key_up(kKeyD);
    if (!c.reached) {
        EXPECT_EQ(frames, -1);
        EXPECT_GT(hub.PlayerRoom::Get(hub.Player(), "x"), 2624) << "walked over the gate";
        EXPECT_LT(hub.PlayerRoom::Get(hub.Player(), "y"), 3552) << "still on the hall's floor";
        return;
    }
    ASSERT_GT(frames, 0) << "the player never reached the portal";
    hub.game.run(10);  // standing still in it
    hub.Call("keyboard_key_press", {PlayerRoom::Num(kKeySpace)});
    hub.game.run(1);
    hub.Call("keyboard_key_release", {PlayerRoom::Num(kKeySpace)});
    hub.game.run(2);
    EXPECT_EQ(hub.PlayerRoom::Get(hub.Manager(), "current_world"), c.world);
    EXPECT_EQ(hub.Flag("menu_active"), 1);
    EXPECT_EQ(hub.PlayerRoom::Get(hub.Screen(), "pause_menu_mode"), 1) << "the level select";
}

INSTANTIATE_TEST_SUITE_P(Hub, WorldPortals,
                         ::testing::Values(PortalCase{0, false, 1760, true}, PortalCase{1, false, 2360, true},
                                           PortalCase{2, false, 2400, true}, PortalCase{3, false, 2440, true},
                                           PortalCase{4, true, 2500, true},
                                           // The closed gate carries the player over the way down.
                                           PortalCase{4, false, 2500, false}),
                         [](const ::testing::TestParamInfo<PortalCase>& info) {
                             return "World" + std::to_string(info.param.world + 1) +
                                    (info.param.reached ? std::string() : std::string("GateClosed"));
                         });

}  // namespace
