// The old main screen as its room shows it: the menu root that the room holds, the ring of Start,
// Options and Quit under held and fresh key presses, the confirm/back hint, the world shortcuts that
// only the mouse reaches, the first world's level select waiting out of view, Start without a
// save-file list, Options and back, Quit, and the room's picture.
#include "game/CapturedQuads.h"
#include "support/BatchCapture.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using harness::Value;

constexpr int kOldMenuRoom = 14, kTitleMusic = 11;
constexpr int kKeySpace = 32, kKeyUp = 38, kKeyDown = 40;
// Red is in the lowest byte, then green, then blue: red 193, green 75, blue 255.
constexpr double kViolet = 193 + 75 * 256 + 255 * 65536;
// GameMaker's noone. Child returns it for a missing name, and an unlinked side of a level button
// holds it.
constexpr double kNoone = -4;

// A window of the drawing size, so that window pixels are GUI pixels.
const char* const kWindowed = "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n";

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// A running game on the old main screen, with the ids of its menu root and main screen. Both ids
// are read once, at the end of the constructor, and path lookups start from the screen, so they
// serve only while those instances live.
class OldMainScreen {
public:
    // Booted, then taken to the old main screen's room: there from frame 2 of the run. The
    // preparation runs before the room change, with the game's own scripts.
    explicit OldMainScreen(const std::string& input = "", const std::function<void(OldMainScreen&)>& prepare = {})
        : game(harness::Options(GAME_DATA, input, {{"settings.ini", kWindowed}})) {
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed boot
        // is recorded and the code goes on.
        EXPECT_TRUE(game.boot());
        if (prepare) prepare(*this);
        game.goto_room(kOldMenuRoom);
        game.run(2);
        // at(0) throws when the room holds no such instance, which ends the test instead of
        // letting it go on with a bad id.
        root = game.instances("obj_menu_mainmenu_old").at(0);
        screen = game.instances("obj_screen_main_old").at(0);
    }

    // The lookup runs as the screen, so paths are relative to it: "Main_Menu/Button_Play" is the
    // button inside the screen's menu.
    int At(const std::string& path) { return int(game.call_as(screen, "scr_GUI_get", {Text(path)}).Number()); }
    // The child of the name, or noone.
    int Child(int element, const std::string& name) {
        // Existence is asked first because ds_map_find_value gives undefined for a missing key,
        // which is no usable instance id.
        const Value map = game.var(element, "child_map");
        if (game.call("ds_map_exists", {map, Text(name)}).Number() == 0) return int(kNoone);
        return int(game.call("ds_map_find_value", {map, Text(name)}).Number());
    }
    double Number(int instance, const char* name) { return game.var(instance, name).Number(); }
    std::string Str(int instance, const char* name) { return game.var(instance, name).Text(); }
    bool Active(const std::string& path) { return Number(At(path), "active") != 0; }
    void Set(int instance, const char* name, const Value& value) {
        game.call("variable_instance_set", {Num(instance), Text(name), value});
    }
    // The main menu's button that has the focus, or "none".
    std::string Focus() {
        // The state counts only while the menu is active, so a menu that merely has a button's
        // name in its state reports "none".
        const int menu = At("Main_Menu");
        return Number(menu, "active") != 0 ? Str(menu, "state") : "none";
    }
    // Only sets the key; no frame runs until the test runs one, and the key stays held until Up.
    void Down(int key) { game.key_down(key); }
    void Up(int key) { game.key_up(key); }
    // Runs the frame that takes in the press, so a test can read its effect straight away.
    void Press(int key) {
        game.press_key(key);
        game.run(1);
    }
    // Hint texts are compared with what the game reports for an action, so no key name is written
    // into the tests.
    std::string Binding(int action) { return game.call("scr_get_action_to_string", {Num(action), Num(0)}).Text(); }
    bool Logged(const std::string& part) {
        return std::any_of(game.console().begin(), game.console().end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    harness::GameHarness game;
    int root = -1, screen = -1;
};

TEST(OldMainScreen, ItsRoomPlaysTheTitleMusicAndStartsOnStart) {
    OldMainScreen old;
    EXPECT_NE(old.game.call("audio_is_playing", {Num(kTitleMusic)}).Number(), 0);
    EXPECT_EQ(old.game.call("scr_get_game_state").Number(), 0);
    EXPECT_EQ(old.game.instances("obj_menu_mainmenu_old").size(), 1u);
    EXPECT_TRUE(old.game.instances("obj_menu_mainmenu").empty());
    EXPECT_NE(old.game.global("menu_active").Number(), 0);
    // The focus is a chain of states: the root names its screen, the screen its menu, the menu its
    // button, and the button, having nothing below it, says "noone".
    EXPECT_EQ(old.Str(old.root, "state"), "Screen_Main");
    EXPECT_EQ(old.Str(old.screen, "state"), "Main_Menu");
    EXPECT_EQ(old.Str(old.At("Main_Menu"), "state"), "Button_Play");
    EXPECT_TRUE(old.Active("Main_Menu/Button_Play"));
    EXPECT_EQ(old.Str(old.At("Main_Menu/Button_Play"), "state"), "noone") << "the chain ends at Start";
    EXPECT_EQ(old.Number(old.At("Main_Menu/Button_Play"), "sprite_index"), 930) << "lit";

    const int menu = old.At("Main_Menu");
    EXPECT_EQ(old.Str(old.Child(menu, "Studio"), "text"), "by Zorbit Studios");
    EXPECT_EQ(old.Str(old.Child(menu, "Version"), "text"), old.game.global("version").Text());
    const struct {
        const char* button;
        const char* key;
    } kLabels[] = {{"Button_Play", "ui.menu.start"}, {"Button_Options", "ui.menu.options"}, {"Button_Quit", "ui.menu.quit"}};
    for (const auto& l : kLabels) {
        const int button = old.At(std::string("Main_Menu/") + l.button);
        // The button's "text" holds the id of its label element, not a string; the label's own
        // "text" is the string.
        const int label = int(old.Number(button, "text"));
        EXPECT_EQ(old.Child(button, "Text"), label);
        // The expected text is made with the game's own functions, so the check does not depend on
        // the words of a language.
        EXPECT_EQ(old.Str(label, "text"), old.game.call("string_upper", {old.game.call("str", {Text(l.key)})}).Text());
        EXPECT_EQ(old.Number(label, "color"), kViolet);
        EXPECT_EQ(old.Number(label, "font"), old.game.call("scr_get_font", {Num(1)}).Number());
        EXPECT_EQ(old.Number(label, "_alignment"), 5);
        EXPECT_EQ(old.Number(label, "offset_x"), -27);
    }
}

// The panel of the first world: 25 buttons five to a row, neighbours that run on across the ends of
// the rows, and the decorations with their phases and mirrors.
TEST(OldMainScreen, TheFirstWorldsLevelSelectWaitsOutOfView) {
    OldMainScreen old;
    const int panel = old.At("Level_Select_1");
    ASSERT_NE(panel, kNoone);
    // The panel exists from the start and is only placed far off, which is why its children can be
    // examined without opening it.
    EXPECT_EQ(old.Number(panel, "x"), -10000);
    EXPECT_EQ(old.Number(panel, "y"), -10000);
    EXPECT_EQ(old.Str(panel, "start_state"), "Button_Level_1");
    ASSERT_EQ(old.game.call("scr_get_levelcount", {Num(0)}).Number(), 25);
    const auto button = [&](int k) { return old.Child(panel, "Button_Level_" + std::to_string(k)); };
    EXPECT_EQ(button(26), kNoone);
    for (int k = 1; k <= 25; ++k) {
        ASSERT_NE(button(k), kNoone) << k;
        EXPECT_EQ(old.Number(button(k), "target_world"), 0) << k;
        // Button names count from 1 and levels from 0: Button_Level_25 leads to level 24.
        EXPECT_EQ(old.Number(button(k), "target_level"), k - 1) << k;
        EXPECT_EQ(old.Str(old.Child(button(k), "Text"), "text"), std::to_string(k));
    }
    // Columns and rows are both 54 pixels apart. Button 25 is in the fifth column and fifth row,
    // so x is 188 + 4 * 54 = 404 and y is 44 + 4 * 54 = 260.
    const struct {
        int k;
        double x, y;
    } kPlaces[] = {{1, 188, 44}, {5, 404, 44}, {6, 188, 98}, {25, 404, 260}};
    for (const auto& place : kPlaces) {
        EXPECT_EQ(old.Number(button(place.k), "x"), place.x) << place.k;
        EXPECT_EQ(old.Number(button(place.k), "y"), place.y) << place.k;
    }
    // A side holds either a button's name or the number noone; turning both into text lets one
    // table cover them, with "-4" for no neighbour.
    const auto neighbour = [&](int k, const char* side) {
        const Value value = old.game.var(button(k), side);
        return value.IsString() ? value.Text() : std::to_string(int(value.Number()));
    };
    // Right and left are k + 1 and k - 1 even across a row's end, as from 5 to 6; bottom and top
    // are k + 5 and k - 5. A result outside 1 to 25 means no link.
    const struct {
        int k;
        const char* side;
        const char* expected;
    } kLinks[] = {
        {5, "right", "Button_Level_6"}, {6, "left", "Button_Level_5"},  {1, "left", "-4"},   {1, "top", "-4"},
        {1, "right", "Button_Level_2"}, {1, "bottom", "Button_Level_6"}, {25, "right", "-4"}, {25, "bottom", "-4"},
        {25, "top", "Button_Level_20"}, {3, "bottom", "Button_Level_8"}, {8, "top", "Button_Level_3"},
    };
    for (const auto& link : kLinks) EXPECT_EQ(neighbour(link.k, link.side), link.expected) << link.k << " " << link.side;

    // The phases repeat after three gems, and gems 4 to 6 are the mirrored set, so gem 4 has phase
    // 0 again but a scale of -1.
    const double offsets[] = {0, 0.33, 0.66, 0, 0.33, 0.66};
    for (int g = 1; g <= 6; ++g) {
        const int gem = old.Child(panel, "Level_Select_BG_Gem" + std::to_string(g));
        EXPECT_EQ(old.Number(panel, ("gem" + std::to_string(g)).c_str()), gem);
        EXPECT_EQ(old.Number(gem, "offset"), offsets[g - 1]) << g;
        EXPECT_EQ(old.Number(gem, "image_xscale"), g <= 3 ? 1 : -1) << g;
    }
    // Where "kept" is set, the panel must also hold the element's id in a variable of that name;
    // nullptr skips that check. Eyes2 is kept but not mirrored.
    const struct {
        const char* name;
        const char* kept;
        double xscale;
    } kMirrors[] = {{"Level_Select_BG_Portal1", nullptr, 1}, {"Level_Select_BG_Portal3", "portal3", -1},
                    {"Level_Select_BG_Portal4", "portal4", -1}, {"Level_Select_BG_Torch1", nullptr, 1},
                    {"Level_Select_BG_Torch2", "torch2", -1}, {"Level_Select_BG_Eyes2", "eyes2", 1}};
    for (const auto& mirror : kMirrors) {
        const int element = old.Child(panel, mirror.name);
        ASSERT_NE(element, kNoone) << mirror.name;
        if (mirror.kept != nullptr) {
            EXPECT_EQ(old.Number(panel, mirror.kept), element) << mirror.name;
        }
        EXPECT_EQ(old.Number(element, "image_xscale"), mirror.xscale) << mirror.name;
    }
    // Both eyes animate at one pace, the second 15 frames on.
    const double eyes1 = old.Number(old.Child(panel, "Level_Select_BG_Eyes1"), "image_index");
    const double eyes2 = old.Number(old.Child(panel, "Level_Select_BG_Eyes2"), "image_index");
    // The animation wraps at 16, so the second eye may show the lower index. With eyes1 at 3 and
    // eyes2 at 2, 2 - 3 + 16 = 15; with 0 and 15, 31 wraps to 15 as well. Adding 16 keeps the
    // argument of fmod from going negative.
    EXPECT_NEAR(std::fmod(eyes2 - eyes1 + 16, 16), 15, 1e-4);
    EXPECT_EQ(old.Str(old.Child(panel, "Text_Levelname"), "text"), "");
}

// With seven levels in the first world the grid ends after the second row's second button.
TEST(OldMainScreen, AShortWorldEndsItsGridWhereItsLevelsEnd) {
    // The list is cut before the room change, so that the panel is built from the short list.
    // Deleting index 7 over and over pulls the later levels down into its place and leaves 0 to 6
    // untouched.
    OldMainScreen old("", [](OldMainScreen& o) {
        const Value levels = o.game.call("ds_list_find_value", {o.game.var(o.game.instances("obj_manager").at(0), "list_worlds"), Num(0)});
        while (o.game.call("ds_list_size", {levels}).Number() > 7) o.game.call("ds_list_delete", {levels, Num(7)});
    });
    const int panel = old.At("Level_Select_1");
    EXPECT_NE(old.Child(panel, "Button_Level_7"), kNoone);
    EXPECT_EQ(old.Child(panel, "Button_Level_8"), kNoone);
    const auto side = [&](int k, const char* name) { return old.game.var(old.Child(panel, "Button_Level_" + std::to_string(k)), name); };
    // Below button 3 would be 3 + 5 = 8, which does not exist, while 2 + 5 = 7 is the last button;
    // to the right of 7 would again be 8.
    EXPECT_EQ(side(3, "bottom").Number(), kNoone);
    EXPECT_EQ(side(2, "bottom").Text(), "Button_Level_7");
    EXPECT_EQ(side(7, "right").Number(), kNoone);
}

// Down held from Start stops at Quit; a fresh press there goes round to Start, and a fresh up
// press on Start goes round to Quit. The shortcuts never take the focus from keys.
TEST(OldMainScreen, TheRingStopsAHeldKeyAndWrapsOnAFreshPress) {
    OldMainScreen old;
    ASSERT_EQ(old.Focus(), "Button_Play");
    // Only changes of focus are added, so frames that stay on one button leave a single entry.
    std::vector<std::string> seen = {old.Focus()};
    old.Down(kKeyDown);
    // The held key has 90 frames to repeat in. Had it wrapped past Quit, a fourth entry,
    // Button_Play, would stand in the list.
    for (int step = 0; step < 90; ++step) {
        old.game.run(1);
        if (seen.back() != old.Focus()) seen.push_back(old.Focus());
    }
    old.Up(kKeyDown);
    // One frame with the key up, so that the game sees the release and takes the next press as a
    // fresh one.
    old.game.run(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"Button_Play", "Button_Options", "Button_Quit"}));
    old.Press(kKeyDown);
    EXPECT_EQ(old.Focus(), "Button_Play");
    old.Press(kKeyUp);
    EXPECT_EQ(old.Focus(), "Button_Quit");
    // From Quit, three fresh presses go up to Options, to Start and round to Quit again.
    old.Press(kKeyUp);
    old.Press(kKeyUp);
    old.Press(kKeyUp);
    EXPECT_EQ(old.Focus(), "Button_Quit") << "round the ring of three";
}

TEST(OldMainScreen, TheHintAddsTheBackKeyAwayFromTheMainMenu) {
    OldMainScreen old;
    const int hint = old.Child(old.screen, "Text_Confirm");
    EXPECT_EQ(old.Number(old.screen, "input_tooltip"), hint);
    const std::string confirm = "Confirm: " + old.Binding(9);
    EXPECT_EQ(old.Str(hint, "text"), confirm);
    EXPECT_EQ(confirm.find("error"), std::string::npos);
    // The right text is already there, so only a wrong one put in its place can show that the
    // screen writes it again.
    old.Set(hint, "text", Text("stale"));
    old.game.run(1);
    EXPECT_EQ(old.Str(hint, "text"), confirm) << "rewritten every pass";

    // Deactivating the menu takes the screen away from it without opening another, which is enough
    // for the hint to gain its second line.
    old.game.call_as(old.screen, "scr_GUI_deactivate", {Text("Main_Menu")});
    old.game.run(1);
    EXPECT_EQ(old.Str(hint, "text"), confirm + "\n Back: " + old.Binding(8));
}

// The pointer over "WORLD 3" gives it the focus; a click goes to the first room of world index 2
// without touching the save slots.
TEST(OldMainScreen, TheMouseReachesAWorldShortcutAndItsClickOpensThatWorld) {
    // The frame numbers count from the start of the run, and the constructor has already used the
    // first two.
    OldMainScreen old("frame 6 mouse 560 240\nframe 12 click 560 240\n");
    const std::string slot = old.game.global("savefile_current").Text();
    old.game.run(4);  // to frame 6
    // This stops at frame 8, with the pointer in place but the click of frame 12 still to come, so
    // the focus seen below is the pointer's doing alone.
    old.game.run(2);
    EXPECT_TRUE(old.Active("Main_Menu/Button_W3"));
    EXPECT_EQ(old.Focus(), "Button_W3");
    // World and level both count from 0, so (2, 0) is the first level of "WORLD 3".
    const double first = old.game.call("scr_get_room_id", {Num(2), Num(0)}).Number();
    // Ten frames from frame 8 reach to frame 18, which takes in the click and leaves a few frames
    // for the room change.
    ASSERT_TRUE(old.game.run_until([&] { return old.game.room() == first; }, 10));
    EXPECT_EQ(old.game.global("savefile_current").Text(), slot);
    for (const char* file : {"1.sav", "2.sav", "3.sav"}) EXPECT_EQ(old.game.call("file_exists", {Text(file)}).Number(), 0) << file;
}

// Each shortcut's label is drawn as the text "WORLD n" in the small font of the first language,
// right-aligned 100 pixels inside the button's right end, whatever the language.
TEST(OldMainScreen, TheShortcutLabelsEndAHundredPixelsInsideInOneFontForEveryLanguage) {
    for (const double language : {0, 1, 6}) {
        // The language is set in the preparation, before the room is entered, so that the labels
        // are created under it.
        OldMainScreen old("", [&](OldMainScreen& o) { o.game.call("variable_global_set", {Text("language"), Num(language)}); });
        for (int n = 2; n <= 5; ++n) {
            const int button = old.At("Main_Menu/Button_W" + std::to_string(n));
            const int label = int(old.Number(button, "text"));
            ASSERT_EQ(old.Child(button, "Text"), label);
            EXPECT_EQ(old.Number(label, "font"), 7) << language;
            EXPECT_EQ(old.Number(label, "color"), kViolet);
            // The position is worked out from the button, not read from the label, so a misplaced
            // label cannot confirm itself.
            const double right = old.Number(button, "x") + old.Number(button, "sprite_width") - 100;
            const double middle = old.Number(button, "y") + 15 - 1;
            using Shape = std::tuple<float, float, float, float, uint32_t>;
            // Runs one drawing under a capture of its own and reduces each quad to its edges and
            // colour, in drawing order. Two drawings are equal only if they put the same quads in
            // the same places in the same sequence.
            const auto drawn = [&](const std::function<void()>& draw) {
                BatchCapture capture;
                capture.Clear();
                draw();
                std::vector<Shape> shapes;
                for (const Quad& q : Quads(capture)) shapes.emplace_back(q.left, q.top, q.right, q.bottom, q.colour);
                return shapes;
            };
            // The event is run on the label alone, so nothing else of the screen gets into the
            // capture.
            const std::vector<Shape> label_drawn = drawn([&] { old.game.call_as(label, "event_user", {Num(5)}); });
            // Font and alignment are set here explicitly, so the reference does not depend on what
            // the label's drawing left behind. Halign 2 is right and valign 1 is middle, which
            // makes the point the right end of the text at half its height.
            const std::vector<Shape> by_hand = drawn([&] {
                old.game.call("draw_set_font", {Num(7)});
                old.game.call("draw_set_halign", {Num(2)});
                old.game.call("draw_set_valign", {Num(1)});
                const Value c = Num(kViolet);
                old.game.call("draw_text_color", {Num(right), Num(middle), Text("WORLD " + std::to_string(n)), c, c, c, c, Num(1)});
            });
            // Two empty captures would compare equal, so the reference must have drawn something.
            ASSERT_FALSE(by_hand.empty());
            EXPECT_EQ(label_drawn, by_hand) << "WORLD " << n << " in language " << language;
        }
    }
}

// Start looks for the save-file list that only the newer screen has: the lookup tells of it, and
// the menu keeps its place and its focus.
TEST(OldMainScreen, StartWithoutASaveFileListLeavesTheMenuWithItsFocus) {
    OldMainScreen old;
    const int menu = old.At("Main_Menu");
    old.Press(kKeySpace);
    // Sixty frames give a slide or a room change time to show; target_x equal to x then means that
    // no move is pending either.
    old.game.run(60);
    EXPECT_TRUE(old.Logged("|/Savefiles"));
    EXPECT_EQ(old.Focus(), "Button_Play");
    EXPECT_NE(old.Number(menu, "active"), 0);
    EXPECT_EQ(old.Number(menu, "target_x"), old.Number(menu, "x"));
    EXPECT_EQ(old.Number(menu, "x"), 0);
    EXPECT_EQ(old.game.room(), kOldMenuRoom);
}

TEST(OldMainScreen, OptionsOpensTheOptionsScreenAndBackReturnsToOptions) {
    OldMainScreen old;
    old.Press(kKeyDown);
    ASSERT_EQ(old.Focus(), "Button_Options");
    old.Press(kKeySpace);
    ASSERT_TRUE(old.game.run_until([&] { return old.Str(old.root, "state") == "Screen_Options"; }, 5));
    const int options = old.game.instances("obj_screen_options").at(0);
    const int back = old.Child(options, "button_back");
    // The button's user event is run directly, so this step depends on neither the pointer nor a
    // key binding.
    old.game.call_as(back, "event_user", {Num(2)});
    ASSERT_TRUE(old.game.run_until([&] { return old.Str(old.root, "state") == "Screen_Main"; }, 5));
    // The root's state changes first; the focus is read one frame later, once the main screen has
    // had a step as the current one.
    old.game.run(1);
    EXPECT_EQ(old.Focus(), "Button_Options");
}

TEST(OldMainScreen, QuitEndsTheGame) {
    OldMainScreen old;
    // Start has the focus at first, so a fresh press of up wraps straight round to Quit.
    old.Press(kKeyUp);
    ASSERT_EQ(old.Focus(), "Button_Quit");
    old.Down(kKeySpace);
    old.game.run(3);
    EXPECT_FALSE(old.game.running());
}

TEST(OldMainScreen, ItsRoomShowsTheNightSceneWithTheMenuAndTheShortcuts) {
    OldMainScreen old;
    // A fixed number of frames brings the animated scene to the same point in each run, which the
    // comparison with a stored picture needs.
    old.game.run(30);
    const std::string name = "old_main_screen.png";
    old.game.call("screen_save", {Text(name)});
    testimage::Image image;
    // The game writes the picture into its save area, so it is read from there; without a decoded
    // image the comparison would have nothing to work on.
    ASSERT_TRUE(testimage::ReadPng(old.game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "old_main_screen"));
}

}  // namespace
