// The way from the title to play as a player takes it: the main screen that the main-menu room
// builds after the logos and the intro, its menu, the save-file list and the file buttons, driven
// by key presses through the runtime's own key simulation.
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2, kSuperHub = 188;
constexpr int kKeySpace = 32, kKeyDown = 40, kKeyUp = 38;
constexpr int kMenuHighlight = 934;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

class MainScreen {
public:
    explicit MainScreen(std::map<std::string, std::string> saves = {}) : game(harness::Options(GAME_DATA, {}, std::move(saves))) {
        EXPECT_TRUE(game.boot());
        EXPECT_TRUE(game.run_until([&] { return game.room() == kMainMenuRoom; }, 20000));
        game.run(2);
        screen = game.instances("obj_screen_main").at(0);
    }

    // The element at a path seen from the main screen.
    int At(const std::string& path) { return int(game.call_as(screen, "scr_GUI_get", {Text(path)}).Number()); }
    bool Active(const std::string& path) { return game.var(At(path), "active").Number() != 0; }
    void Press(int key, int steps = 1) {
        game.call("keyboard_key_press", {Num(key)});
        game.run(steps);
        game.call("keyboard_key_release", {Num(key)});
    }
    std::string Str(int instance, const char* name) { return game.var(instance, name).Text(); }
    int ChildId(int element, const std::string& name) {
        return int(game.call("ds_map_find_value", {game.var(element, "child_map"), Text(name)}).Number());
    }
    bool Exists(const std::string& file) { return game.call("file_exists", {Text(file)}).Number() != 0; }

    harness::GameHarness game;
    int screen = -1;
};

TEST(MainScreen, SpacePressesLeadFromTheTitleToTheSuperHub) {
    MainScreen title;
    EXPECT_TRUE(title.Active("|/Main_Menu/Button_Play"));
    EXPECT_EQ(title.game.var(title.At("|/Main_Menu/Button_Play"), "sprite_index").Number(), kMenuHighlight);

    // A key from the keyboard names the keyboard's binding; on the main menu only the confirm line.
    const int texts = title.ChildId(title.screen, "Container_Texts");
    title.Press(kKeyDown);
    title.Press(kKeyUp);
    title.game.run(1);
    EXPECT_TRUE(title.Active("|/Main_Menu/Button_Play"));
    EXPECT_EQ(title.Str(title.ChildId(texts, "Text_Back"), "text"), "CONFIRM: SPACE");
    EXPECT_EQ(title.Str(title.ChildId(texts, "Text_Confirm"), "text"), "");
    EXPECT_EQ(title.Str(title.ChildId(texts, "Text_Version"), "text"), title.game.global("version").Text());

    title.Press(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return title.Active("|/Savefiles/Save_File_1"); }, 60));
    const int list = title.At("|/Savefiles");
    for (int n = 1; n <= 3; ++n) {
        const int panel = title.ChildId(list, "Container_Texts_" + std::to_string(n));
        for (int row = 1; row <= 3; ++row) EXPECT_EQ(title.Str(title.ChildId(panel, "Text_Stats_" + std::to_string(row)), "text"), "");
    }

    title.Press(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return title.Active("|/File_Select_Newgame"); }, 10));
    EXPECT_EQ(title.game.global("savefile_current").Text(), "1");
    EXPECT_EQ(title.game.var(list, "target_y").Number(), 40);

    title.Press(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return title.game.room() == kSuperHub; }, 600));
    EXPECT_TRUE(title.Exists("1.sav"));
    title.game.run(120);
    EXPECT_NE(title.game.global("is_hub").Number(), 0);
    const auto goals = title.game.instances("obj_goal_section");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(title.game.var(goals[0], "world_index").Number(), 0);
    EXPECT_NE(title.game.var(goals[0], "portal_active").Number(), 0);
    const auto settings = title.game.instances("obj_level_settings");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(title.game.var(settings[0], "world").Number(), 99);
    const auto players = title.game.instances("obj_player");
    ASSERT_EQ(players.size(), 1u);
    const double y = title.game.var(players[0], "y").Number();
    title.game.run(30);
    EXPECT_EQ(title.game.var(players[0], "y").Number(), y) << "the player rests on the floor";
    EXPECT_LT(y, 320);
}

}  // namespace
