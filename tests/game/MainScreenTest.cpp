// The way from the title to play as a player takes it: the main screen that the main-menu room
// builds after the logos and the intro, its menu, the save-file list and the file buttons, driven
// by key presses through the runtime's own key simulation; and the title's moving pictures.
#include "game/CapturedQuads.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include "input/InputHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2, kSuperHub = 188, kSuperHubWorld = 99, kCreditsRoom = 189;
constexpr int kKeySpace = 32, kKeyEscape = 27, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr int kMenuHighlight = 934, kSmallButtonWidth = 70, kHoldBar = 1061;
constexpr int kOpeningWipe = 261, kMainTitle = 1054;
constexpr int kDeathsField = 3;

// A window of the drawing size, so that frames keep the goldens' 640 x 360 and window pixels are
// GUI pixels.
const char* const kWindowed = "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n";

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }
std::map<std::string, std::string> SettingsFile(const char* settings) {
    if (!settings) return {};
    return {{"settings.ini", settings}};
}

class MainScreen {
public:
    // Booted through the logos and the intro into the main-menu room.
    MainScreen() : game(harness::Options(GAME_DATA, {}, {{"settings.ini", kWindowed}})) {
        EXPECT_TRUE(game.boot());
        EXPECT_TRUE(game.run_until([&] { return game.room() == kMainMenuRoom; }, 20000));
        game.run(2);
        screen = game.instances("obj_screen_main").at(0);
    }
    // Booted and taken straight to the main-menu room, after the slots the preparation writes
    // through the game's own save scripts; without settings, as on the first start.
    explicit MainScreen(const std::function<void(MainScreen&)>& prepare, const char* settings = kWindowed)
        : game(harness::Options(GAME_DATA, {}, SettingsFile(settings))) {
        EXPECT_TRUE(game.boot());
        prepare(*this);
        game.goto_room(kMainMenuRoom);
        game.run(2);
        game.call("instance_destroy", {Num(kOpeningWipe)});
        screen = game.instances("obj_screen_main").at(0);
    }

    // The element at a path seen from the main screen.
    int At(const std::string& path) { return int(game.call_as(screen, "scr_GUI_get", {Text(path)}).Number()); }
    bool Active(const std::string& path) { return Number(At(path), "active") != 0; }
    double Number(int instance, const char* name) { return game.var(instance, name).Number(); }
    void Set(int instance, const char* name, double value) {
        game.call("variable_instance_set", {Num(instance), Text(name), Num(value)});
    }
    void Down(int key) { game.key_down(key); }
    void Up(int key) { game.key_up(key); }
    void Press(int key) { game.press_key(key); }
    // Presses the key and waits for the element at the path to become active.
    bool PressTo(int key, const std::string& path, int most = 60) {
        Press(key);
        return game.run_until([&] { return Active(path); }, most);
    }
    std::string Str(int instance, const char* name) { return game.var(instance, name).Text(); }
    int ChildId(int element, const std::string& name) {
        return int(game.call("ds_map_find_value", {game.var(element, "child_map"), Text(name)}).Number());
    }
    bool Exists(const std::string& file) { return game.call("file_exists", {Text(file)}).Number() != 0; }
    int Manager() { return game.instances("obj_manager").at(0); }
    ::testing::AssertionResult Capture(const char* golden) {
        const std::string name = std::string(golden) + ".png";
        game.call("screen_save", {Text(name)});
        testimage::Image image;
        if (!testimage::ReadPng(game.saveArea() + name, &image)) return ::testing::AssertionFailure() << "no " << name;
        return testimage::MatchesGolden(image, golden);
    }

    // A new game written into the slot with the deaths given, so that slots tell apart.
    void WriteSlot(const std::string& slot, double deaths) {
        game.call("variable_global_set", {Text("savefile_current"), Text(slot)});
        game.call("scr_new_savefile");
        game.call("array_set", {game.global("savefile"), Num(kDeathsField), Num(deaths)});
        game.call("scr_save_savefile");
    }
    // From the main menu into the file menu of slot 1.
    bool OpenFirstSlot() {
        return PressTo(kKeySpace, "|/Savefiles/Save_File_1") && PressTo(kKeySpace, "|/File_Select/Button_File_Continue");
    }

    harness::GameHarness game;
    int screen = -1;
};

TEST(MainScreen, SpacePressesLeadFromTheTitleToTheSuperHub) {
    MainScreen title;
    EXPECT_TRUE(title.Active("|/Main_Menu/Button_Play"));
    EXPECT_EQ(title.Number(title.At("|/Main_Menu/Button_Play"), "sprite_index"), kMenuHighlight);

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
    title.game.run(1);
    EXPECT_EQ(title.Str(title.ChildId(texts, "Text_Confirm"), "text"), "CONFIRM: SPACE") << "away from the main menu, both lines";
    EXPECT_EQ(title.Str(title.ChildId(texts, "Text_Back"), "text"), "BACK: ESC");
    const int list = title.At("|/Savefiles");
    for (int n = 1; n <= 3; ++n) {
        const int panel = title.ChildId(list, "Container_Texts_" + std::to_string(n));
        for (int row = 1; row <= 3; ++row) EXPECT_EQ(title.Str(title.ChildId(panel, "Text_Stats_" + std::to_string(row)), "text"), "");
    }

    title.Press(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return title.Active("|/File_Select_Newgame"); }, 10));
    EXPECT_EQ(title.game.global("savefile_current").Text(), "1");
    EXPECT_EQ(title.Number(list, "target_y"), 40);

    title.Press(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return title.game.room() == kSuperHub; }, 600));
    EXPECT_TRUE(title.Exists("1.sav"));
    title.game.run(120);
    EXPECT_EQ(title.Number(title.Manager(), "current_world"), kSuperHubWorld);
    EXPECT_TRUE(std::none_of(title.game.console().begin(), title.game.console().end(),
                             [](const std::string& line) { return line.find("Room was not in level list!") != std::string::npos; }));
    EXPECT_NE(title.game.global("is_hub").Number(), 0);
    // A portal per world, in world order; a new slot opens only the first world's.
    const auto goals = title.game.instances("obj_goal_section");
    ASSERT_EQ(goals.size(), 5u);
    for (size_t world = 0; world < goals.size(); ++world) {
        EXPECT_EQ(title.Number(goals[world], "world_index"), double(world));
        EXPECT_EQ(title.Number(goals[world], "portal_active") != 0, world == 0) << world;
    }
    const auto settings = title.game.instances("obj_level_settings");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(title.Number(settings[0], "world"), kSuperHubWorld);
    const auto players = title.game.instances("obj_player");
    ASSERT_EQ(players.size(), 1u);
    const double y = title.Number(players[0], "y");
    title.game.run(30);
    EXPECT_EQ(title.Number(players[0], "y"), y) << "the player rests on the floor";
    EXPECT_LT(y, 3552) << "above the hub's floor";
}

// Down held from Start: Options at once, Credits 16 steps later, Quit 8 after that, and there it
// stops; a fresh press on Quit goes round to Start. Up held from Quit stops at Start. A move shows
// in the focus one step after the input that made it.
// With no pad, the keyboard and mouse are the controller from the start: the title's prompt names
// the key. A pad plugged in later takes over once one of its buttons is pressed.
TEST(MainScreen, TheConfirmPromptNamesTheKeyUntilAPadIsUsed) {
    harness::GameHarness game{harness::Options(GAME_DATA, "frame 10 pad 0 attach xbox\nframe 20 pad 0 hold y 2\n",
                                               {{"settings.ini", kWindowed}})};
    ASSERT_TRUE(game.boot());
    game.goto_room(kMainMenuRoom);
    game.run(3);
    ASSERT_EQ(game.room(), kMainMenuRoom);
    const int screen = game.instances("obj_screen_main").at(0);
    const auto prompt = [&] {
        const Value texts = game.call("ds_map_find_value", {game.var(screen, "child_map"), Text("Container_Texts")});
        const Value line = game.call("ds_map_find_value", {game.var(int(texts.Number()), "child_map"), Text("Text_Back")});
        return game.var(int(line.Number()), "text").Text();
    };
    EXPECT_EQ(game.global("controller_type").Number(), 1);
    EXPECT_EQ(prompt(), "CONFIRM: SPACE");

    game.run(12);  // the pad is plugged in and not used yet
    EXPECT_EQ(prompt(), "CONFIRM: SPACE");
    game.run(6);  // its Y button, which does nothing on the title, is pressed
    EXPECT_EQ(game.global("controller_type").Number(), 0);
    EXPECT_EQ(prompt(), "CONFIRM: A");
    EXPECT_TRUE(game.instances("obj_screen_main").size() == 1 && game.room() == kMainMenuRoom);
}

TEST(MainScreen, AHeldDownStopsAtQuitAndAFreshPressWraps) {
    MainScreen title([](MainScreen&) {});
    const std::vector<std::string> buttons = {"Button_Play", "Button_Options", "Button_Credits", "Button_Quit"};
    const auto focus = [&] {
        for (const std::string& button : buttons) {
            if (title.Active("|/Main_Menu/" + button)) return button;
        }
        return std::string("none");
    };
    ASSERT_EQ(focus(), "Button_Play");
    EXPECT_EQ(title.Number(title.At("|/Main_Menu/Button_Play"), "sprite_index"), kMenuHighlight);
    // The steps, counted from the first step with the key down, at which the focus moved.
    const auto heldSteps = [&](int key) {
        std::vector<std::pair<int, std::string>> moves;
        title.Down(key);
        std::string last = focus();
        for (int step = 0; step < 60; ++step) {
            title.game.run(1);
            if (focus() != last) moves.emplace_back(step - 1, last = focus());
        }
        title.Up(key);
        title.game.run(1);
        return moves;
    };
    const std::vector<std::pair<int, std::string>> down = {{0, "Button_Options"}, {16, "Button_Credits"}, {24, "Button_Quit"}};
    EXPECT_EQ(heldSteps(kKeyDown), down);
    title.Press(kKeyDown);
    title.game.run(1);
    EXPECT_EQ(focus(), "Button_Play") << "a fresh press on Quit goes round";
    ASSERT_TRUE(title.PressTo(kKeyUp, "|/Main_Menu/Button_Quit", 3));
    const std::vector<std::pair<int, std::string>> up = {{0, "Button_Credits"}, {16, "Button_Options"}, {24, "Button_Play"}};
    EXPECT_EQ(heldSteps(kKeyUp), up);
}

// The slots are a row without wrap: nothing left of slot 1, nothing right of slot 3.
TEST(MainScreen, TheSlotRowEndsAtItsFirstAndLastSlot) {
    MainScreen title([](MainScreen&) {});
    ASSERT_TRUE(title.PressTo(kKeySpace, "|/Savefiles/Save_File_1"));
    title.Press(kKeyLeft);
    title.game.run(2);
    EXPECT_TRUE(title.Active("|/Savefiles/Save_File_1"));
    ASSERT_TRUE(title.PressTo(kKeyRight, "|/Savefiles/Save_File_2", 3));
    ASSERT_TRUE(title.PressTo(kKeyRight, "|/Savefiles/Save_File_3", 3));
    title.Press(kKeyRight);
    title.game.run(2);
    EXPECT_TRUE(title.Active("|/Savefiles/Save_File_3"));
}

// Options opens the options screen; its back action returns with Options lit. Credits leaves for
// the credits room.
TEST(MainScreen, OptionsOpensTheOptionsScreenAndBackReturnsToOptionsThenCredits) {
    MainScreen title([](MainScreen&) {});
    const int root = title.game.instances("obj_menu_mainmenu").at(0);
    ASSERT_TRUE(title.PressTo(kKeyDown, "|/Main_Menu/Button_Options", 3));
    title.Press(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return title.Str(root, "state") == "Screen_Options"; }, 5));
    title.Press(kKeyEscape);
    ASSERT_TRUE(title.game.run_until([&] { return title.Str(root, "state") == "Screen_Main"; }, 5));
    EXPECT_TRUE(title.Active("|/Main_Menu/Button_Options"));
    EXPECT_EQ(title.Number(title.At("|/Main_Menu/Button_Options"), "sprite_index"), kMenuHighlight);

    ASSERT_TRUE(title.PressTo(kKeyDown, "|/Main_Menu/Button_Credits", 3));
    title.Press(kKeySpace);
    EXPECT_TRUE(title.game.run_until([&] { return title.game.room() == kCreditsRoom; }, 5));
}

TEST(MainScreen, QuitEndsTheGame) {
    MainScreen quitting([](MainScreen&) {});
    ASSERT_TRUE(quitting.PressTo(kKeyUp, "|/Main_Menu/Button_Quit", 3));
    quitting.Press(kKeySpace);
    quitting.game.run(2);
    EXPECT_FALSE(quitting.game.running());
}

// A slot file that the list's load sets aside as damaged (here: number keys beside the level keys)
// is named in a message over the list, once: the slot then shows as empty, and confirm closes the
// message and gives the list back.
TEST(MainScreen, ASlotThatCannotBeReadIsNamedOverTheList) {
    MainScreen title([](MainScreen& prepared) {
        prepared.WriteSlot("1", 12);
        prepared.WriteSlot("2", 7);
        harness::GameHarness& game = prepared.game;
        const Value levels = game.call("ds_map_create");
        game.call("ds_map_read", {levels, game.call("array_get", {game.global("savefile"), Num(1)})});
        for (int k = 0; k < 5; ++k) game.call("ds_map_set", {levels, Num(k), game.call("array_create", {Num(8), Num(0)})});
        game.call("array_set", {game.global("savefile"), Num(1), game.call("ds_map_write", {levels})});
        game.call("ds_map_destroy", {levels});
        game.call("scr_save_savefile");
    });
    title.Press(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return !title.game.instances("obj_GUI_dialog_message").empty(); }, 60));
    const int message = title.game.instances("obj_GUI_dialog_message").at(0);
    EXPECT_EQ(title.Str(title.ChildId(message, "Text"), "text"),
              "Save file 2 could not be read.\nIt has been set aside, and the slot is empty now.");
    EXPECT_FALSE(title.Exists("2.sav"));
    EXPECT_TRUE(title.Exists("2.sav.bad"));
    const int list = title.At("|/Savefiles");
    const auto stats = [&](int slot) {
        const int panel = title.ChildId(list, "Container_Texts_" + std::to_string(slot));
        return title.Str(title.ChildId(panel, "Text_Stats_2"), "text");
    };
    EXPECT_EQ(stats(1), "Deaths: 12");
    EXPECT_EQ(stats(2), "");
    title.game.run(30);
    EXPECT_TRUE(title.Capture("game_main_save_set_aside"));

    title.Press(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return title.game.instances("obj_GUI_dialog_message").empty(); }, 10));
    EXPECT_TRUE(title.Active("|/Savefiles/Save_File_1"));
    ASSERT_TRUE(title.PressTo(kKeyEscape, "|/Main_Menu/Button_Play"));
    ASSERT_TRUE(title.PressTo(kKeySpace, "|/Savefiles/Save_File_1"));
    title.game.run(5);
    EXPECT_TRUE(title.game.instances("obj_GUI_dialog_message").empty()) << "told once";
}

// Copy from slot 1 to slot 3: the file menu's copy puts the list into copy mode, and the slot then
// pressed receives slot 1's save; the list is back at rest on that slot.
TEST(MainScreen, CopyWritesTheFirstSlotsSaveIntoTheThird) {
    MainScreen title([](MainScreen& prepared) { prepared.WriteSlot("1", 12); });
    ASSERT_TRUE(title.OpenFirstSlot());
    ASSERT_TRUE(title.PressTo(kKeyDown, "|/File_Select/Button_File_Copy", 3));
    ASSERT_TRUE(title.PressTo(kKeySpace, "|/Savefiles/Save_File_1", 3));
    const int list = title.At("|/Savefiles");
    EXPECT_EQ(title.Number(list, "mode"), 1);
    ASSERT_TRUE(title.PressTo(kKeyRight, "|/Savefiles/Save_File_2", 3));
    ASSERT_TRUE(title.PressTo(kKeyRight, "|/Savefiles/Save_File_3", 3));
    EXPECT_FALSE(title.Exists("3.sav"));
    title.Press(kKeySpace);
    title.game.run(2);

    ASSERT_TRUE(title.Exists("3.sav"));
    const auto first = title.game.save_map("1.sav"), third = title.game.save_map("3.sav");
    ASSERT_EQ(third.size(), first.size());
    for (const auto& [key, value] : first) {
        ASSERT_EQ(third.count(key), 1u) << key;
        EXPECT_EQ(title.game.call("string", {third.at(key)}).Text(), title.game.call("string", {value}).Text()) << key;
    }
    EXPECT_EQ(third.at("__total_deaths").Number(), 12);
    EXPECT_EQ(title.game.global("savefile_current").Text(), "3");
    EXPECT_EQ(title.Number(list, "target_y"), 0);
    EXPECT_EQ(title.Number(list, "mode"), 0);
    EXPECT_TRUE(title.Active("|/Savefiles/Save_File_3"));
    EXPECT_EQ(title.Number(title.At("|/File_Select"), "target_alpha"), 0);
    title.game.run(60);
    EXPECT_TRUE(title.Capture("game_main_save_slots"));
}

// Delete counts the steps confirm is held on it: 60 and a release delete nothing and empty the bar,
// the 61st deletes the slot's file and hands the focus back to the list. Confirm and a left click
// held on the button together count twice, so the file goes in their 31st step. Halfway, at `hold`
// 30, the bar under the button is half its width.
class DeleteButton : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(title.OpenFirstSlot());
        ASSERT_TRUE(title.PressTo(kKeyDown, "|/File_Select/Button_File_Copy", 3));
        ASSERT_TRUE(title.PressTo(kKeyRight, "|/File_Select/Button_File_Delete", 3));
        button = title.At("|/File_Select/Button_File_Delete");
    }
    // The button's `hold` after each step until the slot's file is gone, at most the steps given.
    std::vector<double> HoldsUntilDeleted(int most) {
        std::vector<double> holds;
        while (title.Exists("1.sav") && int(holds.size()) < most) {
            title.game.run(1);
            holds.push_back(title.Number(button, "hold"));
        }
        return holds;
    }
    // The holds of a key posted to the window, which the game sees from the second step after, with
    // the deletion at the end.
    static std::vector<double> Counting(int count, double by) {
        std::vector<double> holds = {0};
        for (int step = 1; step < count; ++step) holds.push_back(step * by);
        holds.push_back(0);
        return holds;
    }

    MainScreen title{[](MainScreen& prepared) { prepared.WriteSlot("1", 12); }};
    int button = -1;
};

TEST_F(DeleteButton, SixtyHeldStepsDeleteNothingAndTheSixtyFirstDeletes) {
    title.Down(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return title.Number(button, "hold") == 59; }, 70));
    title.Up(kKeySpace);
    title.game.run(1);
    EXPECT_EQ(title.Number(button, "hold"), 60) << "the release is seen a step later";
    title.game.run(1);
    EXPECT_EQ(title.Number(button, "hold"), 0) << "the bar is empty again";
    EXPECT_TRUE(title.Exists("1.sav"));

    title.Down(kKeySpace);
    const std::vector<double> holds = HoldsUntilDeleted(70);
    title.Up(kKeySpace);
    EXPECT_EQ(holds, Counting(61, 1));
    EXPECT_FALSE(title.Exists("1.sav"));
    EXPECT_EQ(title.game.global("savefile_current").Text(), "1") << "the slot is still named";
    title.game.run(1);
    EXPECT_TRUE(title.Active("|/Savefiles/Save_File_1"));
    EXPECT_EQ(title.Number(title.At("|/Savefiles"), "target_y"), 0);
    EXPECT_EQ(title.Number(title.At("|/File_Select"), "target_alpha"), 0);
}

TEST_F(DeleteButton, ConfirmAndClickTogetherDeleteInTheirThirtyFirstStep) {
    // The bar, drawn by the button at its own position with `hold` at 30.
    title.Set(button, "hold", 30);
    {
        BatchCapture capture;
        capture.Clear();
        title.game.call_as(button, "event_user", {Num(5)});
        const std::vector<Quad> quads = Quads(capture);
        ASSERT_FALSE(quads.empty());
        const Quad& bar = quads.back();
        EXPECT_FLOAT_EQ(bar.Width(), kSmallButtonWidth / 2.0);
        EXPECT_FLOAT_EQ(bar.Height(), 10);
        EXPECT_FLOAT_EQ(bar.left, float(title.Number(button, "x")));
        EXPECT_FLOAT_EQ(bar.top, float(title.Number(button, "y") + 25));
    }
    title.Set(button, "hold", 0);
    ASSERT_EQ(title.game.call("sprite_get_width", {Num(kHoldBar)}).Number(), 1);

    // The pointer on the button's middle; the button keeps the focus under it. The key goes down
    // a step before the button, so that both are first seen in the same step.
    const int x = int(title.Number(button, "x")) + kSmallButtonWidth / 2, y = int(title.Number(button, "y")) + 12;
    IO_OnMouseMove(x, y);
    title.game.run(1);
    ASSERT_TRUE(title.Active("|/File_Select/Button_File_Delete"));
    title.Down(kKeySpace);
    title.game.run(1);
    IO_OnMouseDown(1, x, y);
    const std::vector<double> holds = HoldsUntilDeleted(40);
    title.Up(kKeySpace);
    IO_OnMouseUp(1, x, y);
    std::vector<double> expected = Counting(31, 2);
    expected.erase(expected.begin());
    EXPECT_EQ(holds, expected);
}

// Continue loads the chosen slot and enters the super hub.
TEST(MainScreen, ContinueLoadsTheSlotAndEntersTheSuperHub) {
    MainScreen title([](MainScreen& prepared) { prepared.WriteSlot("1", 12); });
    title.game.call("scr_new_savefile");
    ASSERT_TRUE(title.OpenFirstSlot());
    title.Press(kKeySpace);
    ASSERT_TRUE(title.game.run_until([&] { return title.game.room() == kSuperHub; }, 600));
    EXPECT_EQ(title.game.call("array_get", {title.game.global("savefile"), Num(kDeathsField)}).Number(), 12);
    EXPECT_EQ(title.Number(title.Manager(), "current_world"), kSuperHubWorld);
    title.game.run(120);
    EXPECT_TRUE(title.Capture("game_room_188_arrival"));
}

// The foreground art fades by 0.05 a pass toward its target; the floating title follows the game's
// tick on a four-second wave.
// The first start fills the offscreen driver's 1024 x 768 display, on which the views stretch the
// picture. The GUI stretches with them, so the version in its bottom-right corner shows, under the
// title logo's overlay, rather than running past the display's edge at the game's scale of 2.
TEST(MainScreen, AFullscreenTitleOnAFourByThreeDisplayShowsTheWholePicture) {
    MainScreen title([](MainScreen&) {}, nullptr);
    title.game.run(60);
    ASSERT_EQ(title.game.call("window_get_fullscreen").Number(), 1);
    ASSERT_EQ(title.game.call("window_get_width").Number(), 1024);
    ASSERT_EQ(title.game.global("scale").Number(), 2);
    EXPECT_EQ(title.game.call("display_get_gui_width").Number(), 640);
    EXPECT_EQ(title.game.call("display_get_gui_height").Number(), 360);
    EXPECT_TRUE(title.Capture("game_main_fullscreen_4_3"));
}

TEST(MainScreen, TheArtFadesInTwentyPassesAndTheTitleFloats) {
    MainScreen title([](MainScreen&) {});
    const int art = title.At("|/Art_FG");
    title.game.run(1);
    ASSERT_EQ(title.Number(art, "logo_alpha"), 1);
    title.Set(art, "up", 0);
    title.game.run(10);
    EXPECT_NEAR(title.Number(art, "logo_alpha"), 0.5, 1e-9);
    title.game.run(10);
    EXPECT_NEAR(title.Number(art, "logo_alpha"), 0, 1e-9);

    const int floating =
        int(title.game.call_as(title.screen, "scr_GUI_create", {Num(kMainTitle), Text("Title"), Num(0), Num(120)}).Number());
    // The menu's passes of a step read the tick before the manager counts it on.
    for (const auto& [tick, y] : {std::pair{0.0, 120.0}, std::pair{60.0, 130.0}, std::pair{180.0, 110.0}}) {
        title.game.call("variable_global_set", {Text("game_tick"), Num(tick)});
        title.game.run(1);
        ASSERT_EQ(title.game.global("game_tick").Number(), tick + 1);
        EXPECT_NEAR(title.Number(floating, "y"), y, 1e-4) << "tick " << tick;
    }
}

}  // namespace
