// The controls page of the options screen as a player meets it: its key-mapping rows in four
// sections and the reset row, what a row draws, clearing a row, the rebind window by keys, mouse
// and pads, and restoring the default bindings.
#include "game/CapturedQuads.h"
#include "support/BatchCapture.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using harness::Value;

// Both numbers go straight into the game's own calls, the room into goto_room and the wipe into
// instance_destroy, so they have to match the game data that the harness loads.
constexpr int kMainMenuRoom = 2, kOpeningWipe = 261;
constexpr int kKeySpace = 32, kKeyEscape = 27, kKeyTab = 9, kKeyDown = 40;
// Letters use their uppercase character codes, which are also the numbers that turn up in a
// binding list: J is bound as 74 and K as 75.
constexpr int kKeyJ = 'J', kKeyK = 'K', kKeyL = 'L', kKeyTabLeft = 'Q', kKeyTabRight = 'E';
// Positions in the game's global actions array, which is how Bindings looks an action up. The rows
// of a pad and of the keyboard for one action share the same position.
constexpr int kUp = 0, kAimStick = 4, kPotion = 5, kMenuConfirm = 9;
// Distance from a row's x to the right end of its glyph strip. The last glyph's right edge lies
// one pixel short of it.
constexpr double kStripEnd = 326;

// A window of the drawing size, so that window pixels are GUI pixels.
const char* const kWindowed = "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n";

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// Drives one booted game. The constructor stops on the video page, so a test calls OpenByTabKeys
// or OpenDirectly before it works with the rows. The step counts of these methods are part of
// their contract, because input scripts name absolute frames.
class ControlsPage {
public:
    // The main menu with the options screen current on its video page (frame 4 of the run).
    explicit ControlsPage(const std::string& input = "", std::map<std::string, std::string> saves = {})
        : game(harness::Options(GAME_DATA, input, WithSettings(std::move(saves)))) {
        // The fatal assertions cannot be used in a constructor, so a failed boot is recorded here
        // and the lines below still run.
        EXPECT_TRUE(game.boot());
        game.call("variable_global_set", {Text("deadzone"), Num(0)});
        game.goto_room(kMainMenuRoom);
        // These two steps and the two after the schedule make up the four frames that scripted
        // input counts from. Adding a step shifts what every "frame N" line in the tests meets.
        game.run(2);
        game.call("instance_destroy", {Num(kOpeningWipe)});
        // at(0) throws when there is no such instance, so a menu that failed to appear stops the
        // test here instead of passing on a bad id.
        root = game.instances("obj_menu_mainmenu").at(0);
        game.call("scr_create_options_screen");
        game.call_as(root, "scr_GUI_schedule", {Text("|/Screen_Options")});
        game.run(2);
        screen = game.instances("obj_screen_options").at(0);
        page = Child(screen, "container_controls");
    }

    // The controls page as the tab key reaches it, three times to the right.
    void OpenByTabKeys() {
        // Three moves lead from tab 0 to tab 3, the same pair that OpenDirectly passes on. The
        // step inside the loop makes the game see three separate presses.
        for (int i = 0; i < 3; ++i) {
            Press(kKeyTabRight);
            game.run(1);
        }
        // With this fourth step the run stands at frame 8, against frame 6 after OpenDirectly. The
        // tests with frame-numbered input therefore use the other way in.
        game.run(1);
    }
    // The switch that the controls tab button makes, without keys (frame 6 of the run).
    void OpenDirectly() {
        // The old tab is given as a fixed 0, so this fits a screen that is still on its first tab.
        game.call("variable_instance_set", {Num(screen), Text("current_tab"), Num(3)});
        game.call_as(screen, "scr_change_tab", {Num(0), Num(3)});
        game.run(2);
    }

    // Elements keep their children by name in child_map, with the child's instance id as the
    // value. Nested calls walk down the tree, for instance from the page to a row and on to its
    // "Text".
    int Child(int element, const std::string& name) {
        return int(game.call("ds_map_find_value", {game.var(element, "child_map"), Text(name)}).Number());
    }
    int Row(const std::string& name) { return Child(page, name); }
    double Number(int instance, const char* name) { return game.var(instance, name).Number(); }
    std::string Str(int instance, const char* name) { return game.var(instance, name).Text(); }
    bool Active(const std::string& row) { return Number(Row(row), "active") != 0; }
    // Asks the page to make the row current and allows three steps for it. A false result means
    // the row never became active, and key presses sent after that would reach some other element,
    // so callers assert on it.
    bool Focus(const std::string& row) {
        game.call_as(page, "scr_GUI_schedule", {Text(row), Num(page)});
        return game.run_until([&] { return Active(row); }, 3);
    }
    // Zero stands for no window, so callers can use the result both as a test and as an instance
    // id.
    int Window() {
        const std::vector<int> windows = game.instances("obj_optionmenu_rebind_window");
        return windows.empty() ? 0 : windows[0];
    }
    // Kept apart from Window() because the two need not change together: after a key is bound, the
    // keyboard row test expects this flag to be down already but grants one more step before the
    // instance must be gone.
    bool Rebinding() { return game.global("rebind_screen").Number() != 0; }
    // Opens the window as the row's confirm does, between frames.
    void OpenWindow(const std::string& row) { game.call_as(Row(row), "scr_create_rebind_window"); }

    // The key stays held over any number of steps until Up is called with it, so a test that waits
    // for a change releases the key afterwards.
    void Down(int key) { game.key_down(key); }
    void Up(int key) { game.key_up(key); }
    void Press(int key) { game.press_key(key); }
    // Field 3 of an action's record is its list of codes, returned here as comma-separated text.
    // Keys, mouse buttons and pad inputs share that list: up starts as "87,38,32781,-32786", two
    // keys followed by two pad codes.
    std::string Bindings(int action) {
        const Value record = game.call("array_get", {game.global("actions"), Num(action)});
        return game.call("scr_array_to_string", {game.call("array_get", {record, Num(3)})}).Text();
    }
    // The sprite numbers the row has picked for display, in order. This is the row's own list and
    // may lag behind Bindings until the row is refreshed; DrawnGlyphs shows what really reaches
    // the batch.
    std::vector<double> Glyphs(const std::string& row) {
        const Value list = game.var(Row(row), "list_images");
        std::vector<double> glyphs;
        for (int i = 0; i < game.call("ds_list_size", {list}).Number(); ++i) {
            glyphs.push_back(game.call("ds_list_find_value", {list, Num(i)}).Number());
        }
        return glyphs;
    }
    // Read in binary so that two results can be compared byte for byte, line ends included. A file
    // that does not exist gives an empty string.
    std::string ControlsIni() {
        std::ifstream in(game.saveArea() + "controls.ini", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Reads the saved value through the game's own ini functions, with an empty string when the
    // key is missing. The file is closed again before returning, as the game has one ini file open
    // at a time.
    std::string IniBinding(const char* action) {
        game.call("ini_open", {Text("controls.ini")});
        const std::string text = game.call("ini_read_string", {Text("controls"), Text(action), Text("")}).Text();
        game.call("ini_close");
        return text;
    }

    harness::GameHarness game;
    // Instance ids looked up once by the constructor. They keep naming the first screen even if a
    // test creates another one.
    int root = 0, screen = 0, page = 0;

private:
    // emplace does nothing when the key exists, so a settings.ini supplied by the caller wins over
    // kWindowed.
    static std::map<std::string, std::string> WithSettings(std::map<std::string, std::string> saves) {
        saves.emplace("settings.ini", kWindowed);
        return saves;
    }
};

// Every row in chain order: down from the first reaches each in turn.
const char* const kChain[] = {
    "gamepad_up", "gamepad_down", "gamepad_left", "gamepad_right", "gamepad_aim", "gamepad_potion", "gamepad_reset",
    "gamepad_camera", "gamepad_menu_up", "gamepad_menu_down", "gamepad_menu_left", "gamepad_menu_right",
    "gamepad_menu_confirm", "gamepad_menu_back", "gamepad_menu_special", "gamepad_menu_tab_left", "gamepad_menu_tab_right",
    "gamepad_menu_tab_left_2", "gamepad_menu_tab_right_2", "keyboard_up", "keyboard_down", "keyboard_left", "keyboard_right",
    "keyboard_potion", "keyboard_reset", "keyboard_camera", "keyboard_menu_up", "keyboard_menu_down", "keyboard_menu_left",
    "keyboard_menu_right", "keyboard_menu_confirm", "keyboard_menu_back", "keyboard_menu_special", "keyboard_menu_tab_left",
    "keyboard_menu_tab_right", "keyboard_menu_tab_left_2", "keyboard_menu_tab_right_2", "reset_bindings",
};

TEST(ControlsPage, SectionsHoldTheirRowsAndDownWalksEveryRowPastTheHeaders) {
    ControlsPage o;
    o.OpenByTabKeys();
    ASSERT_TRUE(o.Active("gamepad_up"));
    EXPECT_EQ(o.Number(o.page, "max_y"), 688);
    // Number returns ids as doubles, which convert back to int for the next lookup. The scrollbar
    // has to agree with the page on 688, or its range would not fit the rows.
    EXPECT_EQ(o.Number(o.Number(o.Number(o.screen, "container_scrollbar_controls"), "scrollbar"), "max_y"), 688);

    // The rows between each header and the next, by kind, in creation order.
    const Value children = o.game.var(o.page, "child_list");
    // One entry per header line, holding the header's name and the names of the rows that follow
    // it.
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    for (int i = 0; i < o.game.call("ds_list_size", {children}).Number(); ++i) {
        const int child = int(o.game.call("ds_list_find_value", {children, Num(i)}).Number());
        const std::string object = o.game.call("object_get_name", {o.game.var(child, "object_index")}).Text();
        if (object == "obj_optionsmenu_line") {
            sections.push_back({o.Str(child, "_name"), {}});
        } else if (object != "obj_optionmenu_highlight_box") {
            // Whatever is neither a header nor the highlight box counts as a row. A row ahead of
            // the first header fails here, before back() is called on an empty vector.
            ASSERT_FALSE(sections.empty()) << object;
            sections.back().second.push_back(o.Str(child, "_name"));
        }
    }
    ASSERT_EQ(sections.size(), 5u);
    // The counts add up to 38, the length of kChain. The keyboard section has 7 rows against the
    // pad's 8 because aiming has no keyboard row.
    const std::pair<const char*, size_t> kSections[] = {
        {"gamepad", 8}, {"gamepad_menu", 11}, {"keyboard", 7}, {"keyboard_menu", 11}, {"restore_to_default", 1}};
    for (size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].first, kSections[i].first);
        EXPECT_EQ(sections[i].second.size(), kSections[i].second) << kSections[i].first;
    }
    for (const std::string& row : sections[2].second) {
        EXPECT_EQ(o.Number(o.Row(row), "controller_type_name"), 1) << row;
        EXPECT_NE(o.Number(o.Row(row), "action_name"), kAimStick) << row;
    }

    // Row 0 is active already, so the walk starts at 1. It stops at the first break, since every
    // later row would be off as well.
    for (size_t i = 1; i < std::size(kChain); ++i) {
        o.Press(kKeyDown);
        ASSERT_TRUE(o.game.run_until([&] { return o.Active(kChain[i]); }, 3)) << "down from " << kChain[i - 1];
    }
    // One more press at the end of the chain must neither wrap round to the first row nor leave
    // the last one without focus.
    o.Press(kKeyDown);
    o.game.run(2);
    EXPECT_TRUE(o.Active("reset_bindings")) << "the last row";
}

TEST(ControlsPage, TheRestoreHeaderStaysEnglishAndTheHintsNameTheAddAndRemoveKeys) {
    ControlsPage o;
    const int add = o.Number(o.Number(o.screen, "container_texts"), "input_tooltip_add_binding");
    const int remove = o.Number(o.Number(o.screen, "container_texts"), "input_tooltip_remove_binding");
    o.game.run(1);
    EXPECT_EQ(o.Str(add, "text"), "") << "on the video page";
    o.OpenByTabKeys();
    ASSERT_TRUE(o.Active("gamepad_up"));
    // Expected texts come from the game's own language lookup, so the test does not depend on
    // their wording, just on the right key being used.
    const auto upper = [&](const char* key) { return o.game.call("string_upper", {o.game.call("str", {Text(key)})}).Text(); };
    EXPECT_EQ(o.Str(add, "text"), upper("ui.settings.controls.add_binding") + ": SPACE");
    EXPECT_EQ(o.Str(remove, "text"), upper("ui.settings.controls.remove_binding") + ": TAB");
    o.Press(kKeyTabLeft);
    o.game.run(2);
    EXPECT_EQ(o.Str(add, "text"), "");
    EXPECT_EQ(o.Str(remove, "text"), "");

    // A screen made in another language.
    o.game.call("scr_change_language", {Num(7)});
    o.game.call("scr_create_options_screen");
    // Looked up afresh, because o.page was found before the language changed.
    const int page = o.Child(o.game.instances("obj_screen_options").at(0), "container_controls");
    const auto header = [&](const char* name) { return o.Str(o.Child(o.Child(page, name), "Text"), "text"); };
    EXPECT_EQ(header("restore_to_default"), "RESTORE TO DEFAULT");
    EXPECT_EQ(header("gamepad"), upper("ui.settings.controls.gamepad"));
    // Guards the line above: if the language had not changed, both sides there would be English
    // and still agree.
    EXPECT_NE(header("gamepad"), "GAMEPAD");
    EXPECT_EQ(o.Str(o.Child(o.Child(page, "reset_bindings"), "Text_Description"), "text"),
              upper("ui.settings.controls.reset_bindings"));
}

// The glyphs drawn by a row: the row's own sprite is the one quad as wide as the row. Sprites
// drawn outside the view are culled, so the row is first brought into it.
std::vector<Quad> DrawnGlyphs(ControlsPage& o, int row) {
    o.game.call("variable_instance_set", {Num(row), Text("y"), Num(100)});
    BatchCapture capture;
    // Running the row's draw event by hand, outside a frame, keeps the rest of the screen out of
    // the capture.
    o.game.call_as(row, "event_user", {Num(5)});
    std::vector<Quad> glyphs;
    for (const Quad& quad : Quads(capture)) {
        if (quad.Width() < 300) glyphs.push_back(quad);
    }
    return glyphs;
}

TEST(ControlsPage, RowsShowAtMostFourGlyphsOfTheirTypeRightAlignedAPixelApart) {
    ControlsPage o;
    o.OpenDirectly();
    const int row = o.Row("keyboard_potion");
    // Replaces the action's whole list and then has the row rebuild its glyphs, which a change
    // made behind its back would not show otherwise.
    const auto assign = [&](std::vector<double> codes) {
        const Value list = o.game.call("array_create", {Num(0)});
        for (double code : codes) o.game.call("array_push", {list, Num(code)});
        o.game.call("scr_assign_action", {Num(kPotion), list});
        o.game.call_as(row, "event_user", {Num(8)});
    };

    // Space, A and Enter glyphs differ in width; the pad's codes are not the row's.
    assign({32, 32774, 65, 13});
    const std::vector<Quad> glyphs = DrawnGlyphs(o, row);
    const std::vector<double> sprites = o.Glyphs("keyboard_potion");
    // Four codes give three sprites: 32774 is a pad code and is skipped on a keyboard row, while
    // the order of the others is kept.
    ASSERT_EQ(sprites, (std::vector<double>{473, 14, 203}));
    ASSERT_EQ(glyphs.size(), 3u);
    // Read after DrawnGlyphs, which has moved the row to y 100.
    const double end = o.Number(row, "x") + kStripEnd, y = o.Number(row, "y");
    EXPECT_EQ(glyphs.back().right + 1, end);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_EQ(glyphs[i].Width(), o.game.call("sprite_get_width", {Num(sprites[i])}).Number()) << i;
        EXPECT_EQ(glyphs[i].top, y) << i;
        if (i > 0) {
            EXPECT_EQ(glyphs[i].left, glyphs[i - 1].right + 1) << i;
        }
    }
    // If these widths were equal, the spacing checks could not tell real glyph widths from a fixed
    // pitch.
    EXPECT_NE(glyphs[0].Width(), glyphs[1].Width());

    // Five keyboard codes still give four glyphs, beginning with 14, the sprite for A.
    assign({65, 66, 67, 68, 69});
    EXPECT_EQ(o.Glyphs("keyboard_potion"), (std::vector<double>{14, 198, 12, 137}));
    EXPECT_EQ(DrawnGlyphs(o, row).size(), 4u);

    // With nothing but pad codes the row has no glyphs, and the list of widths must be emptied
    // along with the list of images.
    assign({32774, 32773});
    EXPECT_TRUE(o.Glyphs("keyboard_potion").empty());
    EXPECT_TRUE(DrawnGlyphs(o, row).empty());
    EXPECT_EQ(o.game.call("ds_list_size", {o.game.var(row, "list_images_widths")}).Number(), 0);
}

// Tab clears the row's removable pad bindings without saving them; the next start brings them
// back from the file.
TEST(ControlsPage, SpecialClearsTheRowInTheSameStepWithoutSavingAndConfirmWithItOpensTheWindow) {
    // Declared outside the block so that the file's text outlives the first game and can be given
    // to the second.
    std::string saved;
    {
        ControlsPage o;
        o.OpenByTabKeys();
        ASSERT_TRUE(o.Active("gamepad_up"));
        const std::string before = o.ControlsIni();
        // Makes sure the pad code is in the file to begin with; otherwise an unchanged file would
        // prove nothing about the clearing.
        ASSERT_NE(before.find("32781"), std::string::npos);
        ASSERT_EQ(o.Glyphs("gamepad_up").size(), 2u);
        o.Down(kKeyTab);
        ASSERT_TRUE(o.game.run_until([&] { return o.Bindings(kUp) != "87,38,32781,-32786"; }, 3));
        // The two pad codes are gone and the keys 87 and 38 remain, because the row clears its own
        // input type and not the whole action.
        EXPECT_EQ(o.Bindings(kUp), "87,38");
        EXPECT_TRUE(o.Glyphs("gamepad_up").empty()) << "refreshed in the same step";
        o.Up(kKeyTab);
        EXPECT_EQ(o.Window(), 0);
        EXPECT_EQ(o.ControlsIni(), before);
        saved = before;

        // Confirm and special together on the next row.
        ASSERT_TRUE(o.Focus("gamepad_down"));
        const std::string down = o.Bindings(1);
        o.Down(kKeySpace);
        o.Down(kKeyTab);
        ASSERT_TRUE(o.game.run_until([&] { return o.Window() != 0; }, 3));
        o.Up(kKeySpace);
        o.Up(kKeyTab);
        o.game.run(2);
        // An unchanged list shows that confirm took precedence: the window opened and special
        // removed nothing.
        EXPECT_EQ(o.Bindings(1), down);
        EXPECT_EQ(o.Number(o.Window(), "ui_element_id"), o.Row("gamepad_down"));
    }
    ControlsPage again("", {{"controls.ini", saved}});
    again.OpenDirectly();
    EXPECT_EQ(again.Glyphs("gamepad_up").size(), 2u);
}

TEST(ControlsPage, TheRebindWindowOnAKeyboardRowBindsTheNextKeySavesAndReturnsToTheRow) {
    ControlsPage o;
    o.OpenByTabKeys();
    ASSERT_TRUE(o.Focus("keyboard_potion"));
    const std::string potion = o.Bindings(kPotion);
    o.Press(kKeySpace);
    ASSERT_TRUE(o.game.run_until([&] { return o.Window() != 0; }, 3));
    EXPECT_TRUE(o.Rebinding());
    EXPECT_FALSE(o.Active("keyboard_potion"));
    o.game.run(3);
    EXPECT_EQ(o.Bindings(kPotion), potion) << "the opening press is not taken";
    EXPECT_NE(o.Window(), 0);

    o.Down(kKeyK);
    ASSERT_TRUE(o.game.run_until([&] { return o.Bindings(kPotion) != potion; }, 3));
    // The new code goes to the end of the list, behind the mouse button and the pad codes, and the
    // file must then hold the same text.
    EXPECT_EQ(o.Bindings(kPotion), "1,32774,32773,32775,32776,75");
    EXPECT_EQ(o.IniBinding("potion"), "1,32774,32773,32775,32776,75");
    ASSERT_TRUE(o.game.run_until([&] { return o.Active("keyboard_potion"); }, 3));
    // Position and target are both compared, so a highlight box still travelling towards the row
    // would fail.
    const int row = o.Row("keyboard_potion"), box = o.Child(o.page, "highlight_box");
    for (const char* axis : {"x", "y"}) {
        EXPECT_EQ(o.Number(box, axis), o.Number(row, axis)) << axis;
        EXPECT_EQ(o.Number(box, (std::string("target_") + axis).c_str()), o.Number(row, axis)) << axis;
    }
    // Two glyphs out of six codes: mouse button 1 and K are shown on the keyboard row, the four
    // pad codes are not.
    EXPECT_EQ(o.Glyphs("keyboard_potion"), (std::vector<double>{72, 301}));
    o.Up(kKeyK);
    EXPECT_FALSE(o.Rebinding());
    o.game.run(1);
    EXPECT_EQ(o.Window(), 0);
}

TEST(ControlsPage, TheWindowTakesTheLowerOfTwoKeysAndEscapeWithAKeyBindsNothing) {
    ControlsPage o;
    o.OpenDirectly();
    struct Case {
        const char* name;
        std::vector<int> keys;
        const char* bindings;
    };
    // In the first case K goes down before J, yet 74 is bound because it is the lower code. The
    // second case continues from that result and expects the same text, so the order of the cases
    // matters.
    const Case cases[] = {
        {"two keys", {kKeyK, kKeyJ}, "87,38,32781,-32786,74"},
        {"Escape and a key", {kKeyL, kKeyEscape}, "87,38,32781,-32786,74"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        o.OpenWindow("keyboard_up");
        o.game.run(2);
        ASSERT_NE(o.Window(), 0);
        for (int key : c.keys) o.Down(key);
        ASSERT_TRUE(o.game.run_until([&] { return o.Window() == 0; }, 4));
        for (int key : c.keys) o.Up(key);
        EXPECT_EQ(o.Bindings(kUp), c.bindings);
        EXPECT_TRUE(o.Active("keyboard_up"));
        // -4 is GameMaker's noone: the page no longer remembers a row to go back to.
        EXPECT_EQ(o.game.var(o.page, "state_before_rebind").Number(), -4);
    }
    EXPECT_EQ(o.Str(o.root, "state"), "Screen_Options") << "Escape closed the window only";
}

// K bound to menu_confirm and still held does not confirm the row again in the next steps.
TEST(ControlsPage, AKeyJustBoundToConfirmConfirmsNothingInTheNextStep) {
    ControlsPage o;
    o.OpenDirectly();
    ASSERT_TRUE(o.Focus("keyboard_menu_confirm"));
    o.Press(kKeySpace);
    ASSERT_TRUE(o.game.run_until([&] { return o.Window() != 0; }, 3));
    o.game.run(1);
    o.Down(kKeyK);
    ASSERT_TRUE(o.game.run_until([&] { return o.Active("keyboard_menu_confirm"); }, 4));
    EXPECT_EQ(o.Bindings(kMenuConfirm), "32,13,32769,75");
    // K is held throughout, and it now belongs to menu_confirm, so a press counted twice would
    // open the window again here.
    for (int step = 0; step < 3; ++step) {
        o.game.run(1);
        EXPECT_FALSE(o.Rebinding()) << step;
        EXPECT_TRUE(o.Active("keyboard_menu_confirm")) << step;
    }
    o.Up(kKeyK);
    o.game.run(2);
    // Shows that K really confirms once it has been released, so the quiet steps above were not
    // caused by a binding that failed.
    o.Press(kKeyK);
    EXPECT_TRUE(o.game.run_until([&] { return o.Window() != 0; }, 3)) << "a fresh press of K confirms";
}

// Window pixels are GUI pixels: gamepad_down spans 134-499 x 107-126; the click lands on no row.
TEST(ControlsPage, InTheWindowTheMouseHoversNothingAndAButtonWinsOverAKey) {
    // The window is opened after frame 6, so the hover at frame 9 and the click with K at frame 14
    // both meet it open.
    ControlsPage o("frame 9 mouse 200 115\nframe 14 click 300 345\nframe 14 press K\n");
    o.OpenDirectly();
    o.OpenWindow("keyboard_up");
    o.game.run(6);  // to frame 12
    EXPECT_FALSE(o.Active("gamepad_down"));
    EXPECT_NE(o.Window(), 0);
    EXPECT_EQ(o.Number(o.Window(), "active"), 1);
    o.game.run(2);  // frame 14
    // Code 1, the left mouse button, is added and K's 75 is not, although both came in the same
    // frame.
    EXPECT_EQ(o.Bindings(kUp), "87,38,32781,-32786,1");
}

TEST(ControlsPage, AClickOnTheAddButtonOpensTheRowsWindowAndPadWindowsIgnoreClicks) {
    // The add button of gamepad_up stands at 469-482 x 89-102.
    ControlsPage o("frame 8 mouse 474 95\nframe 11 click 474 95\nframe 16 click 300 345\n");
    o.OpenDirectly();
    const int add = o.Child(o.Row("gamepad_up"), "Button_Add_Key");
    // The add button's images tell its state: 1 at rest and 2 under the mouse.
    EXPECT_EQ(o.Number(add, "image_index"), 1);
    o.game.run(4);  // to frame 10
    EXPECT_EQ(o.Number(add, "active"), 1);
    EXPECT_EQ(o.Number(add, "image_index"), 2);
    o.game.run(1);  // frame 11
    ASSERT_NE(o.Window(), 0);
    EXPECT_EQ(o.Number(o.Window(), "ui_element_id"), o.Row("gamepad_up"));
    const std::string up = o.Bindings(kUp);
    // Runs to frame 19, well past the scripted click at frame 16.
    o.game.run(8);
    EXPECT_NE(o.Window(), 0) << "a click is no pad input";
    EXPECT_EQ(o.Bindings(kUp), up);
    EXPECT_EQ(o.Number(add, "image_index"), 1);
}

TEST(ControlsPage, ConfirmingTheResetRowRestoresSavesAndRefreshesEveryRowAtOnce) {
    ControlsPage o;
    o.OpenDirectly();
    // The second argument picks the input type, 0 for pad and 1 for keyboard. Clearing both leaves
    // the two rows empty, so the glyphs checked later must come from the restore.
    o.game.call("scr_unbind", {Num(kUp), Num(0), Num(o.Row("gamepad_up"))});
    o.game.call("scr_unbind", {Num(kUp), Num(1), Num(o.Row("keyboard_up"))});
    ASSERT_TRUE(o.Glyphs("gamepad_up").empty());
    ASSERT_TRUE(o.Glyphs("keyboard_up").empty());
    // With the file gone, the binding read from it at the end can only have been written by the
    // restore.
    o.game.call("file_delete", {Text("controls.ini")});
    ASSERT_TRUE(o.Focus("reset_bindings"));
    o.Down(kKeySpace);
    ASSERT_TRUE(o.game.run_until([&] { return o.Bindings(kUp) == "87,38,32781,-32786"; }, 3));
    o.Up(kKeySpace);
    EXPECT_EQ(o.Glyphs("gamepad_up"), (std::vector<double>{587, 527}));
    EXPECT_EQ(o.Glyphs("keyboard_up"), (std::vector<double>{172, 542}));
    EXPECT_EQ(o.IniBinding("up"), "87,38,32781,-32786");
    EXPECT_EQ(o.Window(), 0);
}

// Two pads plugged in at frame 1. A virtual pad's right stick reads fully up until it is first
// moved, so both are centred.
const std::string kTwoPads =
    "frame 1 pad 0 attach xbox\nframe 1 pad 1 attach xbox\nframe 2 pad 0 axis righty 0\nframe 2 pad 1 axis righty 0\n";

// Pad input on a pad row's window, one run per case: the window opens after frame 6 and takes
// input from frame 8.
TEST(ControlsPage, PadWindowsBindButtonsBeforeSticksTheLowerSlotAndSticksPastHalf) {
    struct Case {
        const char* name;
        const char* row;
        int action;
        std::string pads;
        const char* bound;  // the code appended, or null for none
    };
    // Axis values run to about 32767, so 26214 is roughly 0.8 and binds, while 16384 is half and
    // does not. The sign picks the direction: leftx pushed to -26214 gives -32785. On the aim row
    // a whole stick has one code, 33000 for the left and 33001 for the right, and buttons are
    // ignored.
    const Case cases[] = {
        {"a button", "gamepad_potion", kPotion, "frame 9 pad 0 hold x 1\n", "32771"},
        {"a button before a stick", "gamepad_potion", kPotion, "frame 9 pad 0 hold y 1\nframe 9 pad 0 axis leftx 30000\n",
         "32772"},
        {"the lower slot", "gamepad_potion", kPotion, "frame 9 pad 1 hold a 1\nframe 9 pad 0 hold y 1\n", "32772"},
        {"B binds", "gamepad_potion", kPotion, "frame 9 pad 0 hold b 1\n", "32770"},
        {"a stick held from before", "gamepad_potion", kPotion, "frame 3 pad 0 axis leftx -26214\n", "-32785"},
        {"a stick at half", "gamepad_potion", kPotion, "frame 3 pad 0 axis leftx 16384\nframe 3 pad 1 axis righty -16384\n",
         nullptr},
        {"aim: buttons", "gamepad_aim", kAimStick, "frame 9 pad 0 hold a 1\nframe 9 pad 1 hold rightshoulder 1\n", nullptr},
        {"aim: the left stick", "gamepad_aim", kAimStick, "frame 9 pad 0 axis lefty 26214\n", "33000"},
        {"aim: the right stick", "gamepad_aim", kAimStick, "frame 9 pad 1 axis rightx -26214\n", "33001"},
        {"aim: both sticks", "gamepad_aim", kAimStick, "frame 9 pad 0 axis rightx 26214\nframe 9 pad 0 axis leftx 26214\n",
         "33000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsPage o(kTwoPads + c.pads);
        o.OpenDirectly();
        // The aim stick starts from nothing, so that the right stick's code is new.
        if (c.action == kAimStick) o.game.call("scr_clear_bindings_from_action", {Num(kAimStick), Num(0)});
        // Read after the aim list has been cleared, so that for the aim cases the expected text is
        // the new code alone, without a comma.
        const std::string before = o.Bindings(c.action);
        o.OpenWindow(c.row);
        // Covers frame 9, where most cases send their input, and leaves three more steps for the
        // window to close or, in the null cases, to stay open.
        o.game.run(6);  // to frame 12
        if (c.bound == nullptr) {
            EXPECT_EQ(o.Bindings(c.action), before);
            EXPECT_NE(o.Window(), 0);
            continue;
        }
        EXPECT_EQ(o.Bindings(c.action), before.empty() ? c.bound : before + "," + c.bound);
        EXPECT_EQ(o.Window(), 0);
        EXPECT_TRUE(o.Active(c.row));
    }
}

// Escape closes a pad row's window; the keyboard's tab keys reach neither the window nor the
// screen meanwhile.
TEST(ControlsPage, EscapeClosesAPadWindowAndTheScreenIgnoresItsKeysMeanwhile) {
    ControlsPage o(kTwoPads);
    o.OpenDirectly();
    const std::string potion = o.Bindings(kPotion);
    o.OpenWindow("gamepad_potion");
    o.game.run(2);
    // Q and E would change the tab if they got through to the screen, and K would be bound if a
    // pad row's window accepted keys.
    for (int key : {kKeyTabLeft, kKeyTabRight, kKeyK}) {
        o.Press(key);
        o.game.run(1);
    }
    EXPECT_EQ(o.Number(o.screen, "current_tab"), 3);
    ASSERT_NE(o.Window(), 0);
    o.Press(kKeyEscape);
    ASSERT_TRUE(o.game.run_until([&] { return o.Window() == 0; }, 3));
    // The extra steps give an Escape that leaked through to the options screen time to show up as
    // a changed menu state.
    o.game.run(3);
    EXPECT_EQ(o.Bindings(kPotion), potion);
    EXPECT_EQ(o.Str(o.root, "state"), "Screen_Options");
    EXPECT_TRUE(o.Active("gamepad_potion"));
}

TEST(ControlsPage, GoldenThePageAndTheOpenRebindWindow) {
    ControlsPage o;
    o.OpenByTabKeys();
    o.game.run(40);
    // The space press at the end of the first pass opens the window that the second pass captures,
    // so the order of the two names matters. The press after the second picture affects nothing
    // that is checked.
    for (const char* name : {"game_options_controls", "game_options_rebind_window"}) {
        const std::string file = std::string(name) + ".png";
        o.game.call("screen_save", {Text(file)});
        testimage::Image image;
        ASSERT_TRUE(testimage::ReadPng(o.game.saveArea() + file, &image));
        EXPECT_TRUE(testimage::MatchesGolden(image, name));
        o.Press(kKeySpace);
        o.game.run(3);
    }
}

}  // namespace
