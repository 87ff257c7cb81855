// The whole road as a player meets it, from an empty save area and by keys and the pointer alone:
// past the logos and the intro to the title, a new game in slot 1, along the super hub into the
// world-1 portal, through its level select into the first level, a death in its lava, a throw
// over the gap to its goal, the level-clear screen over the replay, and on to the second level.
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include "input/InputHooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::Value;

constexpr int kTitleRoom = 2, kSuperHub = 188, kFirstLevel = 18, kSecondLevel = 27;
constexpr int kKeySpace = 32, kKeyRight = 39;
constexpr int kPlayer = 290, kPortal = 74, kClearMenu = 259;
constexpr int kTotalDeaths = 3, kUnlocked = 4;

// A level's room start seeds the random numbers with the game's seed, which the boot draws from the
// clock and this test leaves alone: the rain and the launch particles fall elsewhere in each run,
// and nothing else.
constexpr testimage::Tolerance kLevelTolerance{0, 12000};

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

class Road {
public:
    // Nothing but the player's own choice that the throw aims at the pointer.
    Road() : game(harness::Options(GAME_DATA, {}, {{"settings.ini", "[gameplay]\r\nsmart_controls=\"0\"\r\n"}})) {}

    void Down(int key) { IO_OnKeyDown(key, false); }
    void Up(int key) { IO_OnKeyUp(key); }
    // The key goes down for a step; what it does is done after the second step.
    void Press(int key) {
        Down(key);
        game.run(1);
        Up(key);
        game.run(1);
    }
    // The key held until the condition holds after a step, at most the steps given.
    template <class Condition>
    bool HoldUntil(int key, Condition condition, int most) {
        Down(key);
        const bool reached = game.run_until(condition, most);
        Up(key);
        return reached;
    }

    // The element at a path of the room's menu.
    int At(const std::string& path) {
        return int(game.call_as(game.instances("obj_GUI_menu").at(0), "scr_GUI_get", {Text(path)}).Number());
    }
    bool Active(const std::string& path) { return game.var(At(path), "active").Number() != 0; }
    double Number(int instance, const char* name) { return game.var(instance, name).Number(); }
    double Flag(const char* name) { return game.global(name).Number(); }
    double OfManager(const char* name) { return Number(game.instances("obj_manager").at(0), name); }
    int Player() { return game.instances(kPlayer).empty() ? 0 : game.instances(kPlayer).at(0); }
    bool Exists(const std::string& file) { return game.call("file_exists", {Text(file)}).Number() != 0; }
    double SlotField(int field) { return game.call("array_get", {game.global("savefile"), Num(field)}).Number(); }
    // An element of a level's stats in the slot file.
    double Stat(const char* level, int stat) {
        const Value levels = game.call("ds_map_create");
        game.call("ds_map_read", {levels, game.save_map("1.sav").at("__levels")});
        const double value = game.call("array_get", {game.call("ds_map_find_value", {levels, Text(level)}), Num(stat)}).Number();
        game.call("ds_map_destroy", {levels});
        return value;
    }
    // A left click at the room pixel given, the drawing's 640 x 360 stretched over the window.
    void Throw(int x, int y) {
        const int width = int(game.call("window_get_width").Number()), height = int(game.call("window_get_height").Number());
        const int wx = x * width / 640, wy = y * height / 360;
        IO_OnMouseMove(wx, wy);
        IO_OnMouseDown(1, wx, wy);
        game.run(1);
        IO_OnMouseUp(1, wx, wy);
    }

    ::testing::AssertionResult Capture(const char* golden, testimage::Tolerance tolerance = {}) {
        const std::string name = std::string(golden) + ".png";
        game.call("screen_save", {Text(name)});
        testimage::Image image;
        if (!testimage::ReadPng(game.saveArea() + name, &image)) return ::testing::AssertionFailure() << "no " << name;
        return testimage::MatchesGolden(image, golden, tolerance);
    }

    harness::GameHarness game;
};

TEST(Road, FromTheTitleThroughTheHubAndTheFirstLevelToTheSecond) {
    Road road;
    ASSERT_TRUE(road.game.boot());

    // Space on each opening screen, a half second apart, until the title shows.
    for (int press = 0; press < 20 && road.game.room() != kTitleRoom; ++press) {
        road.Press(kKeySpace);
        road.game.run(28);
    }
    ASSERT_EQ(road.game.room(), kTitleRoom);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active("|/Main_Menu/Button_Play"); }, 120));
    road.game.run(60);
    EXPECT_TRUE(road.Capture("game_road_title"));

    road.Press(kKeySpace);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active("|/Savefiles/Save_File_1"); }, 60));
    road.game.run(30);
    EXPECT_TRUE(road.Capture("game_road_save_slots"));
    road.Press(kKeySpace);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active("|/File_Select_Newgame"); }, 30));
    road.Press(kKeySpace);
    ASSERT_TRUE(road.game.run_until([&] { return road.game.room() == kSuperHub && road.Player() != 0; }, 600));
    EXPECT_TRUE(road.Exists("1.sav"));

    // Along the floor into the world-1 portal, where its prompt shows.
    road.game.run(60);
    const int portal = road.game.instances(kPortal).at(0);
    const int prompt = int(road.Number(portal, "tooltip_object"));
    ASSERT_TRUE(road.HoldUntil(kKeyRight, [&] { return road.Number(prompt, "touching") != 0; }, 600));
    road.game.run(30);
    EXPECT_TRUE(road.Capture("game_road_hub"));
    road.Press(kKeySpace);
    EXPECT_EQ(road.OfManager("current_world"), 0);
    const std::string levels = "|/Screen_Pause/Super_Levelselect/Levelselect/";
    ASSERT_TRUE(road.game.run_until([&] { return road.Active(levels + "Button_Level_1"); }, 10));
    road.game.run(60);
    EXPECT_TRUE(road.Capture("game_road_level_select"));

    // Into the first level; straight on into its lava, and the room starts again.
    road.Press(kKeySpace);
    ASSERT_TRUE(road.game.run_until([&] { return road.game.room() == kFirstLevel && road.Player() != 0; }, 600));
    const int first = road.Player();
    ASSERT_TRUE(road.HoldUntil(kKeyRight, [&] { return road.Flag("death") != 0; }, 600));
    EXPECT_EQ(road.SlotField(kTotalDeaths), 1);
    ASSERT_TRUE(road.game.run_until(
        [&] { return road.Player() != 0 && road.Player() != first && road.Flag("death") == 0; }, 120));
    EXPECT_EQ(road.game.room(), kFirstLevel);

    // Right held, and six steps on a potion thrown down behind the player launches it over the gap.
    road.Down(kKeyRight);
    road.game.run(6);
    road.Throw(30, 330);
    road.game.run(20);
    EXPECT_TRUE(road.Capture("game_road_level_mid_run", kLevelTolerance));
    const bool replayed = road.game.run_until([&] { return road.Flag("replay") != 0; }, 600);
    road.Up(kKeyRight);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(road.game.room(), kFirstLevel);
    ASSERT_TRUE(road.game.run_until([&] { return !road.game.instances(kClearMenu).empty(); }, 10));
    // The screen in, the replay halfway over the gap.
    road.game.run(40);
    EXPECT_TRUE(road.Capture("game_road_level_clear", kLevelTolerance));

    // Confirm leads on to the second level.
    road.Press(kKeySpace);
    ASSERT_TRUE(road.game.run_until([&] { return road.game.room() == kSecondLevel && road.Player() != 0; }, 600));
    EXPECT_EQ(road.Flag("replay"), 0);
    EXPECT_EQ(road.OfManager("current_level"), 1);
    EXPECT_EQ(road.Number(road.Player(), "x"), 72);
    EXPECT_EQ(road.Number(road.Player(), "y"), 308);
    EXPECT_EQ(road.Stat("0-1", kUnlocked), 1);
}

}  // namespace
