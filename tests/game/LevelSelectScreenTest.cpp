// The pause screen's level select in the super hub, opened with the hub's own calls: the panel's
// tallies, its rebuilds and the selector's first place, the backdrop's layers and the old main
// screen's decorations, moving through the grid with the keys, the board and closing it; and the
// manager's function keys of a cheating run.
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include "input/InputHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2, kFirstLevelRoom = 18, kSecondLevelRoom = 27, kSuperHub = 188;
constexpr int kPanel = 294, kGem = 376, kPortal = 379, kEnterButton = 1172, kLeaderboardsButton = 1472,
              kOldLevelSelect = 424, kElement = 468;
constexpr int kAnchoredText = 241;
constexpr int kClickSound = 3;
enum Stat { kCollectable = 3, kKey = 7 };
enum SlotField { kGoldField = 4, kSoulsField = 5, kKeysField = 6 };

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

const std::string kPanelPath = "|/Screen_Pause/Super_Levelselect";
const std::string kGridPath = kPanelPath + "/Levelselect";
const std::string kTextsPath = kGridPath + "/Container_Texts";

// The super hub entered with a new slot 1, in a window of the drawing size, the keys of the input
// script from the boot on.
class Hub {
public:
    // Two frames pass in here, one for the new save and one for the room change, so the first
    // run(1) of a test is frame 3 and its input script has to count from there. The checks are
    // EXPECTs, which leave the test body running after a failed boot.
    explicit Hub(const std::string& input = {})
        : game(harness::Options(GAME_DATA, input,
                                {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n"}})) {
        EXPECT_TRUE(game.boot());
        game.call("variable_global_set", {Text("savefile_current"), Text("1")});
        game.call("scr_new_savefile");
        game.run(1);
        game.goto_room(kSuperHub);
        game.run(1);
        EXPECT_EQ(game.room(), kSuperHub);
    }

    int Root() { return game.instances("obj_menu_pausemenu").at(0); }
    // Looks the path up as the pause menu's root. A path that leads nowhere gives -4 instead of an
    // instance number, and the panel test relies on that to show that the key elements are absent.
    int Element(const std::string& path) {
        const Value found = game.call_as(Root(), "scr_GUI_get", {Text(path)});
        return found.IsUndefined() ? -4 : int(found.Number());
    }
    double Get(int instance, const char* name) { return game.var(instance, name).Number(); }
    // The path is looked up again at each call, so a test may rebuild the panel between two reads;
    // an instance number kept from before the rebuild could be stale.
    double Get(const std::string& path, const char* name) { return Get(Element(path), name); }
    std::string Str(const std::string& path, const char* name) { return game.var(Element(path), name).Text(); }
    void Set(int instance, const char* name, const Value& value) {
        game.call("variable_instance_set", {Num(instance), Text(name), value});
    }
    void SetGlobal(const char* name, const Value& value) { game.call("variable_global_set", {Text(name), value}); }
    double Global(const char* name) { return game.global(name).Number(); }
    double Manager(const char* name) { return game.var(int(game.global("manager").Number()), name).Number(); }

    void Unlock(int world, int from, int to) {
        for (int level = from; level <= to; ++level) game.call("scr_unlock_level", {Num(world), Num(level)});
    }
    // Sets one element of a level's stat array through the game's own map scripts.
    void Mark(int world, const Value& level, Stat stat) {
        // The map is keyed by world and level joined with a dash. A level is a number or, for a
        // secret one, a letter, and the game's own string call turns either into text: world 0
        // gives "0-3" for level 3 and "0-B" for level B. The changed array then goes back through
        // the setter.
        const Value map = game.call("scr_internal_get_levelstats");
        const std::string key = std::to_string(world) + "-" + game.call("string", {level}).Text();
        const Value stats = game.call("ds_map_find_value", {map, Text(key)});
        game.call("array_set", {stats, Num(stat), Num(1)});
        game.call("scr_internal_set_levelstats", {Num(world), level, map, stats});
    }
    // Runs the framework's per-step pass on one element, as its parent does, with the pointer far
    // away.
    void Pass(int element) {
        Set(element, "gui_mouse_x", Num(-1000));
        Set(element, "gui_mouse_y", Num(-1000));
        game.call_as(element, "event_user", {Num(14)});
    }
    // Makes the panel without activating the menu or freezing the player, so the panel tests can
    // look at its elements before a step has run over them.
    void Build(int world) { game.call_as(Element("|/Screen_Pause"), "scr_create_super_levelselect_container", {Num(world)}); }
    // What the hub's level-select stand does.
    void Open(int world) {
        // These calls put the game in the state that leaving the panel has to undo: the keys test
        // ends by checking that menu_active and freeze_player are both 0 again.
        game.call("scr_activate_menu");
        game.call("scr_freeze_player");
        game.call("scr_show_levelselectcontainer", {Num(world)});
    }
    int Count(int object) { return int(game.instances(object).size()); }

    harness::GameHarness game;
};

// ---- The panel ----

TEST(LevelSelectPanelTest, TheSoulsTallyStandsAloneUntilAKeyIsFound) {
    Hub hub;
    for (int level : {0, 3, 5}) hub.Mark(0, Num(level), kCollectable);
    hub.Build(0);
    EXPECT_EQ(hub.Get(kTextsPath + "/Collectable_Total", "x"), 296);
    EXPECT_EQ(hub.game.var(hub.Element(kTextsPath + "/Text_Souls_Counter"), "offset_x").Number(), 316);
    EXPECT_EQ(hub.Str(kTextsPath + "/Text_Souls_Counter", "text"), "3");
    EXPECT_EQ(hub.Element(kTextsPath + "/Keys_Total"), -4) << "no key elements";
    EXPECT_EQ(hub.Element(kTextsPath + "/Text_Keys_Counter"), -4);

    hub.Mark(0, Text("B"), kKey);  // keys lie in secret levels
    hub.Build(0);
    // Once a key is found the souls tally makes room: its icon goes from x 296 to 266 and its
    // counter from 316 to 286, both 30 to the left, and the keys tally stands to the right of it.
    const struct {
        const char* element;
        double x;
        const char* text;
        double alignment;
    } kRows[] = {{"Text_Souls_Counter", 286, "3", 8}, {"Text_Souls_Max", 295, "8", 6},
                 {"Text_Keys_Counter", 361, "1", 8},  {"Text_Keys_Max", 370, "4", 6}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.element);
        const int text = hub.Element(kTextsPath + "/" + row.element);
        EXPECT_EQ(hub.Get(text, "offset_x"), row.x);
        EXPECT_EQ(hub.Get(text, "offset_y"), 61);
        EXPECT_EQ(hub.game.var(text, "text").Text(), row.text);
        EXPECT_EQ(hub.Get(text, "_alignment"), row.alignment);
        EXPECT_EQ(hub.Get(text, "font"), 13);
    }
    EXPECT_EQ(hub.Get(kTextsPath + "/Collectable_Total", "x"), 266);
    EXPECT_EQ(hub.Get(kTextsPath + "/Keys_Total", "x"), 340);
    EXPECT_EQ(hub.Get(kTextsPath + "/Text_Keys_Slash", "x"), 365);
    // Colours are packed with red in the low byte, then green, then blue, so this is red 0, green
    // 205 and blue 249, or 16370944.
    EXPECT_EQ(hub.Get(kTextsPath + "/Text_Keys_Slash", "image_blend"), 0 + 205 * 256.0 + 249 * 65536.0);
}

TEST(LevelSelectPanelTest, ARebuildReplacesThePanelAndPutsTheSelectorOnTheFirstButton) {
    Hub hub;
    hub.Build(1);
    hub.Build(0);
    EXPECT_EQ(hub.Count(kPanel), 1);
    const Value children = hub.game.var(hub.Element("|/Screen_Pause"), "child_list");
    int panels = 0;
    // The object count alone would miss a destroyed panel whose number stayed in its parent's
    // child_list, so the list is searched by name as well.
    for (int i = 0; i < hub.game.call("ds_list_size", {children}).Number(); ++i) {
        const int child = int(hub.game.call("ds_list_find_value", {children, Num(i)}).Number());
        panels += hub.game.var(child, "_name").Text() == "Super_Levelselect";
    }
    EXPECT_EQ(panels, 1);

    const int first = hub.Element(kGridPath + "/Button_Level_1");
    const int selector = hub.Element(kGridPath + "/Level_Selector");
    EXPECT_EQ(hub.Get(first, "target_world"), 0) << "the second build's world";
    for (const char* axis : {"x", "y"}) {
        // The selector sits 3 pixels up and left of the button, and its target is the same point,
        // so it begins at rest rather than sliding in from elsewhere.
        EXPECT_EQ(hub.Get(selector, axis), hub.Get(first, axis) - 3) << axis;
        EXPECT_EQ(hub.Get(selector, (std::string("target_") + axis).c_str()), hub.Get(first, axis) - 3) << axis;
    }
    // Building leaves these texts empty; the keys test sees the two names filled in on the second
    // step after opening.
    for (const std::string& text : {kTextsPath + "/Text_Worldname", kTextsPath + "/Text_Levelname",
                                    kPanelPath + "/Container_Texts/Text_Back",
                                    kPanelPath + "/Container_Texts/Text_Leaderboards"}) {
        EXPECT_EQ(hub.Str(text, "text"), "") << text;
    }
}

// ---- Decorations ----

TEST(LevelSelectDecorationsTest, TheBackdropLayersPulseAroundTheirOwnScaleAndTurn) {
    Hub hub;
    hub.Build(0);
    const int grid = hub.Element(kGridPath);
    // The swing is 0.1 either way whatever the layer's scale: 2.0 moves between 1.9 and 2.1, 0.45
    // between 0.35 and 0.55. Two layers so far apart in scale rule out a swing in proportion to
    // it, which could not match both.
    for (const auto& [variable, scale] : {std::pair{"levelselect_bg_1", 2.0}, std::pair{"levelselect_bg_5", 0.45}}) {
        SCOPED_TRACE(variable);
        const int layer = int(hub.Get(grid, variable));
        const double angle = hub.Get(layer, "image_angle"), speed = hub.Get(layer, "angle_speed");
        double least = scale, most = scale;
        for (int step = 0; step < 200; ++step) {
            hub.Pass(layer);
            least = std::min(least, hub.Get(layer, "image_xscale"));
            most = std::max(most, hub.Get(layer, "image_xscale"));
            EXPECT_EQ(hub.Get(layer, "image_yscale"), hub.Get(layer, "image_xscale"));
        }
        EXPECT_NEAR(least, scale - 0.1, 1e-6);
        EXPECT_NEAR(most, scale + 0.1, 1e-6);
        EXPECT_NEAR(hub.Get(layer, "image_xscale"), scale, 1e-6) << "a whole pulse in 200 steps";
        EXPECT_NEAR(hub.Get(layer, "image_angle"), angle - 200 * speed, 1e-3);
    }
}

// The old main screen's pieces, in a fixture container under the main menu's root.
class MainMenuFixture : public Hub {
public:
    // Entering the main menu takes a third frame after the two of Hub, so an input script for this
    // fixture has its first free frame at 4. The elements made here hang under root, the
    // obj_GUI_menu instance, and not under the pause menu that Root and Element use.
    explicit MainMenuFixture(const std::string& input = {}) : Hub(input) {
        game.goto_room(kMainMenuRoom);
        game.run(1);
        EXPECT_EQ(game.room(), kMainMenuRoom);
        root = game.instances("obj_GUI_menu").at(0);
    }
    int Create(int parent, int object, const std::string& name, double x = 0, double y = 0) {
        return int(game.call_as(parent, "scr_GUI_create", {Num(object), Text(name), Num(x), Num(y)}).Number());
    }
    // Only schedules the change of focus: callers run at least one frame before they look at its
    // effect.
    void Focus(const std::string& path) { game.call_as(root, "scr_GUI_schedule", {Text(path)}); }
    // The probe plays a sound to learn its voice number, stops it, and returns the number that
    // comes next, as voices are numbered one after another. Each probe uses up a number itself: if
    // the first returns 10, one click takes 10, the second probe takes 11 and returns 12, while
    // without a click it takes 10 and returns 11.
    double NextVoice() {
        const double voice = game.call("audio_play_sound", {Num(kClickSound), Num(0), Num(0)}).Number();
        game.call("audio_stop_sound", {Num(voice)});
        return voice + 1;
    }

    int root = 0;
};

TEST(LevelSelectDecorationsTest, GemsBobWithGameTimeAPhaseApartAndPortalsTurnByTheirMirror) {
    MainMenuFixture menu;
    const int box = menu.Create(menu.root, kElement, "Box");
    const int first = menu.Create(box, kGem, "Gem1", 100, 50), second = menu.Create(box, kGem, "Gem2", 100, 50);
    menu.Set(second, "offset", Num(0.33));
    // Sets the game clock and runs one pass, so a height belongs to a chosen tick. Asking twice
    // for tick 100 gives the same height, which shows that the bob reads the clock and does not
    // add up passes.
    const auto stepAt = [&](int gem, double tick) {
        menu.SetGlobal("game_tick", Num(tick));
        menu.Pass(gem);
        return menu.Get(gem, "y");
    };
    const double still = stepAt(first, 100);
    EXPECT_EQ(stepAt(first, 100), still) << "no game time, no bob";
    EXPECT_NEAR(menu.Get(first, "title_wave"), still - 50, 1e-5);
    // A third of a period is 0.33 * 3 seconds of 60 ticks.
    for (const double tick : {0.0, 25.0, 70.0}) EXPECT_NEAR(stepAt(second, tick), stepAt(first, tick + 0.33 * 180), 1e-5) << tick;
    // One period is 180 ticks, sampled at each whole one; the gem made at y 50 swings 4 pixels
    // either way, from 46 to 54.
    double least = 50, most = 50;
    for (int tick = 0; tick < 180; ++tick) {
        least = std::min(least, stepAt(first, tick));
        most = std::max(most, stepAt(first, tick));
    }
    EXPECT_NEAR(least, 46, 1e-3);
    EXPECT_NEAR(most, 54, 1e-3);

    const int plain = menu.Create(box, kPortal, "Portal1"), mirrored = menu.Create(box, kPortal, "Portal3");
    menu.Set(mirrored, "image_xscale", Num(-1));
    // Each pass turns a portal by 5 degrees: three passes give 15 for the plain one and -15 for
    // the mirrored one.
    for (int step = 0; step < 3; ++step) {
        for (const int portal : {plain, mirrored}) menu.Pass(portal);
    }
    EXPECT_EQ(menu.Get(plain, "image_angle"), 15);
    // Adding 360 before fmod maps both -15 and 345 to 345, so the check holds whether or not the
    // angle is wrapped.
    EXPECT_EQ(std::fmod(menu.Get(mirrored, "image_angle") + 360, 360), 345);
}

// ENTER and LEADERBOARDS are one button with two captions.
TEST(LevelSelectDecorationsTest, TheLevelSelectButtonsClickOnFocusAndPressButNotWhenLeft) {
    const struct {
        int object;
        const char* caption;
    } kButtons[] = {{kEnterButton, "ENTER"}, {kLeaderboardsButton, "LEADERBOARDS"}};
    for (const auto& button : kButtons) {
        SCOPED_TRACE(button.caption);
        MainMenuFixture menu;
        const int box = menu.Create(menu.root, kElement, "Box");
        menu.Set(menu.root, "start_state", Text("Box"));
        const int enter = menu.Create(box, button.object, "Button", 100, 50);
        // A second child that the focus can move to, so that the button can be left further down.
        menu.Create(box, kElement, "Other");
        EXPECT_EQ(menu.Get(enter, "x"), 100 - menu.Get(enter, "sprite_width") / 2) << "centred on where it was made";
        EXPECT_EQ(menu.Get(enter, "y"), 50 - menu.Get(enter, "sprite_height") / 2);
        const int caption = int(menu.game.call("ds_map_find_value", {menu.game.var(enter, "child_map"), Text("Text")}).Number());
        EXPECT_EQ(menu.game.var(caption, "text").Text(), button.caption);
        EXPECT_EQ(menu.Get(caption, "font"), 7);

        const double before = menu.NextVoice();
        menu.Focus("|/Box/Button");
        menu.game.run(1);
        EXPECT_EQ(menu.Get(enter, "sprite_index"), 638);
        const double focused = menu.NextVoice();
        EXPECT_EQ(focused, before + 2) << "one click, and the probe's own voice";
        // The press is raised on the button directly, with no frame run, so the only sounds
        // between the two probes are its own.
        menu.game.call_as(enter, "event_user", {Num(2)});
        const double pressed = menu.NextVoice();
        EXPECT_EQ(pressed, focused + 2);
        menu.Focus("|/Box/Other");
        menu.game.run(1);
        EXPECT_EQ(menu.Get(enter, "sprite_index"), 621);
        EXPECT_EQ(menu.NextVoice(), pressed + 1) << "silent";
    }
}

// The old main screen's shape: its main menu and level select side by side in a screen, which the
// root's lookups pass through while it is the current one.
TEST(LevelSelectDecorationsTest, BackInTheOldLevelSelectReturnsToTheMainMenu) {
    MainMenuFixture menu("frame 6 press VK_ESCAPE\n");
    const int screen = menu.Create(menu.root, kElement, "Old");
    // The main menu starts 500 to the side, so its x of 0 after Escape proves that it was moved
    // into place.
    const int mainMenu = menu.Create(screen, kElement, "Main_Menu", 500, 0);
    const int select = menu.Create(screen, kOldLevelSelect, "Level_Select_1");
    const int name = int(menu.game.call_as(select, "scr_GUI_create",
                                           {Num(kAnchoredText), Text("Text_Levelname"), Num(0), Num(0), Text("Level")})
                             .Number());
    menu.Focus("|/Old/Level_Select_1");
    // The fixture ends on frame 3, so this runs frames 4 and 5, and the Escape of frame 6 falls in
    // the next run.
    menu.game.run(2);
    ASSERT_EQ(menu.game.var(screen, "state").Text(), "Level_Select_1");
    EXPECT_EQ(menu.game.var(name, "text").Text(), "") << "emptied in every active step";
    EXPECT_EQ(menu.Get(select, "x"), 0);
    menu.game.run(1);
    EXPECT_EQ(menu.Get(select, "x"), -10000);
    EXPECT_EQ(menu.Get(select, "y"), -10000);
    EXPECT_EQ(menu.Get(mainMenu, "x"), 0);
    // The pieces change places in the frame of the press; the screen's state is checked a frame
    // later, once the change of focus has gone through.
    menu.game.run(1);
    EXPECT_EQ(menu.game.var(screen, "state").Text(), "Main_Menu");
}

// ---- Playing through the hub ----

// Right then Down from the first button, then the board opened and closed, then the panel left.
TEST(LevelSelectScreenTest, TheKeysMoveTheChoiceTheSelectorFollowsAndBackLeaves) {
    Hub hub("frame 8 press VK_RIGHT\nframe 11 press VK_DOWN\nframe 30 press C\nframe 34 press VK_ESCAPE\n"
            "frame 38 press VK_ESCAPE\n");
    // Button 1 is open without an unlock. Levels 1 to 7 are opened so that the focus can go right
    // to button 2 and from there down to button 7, which is level 6.
    hub.Unlock(0, 1, 7);
    hub.Open(0);
    hub.game.run(1);  // frame 3: the opening step
    EXPECT_EQ(hub.Get(kGridPath + "/Button_Level_1", "active"), 1);
    EXPECT_EQ(hub.Manager("current_world"), 0);
    EXPECT_EQ(hub.Manager("current_level"), 0);
    EXPECT_EQ(hub.Str(kTextsPath + "/Text_Worldname", "text"), "") << "the opening step is skipped";
    hub.game.run(1);
    EXPECT_EQ(hub.Str(kTextsPath + "/Text_Worldname", "text"), hub.game.call("scr_get_world_name", {Num(0)}).Text());
    EXPECT_EQ(hub.Str(kTextsPath + "/Text_Levelname", "text"), hub.game.call("scr_get_level_name", {Num(0), Num(0)}).Text());
    EXPECT_NE(hub.Str(kPanelPath + "/Container_Texts/Text_Leaderboards", "text"), "");

    // Four frames are done, so this ends on frame 11. The runs below count the same way: 12 more
    // make 23, 30 - 23 reaches the C press, and two runs of 4 reach the Escapes of frames 34 and
    // 38.
    hub.game.run(11 - 4);  // through the Down press
    EXPECT_EQ(hub.Str(kGridPath, "state"), "Button_Level_7");
    EXPECT_EQ(hub.Manager("current_level"), 6);
    hub.game.run(12);
    const int selector = hub.Element(kGridPath + "/Level_Selector");
    EXPECT_EQ(hub.Get(selector, "x"), 244);
    EXPECT_EQ(hub.Get(selector, "y"), 113);
    EXPECT_EQ(hub.Str(kTextsPath + "/Text_Levelname", "text"), hub.game.call("scr_get_level_name", {Num(0), Num(6)}).Text());

    const std::string hint = hub.Str(kPanelPath + "/Container_Texts/Text_Back", "text");
    hub.game.run(30 - 23);
    EXPECT_EQ(hub.Get(kGridPath, "target_x"), -130);
    EXPECT_EQ(hub.Get(kPanelPath, "leaderboards_active"), 1);
    EXPECT_NE(hub.Str(kPanelPath + "/Container_Texts/Text_Back", "text"), hint);
    EXPECT_EQ(hub.Str(kPanelPath + "/Container_Texts/Text_Leaderboards", "text"), "");
    // The first Escape closes the board alone: the grid's target returns from -130 to 0, and
    // menu_active stays 1 until the second one.
    hub.game.run(4);
    EXPECT_EQ(hub.Get(kGridPath, "target_x"), 0);
    EXPECT_EQ(hub.Get(kPanelPath, "leaderboards_active"), 0);
    EXPECT_EQ(hub.Global("menu_active"), 1);
    hub.game.run(4);
    EXPECT_EQ(hub.Manager("current_world"), 99);
    EXPECT_EQ(hub.Manager("current_level"), 0);
    EXPECT_EQ(hub.Global("menu_active"), 0);
    EXPECT_EQ(hub.Global("freeze_player"), 0);
}

// The level buttons answer the pointer as the other buttons do: over a locked level nothing
// happens, over an open one the focus comes to it, and a click on it enters that level.
TEST(LevelSelectScreenTest, ThePointerChoosesAnOpenLevelAndAClickEntersIt) {
    Hub hub;
    // Only level 1 is opened, so button 2 can be chosen and entered while button 3 stays locked.
    hub.Unlock(0, 1, 1);
    hub.Open(0);
    hub.game.run(2);
    ASSERT_EQ(hub.Get(kGridPath + "/Button_Level_1", "active"), 1);
    // The middle of a button in window pixels, which are GUI pixels here.
    const auto middle = [&](const char* button) {
        const Value at = hub.game.call_as(hub.Element(kGridPath + "/" + button), "scr_GUI_positiontoglobal", {Num(19), Num(19)});
        return std::pair{int(hub.game.call("array_get", {at, Num(0)}).Number()),
                         int(hub.game.call("array_get", {at, Num(1)}).Number())};
    };
    const auto [lockedX, lockedY] = middle("Button_Level_3");
    IO_OnMouseMove(lockedX, lockedY);
    hub.game.run(3);
    EXPECT_EQ(hub.Str(kGridPath, "state"), "Button_Level_1") << "a locked level takes no focus";

    const auto [x, y] = middle("Button_Level_2");
    IO_OnMouseMove(x, y);
    ASSERT_TRUE(hub.game.run_until([&] { return hub.Str(kGridPath, "state") == "Button_Level_2"; }, 3));
    EXPECT_EQ(hub.Manager("current_level"), 1);
    IO_OnMouseDown(1, x, y);
    // The press and the release are a frame apart, so that the game sees each in a step of its
    // own.
    hub.game.run(1);
    IO_OnMouseUp(1, x, y);
    ASSERT_TRUE(hub.game.run_until([&] { return hub.game.room() == kSecondLevelRoom; }, 10));
    EXPECT_EQ(hub.Global("pause"), 0);
}

TEST(LevelSelectGoldenTest, WorldZeroWithItsSeventhLevelChosen) {
    Hub hub("frame 8 press VK_RIGHT\nframe 11 press VK_DOWN\n");
    hub.Unlock(0, 1, 7);
    hub.Mark(0, Num(1), kCollectable);
    hub.Mark(0, Text("A"), kKey);
    hub.Open(0);
    // Forty frames after the hub's two end on frame 42, which is 31 after the Down press and
    // leaves the selector time to come to rest before the picture is taken.
    hub.game.run(40);
    ASSERT_EQ(hub.Str(kGridPath, "state"), "Button_Level_7");
    const std::string name = "game_level_select.png";
    hub.game.call("screen_save", {Text(name)});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(hub.game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_level_select"));
}

// ---- Debug keys ----

// The first level (room 18, level 0 of world 0), entered on frame 3; with cheating on or off.
class CheatingLevel : public Hub {
public:
    // Hub's two frames and this one make three, and cheating is set only after them, so the input
    // scripts press their keys from frame 5 on.
    CheatingLevel(bool cheating, const std::string& input) : Hub(input) {
        game.goto_room(kFirstLevelRoom);
        game.run(1);
        EXPECT_EQ(game.room(), kFirstLevelRoom);
        SetGlobal("cheating", Num(cheating));
    }
    double GlobalSave(int element) { return game.call("array_get", {game.global("savefile_global"), Num(element)}).Number(); }
    double Slot(int field) { return game.call("array_get", {game.global("savefile"), Num(field)}).Number(); }
    double LastOf(const char* list) { return game.call("ds_list_size", {game.global(list)}).Number() - 1; }
    bool Exists(const std::string& file) { return game.call("file_exists", {Text(file)}).Number() != 0; }
    void Delete(const std::string& file) { game.call("file_delete", {Text(file)}); }
};

constexpr int kSkin = 1, kPotionColor = 2;

TEST(ManagerDebugKeysTest, WithoutCheatingNoFunctionKeyDoesAnything) {
    std::string keys;
    // The twelve keys are all pressed on frame 5, the middle one of the three frames run below,
    // which leaves a frame for a late effect.
    for (int key = 1; key <= 12; ++key) keys += "frame 5 press VK_F" + std::to_string(key) + "\n";
    CheatingLevel level(false, keys);
    const double skin = level.GlobalSave(kSkin), color = level.GlobalSave(kPotionColor);
    level.game.run(3);
    EXPECT_EQ(level.game.room(), kFirstLevelRoom);
    EXPECT_EQ(level.GlobalSave(kSkin), skin);
    EXPECT_EQ(level.GlobalSave(kPotionColor), color);
    EXPECT_EQ(level.game.call("scr_get_last_unlocked_normal_level", {Num(1)}).Number(), -1);
    EXPECT_EQ(level.Slot(kSoulsField), 0);
    EXPECT_EQ(level.Global("debug"), 0);
}

TEST(ManagerDebugKeysTest, TheCosmeticKeysWrapAtTheEndAndWriteTheGlobalSave) {
    CheatingLevel level(true, "frame 5 press VK_F3\nframe 7 press VK_F4\n");
    const std::string file = level.game.global("savefile_global_filename").Text();
    ASSERT_FALSE(file.empty());
    // Both choices start on the last entry of their list, so a single press of F3 or F4 has to
    // wrap to 0.
    level.game.call("array_set", {level.game.global("savefile_global"), Num(kPotionColor), Num(level.LastOf("list_skin_colors"))});
    level.game.call("array_set", {level.game.global("savefile_global"), Num(kSkin), Num(level.LastOf("list_skin_sprites"))});
    // The file is deleted before each press, so finding it afterwards proves that this press wrote
    // it.
    level.Delete(file);
    // Frames 4 and 5 run, which takes in F3 but not F4, so the skin must still be on its last
    // entry.
    level.game.run(2);
    EXPECT_EQ(level.GlobalSave(kPotionColor), 0);
    EXPECT_EQ(level.GlobalSave(kSkin), level.LastOf("list_skin_sprites"));
    EXPECT_TRUE(level.Exists(file));
    level.Delete(file);
    level.game.run(2);
    EXPECT_EQ(level.GlobalSave(kSkin), 0);
    EXPECT_TRUE(level.Exists(file));
}

TEST(ManagerDebugKeysTest, TheLevelKeysWalkTheLevelsAndTheUnlockKeyLeavesTheSlotFileAlone) {
    // The runs of 2, 3, 3 and 2 frames below end on frames 5, 8, 11 and 13, each the frame of one
    // key.
    CheatingLevel level(true, "frame 5 press VK_F2\nframe 8 press VK_F1\nframe 11 press VK_F9\nframe 13 press VK_F12\n");
    level.game.run(2);
    EXPECT_EQ(level.game.room(), kSecondLevelRoom);
    level.game.run(3);
    EXPECT_EQ(level.game.room(), kFirstLevelRoom);
    // A copy of the slot file as it was before F9, compared below with the file after it: the
    // counters in memory change, the fields in the file do not.
    const std::map<std::string, Value> saved = level.game.save_map("1.sav");
    ASSERT_EQ(saved.count("__currency_souls"), 1u) << "the walk saved the slot";
    level.game.run(3);
    for (int world = 0; world < 5; ++world) {
        EXPECT_EQ(level.game.call("scr_get_last_unlocked_normal_level", {Num(world)}).Number(), 24) << world;
    }
    EXPECT_EQ(level.game.call("scr_check_if_any_secret_unlocked").Number(), 1);
    EXPECT_EQ(level.Slot(kSoulsField), 40);
    EXPECT_EQ(level.Slot(kKeysField), 16);
    EXPECT_EQ(level.Slot(kGoldField), 141);
    const std::map<std::string, Value> after = level.game.save_map("1.sav");
    // Both the text and the number of each value are compared, so a change shows whichever kind
    // the field holds.
    for (const char* field : {"__currency_souls", "__secret_keys", "__currency_gold", "__levels"}) {
        EXPECT_EQ(after.at(field).Text(), saved.at(field).Text()) << field;
        EXPECT_EQ(after.at(field).Number(), saved.at(field).Number()) << field;
    }
    level.game.run(2);
    EXPECT_EQ(level.game.room(), kFirstLevelRoom) << "the room prompt was cancelled";
}

}  // namespace
