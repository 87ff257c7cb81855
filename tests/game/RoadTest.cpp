// The whole road as a player meets it, from an empty save area and by keys and the pointer alone:
// past the logos and the intro to the title, a new game in slot 1, along the super hub into the
// world-1 portal, through its level select by the pointer into the first level, a death in its
// lava, a throw over the gap to its goal, the level-clear screen over the replay, on to the second
// level, the pause and back to the super hub, the pause again and out to the title, the options
// (a slider and a new key), and Quit. Each step checks the room, the player's progress and the
// files in the save area.
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include "input/InputHooks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

using harness::Value;

constexpr int kTitleRoom = 2, kSuperHub = 188, kFirstLevel = 18, kSecondLevel = 27;
constexpr int kStudioLogoRoom = 190, kPublisherLogoRoom = 191;
constexpr int kKeySpace = 32, kKeyEscape = 27, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeyE = 69, kKeyT = 84;
constexpr int kResetAction = 7;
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
    // A file of the save area as it stands on the disk.
    std::string File(const std::string& name) {
        std::ifstream in(game.saveArea() + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Ini(const char* file, const char* section, const char* key) {
        game.call("ini_open", {Text(file)});
        const std::string text = game.call("ini_read_string", {Text(section), Text(key), Text("")}).Text();
        game.call("ini_close");
        return text;
    }
    // The slot file's record of where the player is, "world_level".
    std::string SavedPosition() { return game.save_map("1.sav").at("__current_level").Text(); }
    // An element of a level's stats in the slot file.
    double Stat(const char* level, int stat) {
        const Value levels = game.call("ds_map_create");
        game.call("ds_map_read", {levels, game.save_map("1.sav").at("__levels")});
        const double value = game.call("array_get", {game.call("ds_map_find_value", {levels, Text(level)}), Num(stat)}).Number();
        game.call("ds_map_destroy", {levels});
        return value;
    }
    // The window pixel of a pixel of the drawing, whose 640 x 360 stretch over the window.
    std::pair<int, int> Window(double x, double y) {
        const double width = game.call("window_get_width").Number(), height = game.call("window_get_height").Number();
        return {int(x * width / 640), int(y * height / 360)};
    }
    void Point(double x, double y) {
        const auto [wx, wy] = Window(x, y);
        IO_OnMouseMove(wx, wy);
    }
    // A left click at the pixel given.
    void Click(double x, double y) {
        const auto [wx, wy] = Window(x, y);
        IO_OnMouseMove(wx, wy);
        IO_OnMouseDown(1, wx, wy);
        game.run(1);
        IO_OnMouseUp(1, wx, wy);
    }
    void Throw(int x, int y) { Click(x, y); }
    // An action's live bindings, joined by ",".
    std::string Bindings(int action) {
        const Value record = game.call("array_get", {game.global("actions"), Num(action)});
        return game.call("scr_array_to_string", {game.call("array_get", {record, Num(3)})}).Text();
    }
    // The screen pixel of a point local to a menu element.
    std::pair<double, double> OnScreen(const std::string& path, double x, double y) {
        const Value at = game.call_as(At(path), "scr_GUI_positiontoglobal", {Num(x), Num(y)});
        return {game.call("array_get", {at, Num(0)}).Number(), game.call("array_get", {at, Num(1)}).Number()};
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

TEST(Road, FromTheLogosThroughTwoLevelsTheHubAndTheOptionsToQuit) {
    Road road;
    ASSERT_TRUE(road.game.boot());

    // Space on each opening screen, a half second apart, until the title shows.
    std::set<int> opening;
    for (int press = 0; press < 20 && road.game.room() != kTitleRoom; ++press) {
        opening.insert(road.game.room());
        road.Press(kKeySpace);
        road.game.run(28);
    }
    ASSERT_EQ(road.game.room(), kTitleRoom);
    EXPECT_TRUE(opening.count(kStudioLogoRoom) && opening.count(kPublisherLogoRoom)) << "both logos shown";
    EXPECT_FALSE(road.Exists("1.sav"));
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

    // Into the first level by the pointer: over the locked second level nothing moves, over the
    // first it stays chosen, and a click on it enters it.
    const auto [lockedX, lockedY] = road.OnScreen(levels + "Button_Level_2", 19, 19);
    road.Point(lockedX, lockedY);
    road.game.run(3);
    EXPECT_TRUE(road.Active(levels + "Button_Level_1"));
    const auto [firstX, firstY] = road.OnScreen(levels + "Button_Level_1", 19, 19);
    road.Point(firstX, firstY);
    road.game.run(3);
    EXPECT_TRUE(road.Active(levels + "Button_Level_1"));
    road.Click(firstX, firstY);
    ASSERT_TRUE(road.game.run_until([&] { return road.game.room() == kFirstLevel && road.Player() != 0; }, 600));
    EXPECT_EQ(road.SavedPosition(), "0_0");

    // Straight on into its lava, and the room starts again.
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
    EXPECT_EQ(road.SavedPosition(), "0_1");

    // Esc pauses the second level; Down and Space lead back to the super hub.
    road.game.run(30);
    const std::string pause = "|/Screen_Pause/Pausemenu/";
    road.Press(kKeyEscape);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active(pause + "Button_Continue"); }, 10));
    EXPECT_EQ(road.Flag("pause"), 1);
    road.Press(kKeyDown);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active(pause + "Button_Hub"); }, 5));
    road.Press(kKeySpace);
    ASSERT_TRUE(road.game.run_until([&] { return road.game.room() == kSuperHub && road.Player() != 0; }, 600));
    EXPECT_EQ(road.Flag("pause"), 0);
    EXPECT_EQ(road.OfManager("current_world"), 99);
    EXPECT_EQ(road.SavedPosition(), "0_1") << "saved on the way out of the level";
    EXPECT_EQ(road.Stat("0-1", kUnlocked), 1);

    // Paused again in the hub, Up wraps round to Main menu, and Space leads out to the title.
    road.game.run(30);
    road.Press(kKeyEscape);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active(pause + "Button_Continue"); }, 10));
    road.Press(kKeyUp);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active(pause + "Button_Main_Menu"); }, 5));
    road.Press(kKeySpace);
    ASSERT_TRUE(road.game.run_until([&] { return road.game.room() == kTitleRoom; }, 600));
    ASSERT_TRUE(road.game.run_until([&] { return road.Active("|/Main_Menu/Button_Play"); }, 120));
    EXPECT_EQ(road.Stat("0-1", kUnlocked), 1) << "the slot keeps the progress";

    // The options: the master volume's slider one step up, and T bound to the reset as well.
    road.Press(kKeyDown);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active("|/Main_Menu/Button_Options"); }, 5));
    road.Press(kKeySpace);
    const std::string options = "|/Screen_Options/";
    ASSERT_TRUE(road.game.run_until([&] { return road.Active(options + "container_video/display_mode"); }, 10));
    road.Press(kKeyE);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active(options + "container_audio/master_volume"); }, 5));
    const std::string volume = road.Ini("settings.ini", "audio", "master_volume");
    road.Press(kKeyRight);
    road.game.run(1);
    EXPECT_EQ(road.Ini("settings.ini", "audio", "master_volume"), std::to_string(std::stoi(volume) + 10));
    road.Press(kKeyE);
    road.game.run(1);
    road.Press(kKeyE);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active(options + "container_controls/gamepad_up"); }, 5));
    ASSERT_TRUE(road.HoldUntil(kKeyDown, [&] { return road.Active(options + "container_controls/keyboard_reset"); }, 600));
    road.game.run(2);
    road.Press(kKeySpace);
    ASSERT_TRUE(road.game.run_until([&] { return road.Flag("rebind_screen") != 0; }, 5));
    road.game.run(3);
    EXPECT_EQ(road.Bindings(kResetAction), "82,32777");
    ASSERT_TRUE(road.HoldUntil(kKeyT, [&] { return road.Bindings(kResetAction) != "82,32777"; }, 5));
    EXPECT_EQ(road.Bindings(kResetAction), "82,32777,84");
    ASSERT_TRUE(road.game.run_until([&] { return road.Flag("rebind_screen") == 0; }, 5));
    EXPECT_EQ(road.Ini("controls.ini", "controls", "reset"), "82,32777,84");

    // Esc back to the main menu, down to Quit, and Space ends the game.
    road.game.run(5);
    road.Press(kKeyEscape);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active("|/Main_Menu/Button_Options"); }, 30));
    road.Press(kKeyDown);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active("|/Main_Menu/Button_Credits"); }, 5));
    road.Press(kKeyDown);
    ASSERT_TRUE(road.game.run_until([&] { return road.Active("|/Main_Menu/Button_Quit"); }, 5));
    road.Press(kKeySpace);
    road.game.run(2);
    EXPECT_FALSE(road.game.running());
    EXPECT_NE(road.File("settings.ini").find("master_volume"), std::string::npos);
    EXPECT_NE(road.File("controls.ini").find("82,32777,84"), std::string::npos);
    EXPECT_TRUE(std::ifstream(road.game.saveArea() + "1.sav").good());
}

}  // namespace
