#include "support/GameHarness.h"

#include "core/objects/EventDispatch.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/instances/InstanceIdMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The rooms' own code and their placed instances' code, run as the player meets it: by entering
// the room in the real game.
class RoomCodeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_.boot()); }

    // Enters the room and runs a frame in it.
    void Enter(int room) {
        game_.goto_room(room);
        ASSERT_TRUE(game_.run_until([&] { return game_.room() == room; }, 3));
        game_.run(1);
    }

    // The only instance of the object in the room.
    int One(const std::string& object) {
        const std::vector<int> ids = game_.instances(object);
        EXPECT_EQ(ids.size(), 1u) << object;
        return ids.empty() ? -1 : ids[0];
    }

    // The instance's variable as the room code table writes an assignment: name=value.
    std::string Written(int instance, const std::string& variable) {
        const harness::Value value = game_.var(instance, variable);
        const std::string kind = game_.call("typeof", {value}).Text();
        std::ostringstream text;
        text << variable << "=";
        if (kind == "number") {
            text << value.Number();
        } else if (kind == "bool") {
            text << (value.Number() != 0 ? "true" : "false");
        } else if (kind == "string") {
            text << '"' << value.Text() << '"';
        } else {
            text << "(" << kind << ")";
        }
        return text.str();
    }

    harness::GameHarness game_{harness::Options(GAME_DATA)};
};

// The level settings and the spawn point of two world-1 rooms carry their routines' values.
TEST_F(RoomCodeTest, LevelRoomsGiveTheirSettingsAndSpawnTheirValues) {
    const struct {
        int room;
        const char* title;
    } rooms[] = {{18, "Don't Drink Those Potions"}, {27, "Kaboomin' On Up"}};
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.room);
        Enter(r.room);
        const int settings = One("obj_level_settings");
        EXPECT_EQ(game_.var(settings, "levelname").Text(), r.title);
        EXPECT_EQ(game_.var(settings, "world").Number(), 0);
        EXPECT_EQ(game_.var(settings, "effect_rain").Number(), 1);
        // The marker, on the ground as its routine says, made the player there and went.
        EXPECT_EQ(game_.var(One("obj_player"), "ondownwall").Number(), 1);
        EXPECT_TRUE(game_.instances("obj_player_spawn").empty());
    }
}

// What a room's routine leaves unset keeps the level settings' defaults; what it sets replaces them.
TEST_F(RoomCodeTest, UnsetSettingsKeepTheirDefaults) {
    Enter(24);  // World1LevelL: its routine sets the title alone
    const int settings = One("obj_level_settings");
    EXPECT_EQ(game_.var(settings, "levelname").Text(), "Kaboomin' On Up");
    EXPECT_EQ(game_.var(settings, "world").Number(), -1);
    EXPECT_EQ(game_.var(settings, "seed_deco").Number(), -1);
    EXPECT_EQ(game_.call("typeof", {game_.var(settings, "effect_rain")}).Text(), "bool");
    EXPECT_EQ(game_.var(settings, "effect_rain").Number(), 0);
    EXPECT_EQ(game_.var(settings, "effect_heat").Number(), 0);
}

// A 64-bit seed keeps every digit; eleven turrets keep their own first-shot delays, in instance order.
TEST_F(RoomCodeTest, TheDecorationSeedAndTheTurretDelaysKeepTheirValues) {
    Enter(28);
    const int settings = One("obj_level_settings");
    EXPECT_EQ(game_.var(settings, "seed_deco").Number(), 2952966583.0);
    EXPECT_EQ(game_.call("scr_get_deco_seed").Number(), 2952966583.0) << "the room's seed, not the global one";
    // Each value keeps its kind: the seed is no rounded real, the flag no number.
    const std::pair<const char*, const char*> kinds[] = {
        {"seed_deco", "int64"}, {"effect_rain", "bool"}, {"levelname", "string"}, {"world", "number"}};
    for (const auto& [variable, kind] : kinds) {
        EXPECT_EQ(game_.call("typeof", {game_.var(settings, variable)}).Text(), kind) << variable;
    }
    Enter(131);
    // The room's death turrets, in creation order: its routines' order.
    std::vector<int> turrets = game_.instances("obj_forestturret_parent");
    std::sort(turrets.begin(), turrets.end());
    const std::vector<double> delays = {252, 252, 162, 190, 225, 105, 75, 135, 50, 50, 50};
    ASSERT_EQ(turrets.size(), delays.size());
    for (size_t i = 0; i < turrets.size(); ++i) {
        EXPECT_EQ(game_.var(turrets[i], "shoot_interval").Number(), 50) << i;
        EXPECT_EQ(game_.var(turrets[i], "delay").Number(), delays[i]) << i;
    }
}

// Creation code runs after the Create event and may set the runner's own variables: the room's
// first placed instance, the one with creation code, is hidden, and it alone. The pause menu's
// elements, drawn through their tree alone, are hidden from the start and left out.
TEST_F(RoomCodeTest, CreationCodeHidesItsInstance) {
    Enter(134);
    constexpr int kAll = -3, kGuiParent = 143;
    std::vector<int> hidden, placed;
    for (const int id : game_.instances(kAll)) {
        const harness::Value object = game_.var(id, "object_index");
        if (object.Number() == kGuiParent ||
            game_.call("object_is_ancestor", {object, harness::Value::Of(kGuiParent)}).Number() != 0) {
            continue;
        }
        if (game_.var(id, "visible").Number() == 0) hidden.push_back(id);
        if (game_.var(id, "persistent").Number() == 0) placed.push_back(id);
    }
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(hidden, std::vector<int>{*std::min_element(placed.begin(), placed.end())});
}

// A hub's goal sections lead to the world whose look they have.
TEST_F(RoomCodeTest, HubSectionsAndTheSuperHubCarryTheirWorlds) {
    Enter(138);
    EXPECT_EQ(game_.var(One("obj_goal_section_forest"), "world_index").Number(), 1);
    const std::vector<int> sections = game_.instances("obj_goal_section");  // its descendants too
    ASSERT_FALSE(sections.empty());
    int tower = -1;
    for (const int id : sections) {
        if (game_.var(id, "object_index").Number() == game_.call("asset_get_index", {harness::Value::Of("obj_goal_section")}).Number()) {
            tower = id;
        }
    }
    ASSERT_GE(tower, 0);
    EXPECT_EQ(game_.var(tower, "world_index").Number(), 0);
    Enter(188);
    EXPECT_EQ(game_.var(One("obj_level_settings"), "world").Number(), 99);
    // The coded section comes first; the other worlds' sections carry their own.
    const std::vector<int> portals = game_.instances("obj_goal_section");
    ASSERT_EQ(portals.size(), 5u);
    for (size_t world = 0; world < portals.size(); ++world) EXPECT_EQ(game_.var(portals[world], "world_index").Number(), double(world));
    EXPECT_EQ(game_.var(int(game_.global("manager").Number()), "current_world").Number(), 99);
}

// The variable defaults that each object's Pre-Create declares, its parents' first, written as the
// room code table writes values: reals, booleans and quoted strings.
TEST_F(RoomCodeTest, EachObjectsPreCreateDeclaresItsDefaults) {
    const std::vector<std::string> portal = {"portal_id=0"}, gate = {"gate_id=0"},
                                   gateBlock = {"gate_id=0", "first=false", "unlockduration=15"},
                                   turret = {"shoot_interval=120", "delay=0"};
    const struct {
        const char* object;
        std::vector<std::string> defaults;
    } kObjects[] = {
        {"obj_level_settings",
         {"levelname=\"Thornshade Ticket\"", "world=-1", "seed_deco=-1", "effect_rain=false", "effect_heat=false"}},
        {"obj_custom_deco_seed", {"seed_deco=0"}},
        {"obj_portal", portal},
        {"obj_portal_spawn_animation", portal},
        {"obj_torch", portal},
        {"obj_torch_volcano", portal},
        {"obj_torch_deathrealm_1", portal},
        {"obj_torch_deathrealm_2", portal},
        {"obj_forest_lamp_1", portal},
        {"obj_forest_lamp_2", portal},
        {"obj_gateblock", gateBlock},
        {"obj_gateblock_opening", gateBlock},
        {"obj_switch", gate},
        {"obj_parachute", gate},
        {"obj_parachute_deathrealm", gate},
        {"obj_forestturret_parent", turret},
        {"obj_forestturret_down", turret},
        {"obj_forestturret_up", turret},
        {"obj_forestturret_left", turret},
        {"obj_forestturret_right", turret},
        {"obj_deathturret_down", turret},
        {"obj_deathturret_up", turret},
        {"obj_deathturret_left", turret},
        {"obj_deathturret_right", turret},
        {"obj_lavaturret", {"shoot_interval=120", "delay=0", "shoot_hsp=0", "shoot_vsp=-6"}},
        {"obj_cauldron", {"secret_level=\"A\""}},
        {"obj_cauldron_front", {"secret_level=\"a\""}},
        {"obj_lava", {"only_top=false", "spd=0", "delay=60"}},
        {"obj_lava_rising", {"spd=1", "delay=60"}},
        {"obj_lava_rising_new", {"only_top=true", "spd=2", "delay=60"}},
        {"obj_goal_section", {"world_index=0", "portal_active=true"}},
        {"obj_goal_section_forest", {"world_index=1", "portal_active=true"}},
        {"obj_goal_section_volcano", {"world_index=2", "portal_active=true"}},
        {"obj_goal_section_moon", {"world_index=3", "portal_active=true"}},
        {"obj_goal_section_end", {"world_index=4", "portal_active=true"}},
    };
    Enter(18);
    const harness::Value marker = game_.call("asset_get_index", {harness::Value::Of("obj_creation_code_marker")});
    for (const auto& c : kObjects) {
        SCOPED_TRACE(c.object);
        const int object = int(game_.call("asset_get_index", {harness::Value::Of(c.object)}).Number());
        ASSERT_GE(object, 0);
        // The Pre-Create alone, on an instance of an object without code: no Create event may
        // change what it declared.
        const harness::Value host = game_.call(
            "instance_create_depth", {harness::Value::Of(0), harness::Value::Of(0), harness::Value::Of(0), marker});
        CInstance* instance = Instance_FindById(int(host.Number()));
        ASSERT_NE(instance, nullptr);
        constexpr int kPreCreate = 14;
        Exception_GuardEntry([&] { PerformEvent(instance, instance, object, kPreCreate, 0); });
        for (const std::string& expected : c.defaults) {
            EXPECT_EQ(Written(int(host.Number()), expected.substr(0, expected.find('='))), expected);
        }
        game_.call("instance_destroy", {host});
    }
}

TEST_F(RoomCodeTest, TheBlankRoomsCreateCodeCallsLiveRoomStartWithoutAnError) {
    Enter(179);
    EXPECT_TRUE(game_.running());
    EXPECT_EQ(game_.room(), 179);
    for (const std::string& line : game_.console()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

}  // namespace
