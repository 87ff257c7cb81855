// Editing the actions' bindings, and the names and glyph sprites that the prompts and key-mapping
// rows show for them, on the real game data. A row's refresh is heard through a User Event 8 that
// the test lends the gamepad notice's object, whose instances then stand in for rows.
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include "game/LentHandler.h"
#include "runtime/instances/Instance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

// Action indices.
constexpr int kUp = 0, kAimStick = 4, kPotion = 5, kMenuBack = 8, kConfirm = 9, kMenuUp = 10, kTabLeft = 14;
constexpr int kRowObject = 611;  // obj_play_with_gamepad
constexpr int kMainMenuRoom = 2;
// key_to_image answers with the first for a code that has no picture under the given controller
// type, and with the second for code -1 on the keyboard.
constexpr int kFallbackGlyph = 275, kNoSprite = -4;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// Lends the row object a User Event 8 that writes down which instance heard it.
class RowRefreshes {
public:
    // Run is a plain function with no object of its own, so it finds the list through this static
    // pointer. Only one RowRefreshes may exist at a time: a second would take the pointer over,
    // and its destructor would leave null behind for the first.
    RowRefreshes() { current_ = this; }
    ~RowRefreshes() { current_ = nullptr; }
    RowRefreshes(const RowRefreshes&) = delete;
    RowRefreshes& operator=(const RowRefreshes&) = delete;

    // Hands over the ids heard since the last call and empties the list, so each check sees only
    // the refreshes of the step before it.
    std::vector<int> Take() { return std::exchange(heard_, {}); }

private:
    static void Run(TVObjectBase* self, TVObjectBase*) { current_->heard_.push_back(static_cast<CInstance*>(self)->id); }

    static inline RowRefreshes* current_ = nullptr;
    // 18 is User Event 8 because GameMaker numbers the user events from 10 within the "other"
    // events.
    LentHandler handler_{kRowObject, EVENT_OTHER, 18, &Run};
    std::vector<int> heard_;
};

// GoogleTest builds a new fixture for each test, so every test of this class edits the bindings of
// a game booted for it alone.
class BindingsAndGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = std::make_unique<harness::GameHarness>(harness::Options(GAME_DATA));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // game that did not boot.
        ASSERT_TRUE(game_->boot());
    }

    Value Call(const char* script, std::initializer_list<Value> args = {}) { return game_->call(script, args); }
    // Builds the list inside the game with its own array functions. array_push grows the array
    // that the Value refers to, so the one handle returned holds every code pushed.
    Value Codes(std::initializer_list<double> codes) {
        const Value array = Call("array_create", {Num(0)});
        for (const double code : codes) Call("array_push", {array, Num(code)});
        return array;
    }
    // An action's entry in the global "actions" holds the bindings in use at position 3; position
    // 1 holds its defaults.
    Value Live(int action) {
        return Call("array_get", {Call("array_get", {game_->global("actions"), Num(action)}), Num(3)});
    }
    // The game's own text for the array lets one comparison cover codes, count and order. An empty
    // list reads "[  ]", with two spaces.
    std::string Bindings(int action) { return Call("string", {Live(action)}).Text(); }
    void SetControllerType(double type) { Call("variable_global_set", {Text("controller_type"), Num(type)}); }
    std::string ControlsFile() {
        std::ifstream file(game_->saveArea() + "controls.ini");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Goes through the game's ini functions, so it sees what the game would load. A missing key
    // reads "(none)" and can't pass for an empty binding list. GameMaker has one ini file open at
    // a time, so this one is closed again before a script needs to save.
    std::string Saved(const char* action) {
        Call("ini_open", {Text("controls.ini")});
        const std::string text = Call("ini_read_string", {Text("controls"), Text(action), Text("(none)")}).Text();
        Call("ini_close");
        return text;
    }
    // The script answers with a ds_list, which GameMaker does not free by itself, so the sprites
    // are copied out in order and the list is destroyed here.
    std::vector<double> Glyphs(int action, double type) {
        const Value list = Call("scr_get_action_to_images", {Num(action), Num(type)});
        std::vector<double> sprites;
        for (int i = 0; i < int(Call("ds_list_size", {list}).Number()); ++i) {
            sprites.push_back(Call("ds_list_find_value", {list, Num(i)}).Number());
        }
        Call("ds_list_destroy", {list});
        return sprites;
    }

    std::unique_ptr<harness::GameHarness> game_;
};

TEST_F(BindingsAndGlyphsTest, ClearingByControllerTypeKeepsTheMenuBindingsAndTheOrder) {
    // Type 1 stands for keyboard and mouse, type 0 for the gamepad. menu_confirm starts as [
    // 32,13,32769 ]: clearing type 1 drops 13 but keeps 32, which is bound to the menu for good,
    // and clearing type 0 changes nothing because 32769 is kept as well. In "up", 87 and 38 are
    // neighbours, so a removal that skipped the element after a deleted one would leave 38 behind.
    const struct {
        const char* what;
        int action;
        std::vector<double> types;  // cleared one after the other
        const char* left;
    } kCases[] = {
        {"keyboard from menu_confirm", kConfirm, {1}, "[ 32,32769 ]"},
        {"gamepad from menu_confirm", kConfirm, {0}, "[ 32,13,32769 ]"},
        {"gamepad from up", kUp, {0}, "[ 87,38 ]"},
        {"gamepad from menu_up", kMenuUp, {0}, "[ 87,38,32781 ]"},
        {"keyboard from potion: the mouse button goes", kPotion, {1}, "[ 32774,32773,32775,32776 ]"},
        {"both from potion", kPotion, {1, 0}, "[  ]"},
        {"keyboard from menu_tab_left", kTabLeft, {1}, "[ 32773 ]"},
        {"both from menu_tab_left", kTabLeft, {1, 0}, "[ 32773 ]"},
        {"two adjacent keys from up", kUp, {1}, "[ 32781,-32786 ]"},
        {"keyboard from menu_back", kMenuBack, {1}, "[ 27,32770,32778 ]"},
        {"gamepad from menu_back: Start goes, B stays", kMenuBack, {0}, "[ 27,32770 ]"},
        {"no such controller type", kConfirm, {2}, "[ 32,13,32769 ]"},
    };
    for (const auto& c : kCases) {
        // Puts the default bindings back, so a case does not depend on what the one before it
        // cleared.
        Call("scr_init_controls");
        for (const double type : c.types) Call("scr_clear_bindings_from_action", {Num(c.action), Num(type)});
        EXPECT_EQ(Bindings(c.action), c.left) << c.what;
    }
    // The file must read the same after the two calls that follow, which shows that the cleared
    // potion list exists in memory only.
    const std::string saved = ControlsFile();
    Call("scr_init_controls");
    Call("scr_clear_bindings_from_action", {Num(kPotion), Num(1)});
    EXPECT_EQ(ControlsFile(), saved) << "clearing does not save";

    Call("scr_assign_action", {Num(kConfirm), Num(1)});
    EXPECT_EQ(Bindings(kConfirm), "[ 1 ]") << "one code becomes a list of one";
    Call("scr_assign_action", {Num(kConfirm), Codes({65, 32769})});
    EXPECT_EQ(Bindings(kConfirm), "[ 65,32769 ]");
    // Position 1 is the default list. The two assignments above replaced only the list in use at
    // position 3.
    const Value defaults = Call("array_get", {Call("array_get", {game_->global("actions"), Num(kConfirm)}), Num(1)});
    EXPECT_EQ(Call("string", {defaults}).Text(), "[ 32,13,32769 ]") << "the defaults stay";
}

// The game manager polls the actions each frame; the left button goes down on frame 4.
TEST(BindingsHeldTest, AnActionClearedOfBothTypesIsNeverHeld) {
    harness::GameHarness game{harness::Options(GAME_DATA, "frame 4 click 100 100\n")};
    ASSERT_TRUE(game.boot());
    // Three frames pass first, so that the bindings are cleared before the fourth frame brings the
    // click.
    game.run(3);
    for (const double type : {1, 0}) game.call("scr_clear_bindings_from_action", {Num(kPotion), Num(type)});
    game.run(1);
    // Code 1, the left mouse button, is among the potion's default bindings. The button has to be
    // really down here, or the two zeros below would prove nothing about the clearing.
    ASSERT_EQ(game.call("mouse_check_button", {Num(1)}).Number(), 1);
    EXPECT_EQ(game.call("scr_action_check", {Num(kPotion)}).Number(), 0);
    EXPECT_EQ(game.call("scr_action_check_pressed", {Num(kPotion)}).Number(), 0);
}

TEST_F(BindingsAndGlyphsTest, NonRemovableBindingsAreExactlyTheSixteenMenuPairs) {
    // Each pair is an action and a code. The same code can be fixed in one action and free in
    // another, so neither half is enough alone.
    const std::set<std::pair<int, int>> kept = {{9, 32},  {9, 32769},  {8, 27},  {8, 32770},  {10, 38},   {10, 32781},
                                                {12, 40}, {12, 32782}, {11, 37}, {11, 32783}, {13, 39},   {13, 32784},
                                                {18, 9},  {18, 32777}, {14, 32773}, {15, 32774}};
    // Every default binding of every action, and the kept codes in other actions.
    for (int action = 0; action < 19; ++action) {
        // These sixteen codes are tried with every action, next to the action's own. 32 is kept
        // for action 9, for example, but must be removable from action 14, whose only kept code is
        // 32773.
        std::set<int> codes{32, 32769, 27, 32770, 38, 32781, 40, 32782, 37, 32783, 39, 32784, 9, 32777, 32773, 32774};
        const Value live = Live(action);
        for (int i = 0; i < int(Call("array_length", {live}).Number()); ++i) {
            codes.insert(int(Call("array_get", {live, Num(i)}).Number()));
        }
        for (const int code : codes) {
            const bool removable = Call("scr_check_if_removable_keys", {Num(action), Num(code)}).Number() != 0;
            EXPECT_EQ(removable, !kept.count({action, code})) << action << " " << code;
        }
    }
}

// A rebind runs as the rebind window, which the options screen of the main menu holds; the row it
// refreshes is a stand-in under the name of a row of the controls page, which the window returns to.
TEST_F(BindingsAndGlyphsTest, RebindAddsOnceSavesAndRefreshesTheRowAndResetRestoresTheDefaults) {
    // Made after SetUp has booted the game and gone again before the fixture lets go of it.
    RowRefreshes refreshes;
    game_->goto_room(kMainMenuRoom);
    game_->run(2);
    Call("scr_create_options_screen");
    // The options screen has to exist by now: the script runs as one of its instances, and at(0)
    // throws if there is none.
    game_->call_as(game_->instances("obj_optionmenu_choose_keymapping").at(0), "scr_create_rebind_window");
    const int window = game_->instances("obj_optionmenu_rebind_window").at(0);
    const auto rebind = [&](std::initializer_list<Value> args) { game_->call_as(window, "scr_rebind", args); };
    const int row = int(Call("instance_create_depth", {Num(0), Num(0), Num(0), Num(kRowObject)}).Number());
    Call("variable_instance_set", {Num(row), Text("_name"), Text("gamepad_up")});

    // A removal is not saved by itself; a rebind with a code the action holds still saves it.
    Call("scr_unbind", {Num(kConfirm), Num(1), Num(row)});
    EXPECT_EQ(refreshes.Take(), std::vector<int>{row});
    // The second argument of scr_unbind is a position, not a code: 1 took 13 out of [ 32,13,32769
    // ]. The file still lists it until the next save.
    EXPECT_EQ(Saved("menu_confirm"), "32,13,32769");
    rebind({Num(kConfirm), Num(32769), Num(row)});
    // 32769 was already bound, so the list keeps a single copy of it.
    EXPECT_EQ(Bindings(kConfirm), "[ 32,32769 ]");
    EXPECT_EQ(Saved("menu_confirm"), "32,32769");
    EXPECT_EQ(refreshes.Take(), std::vector<int>{row});

    // W added to the potion stays bound to the moves up too.
    rebind({Num(kPotion), Num(87), Num(row)});
    // The new code goes to the end, so the first binding, the one a prompt names, stays as it was.
    EXPECT_EQ(Bindings(kPotion), "[ 1,32774,32773,32775,32776,87 ]");
    EXPECT_EQ(Bindings(kUp), "[ 87,38,32781,-32786 ]");
    EXPECT_EQ(Bindings(kMenuUp), "[ 87,38,32781,-32786 ]");
    EXPECT_EQ(Saved("potion"), "1,32774,32773,32775,32776,87");
    EXPECT_EQ(refreshes.Take(), std::vector<int>{row});

    // Set to the gamepad first, so that the 1 expected below is the reset's doing and not a value
    // left from before.
    SetControllerType(0);
    Call("scr_reset_bindings");
    EXPECT_EQ(game_->global("controller_type").Number(), 1) << "with no pad connected, the keyboard and mouse";
    EXPECT_EQ(Bindings(kPotion), "[ 1,32774,32773,32775,32776 ]");
    // The reset also writes the file: 87 is gone from the potion's line, and 13 is back in
    // menu_confirm's.
    EXPECT_EQ(Saved("potion"), "1,32774,32773,32775,32776");
    EXPECT_EQ(Saved("menu_confirm"), "32,13,32769");
    EXPECT_TRUE(refreshes.Take().empty()) << "only the key-mapping rows are refreshed";
}

TEST_F(BindingsAndGlyphsTest, NamesFollowTheEditsAndTheControllerType) {
    // A code has a name only under its own controller type: 65 is "A" for type 1 and empty for
    // type 0, and 32769 is the other way round. 13.000001 still reads "Enter", so codes are
    // matched with a tolerance. Code -1 has a text on the keyboard only.
    const struct {
        double code;
        double type;
        const char* name;
    } kNames[] = {
        {65, 1, "A"},          {32769, 0, "A"},        {65, 0, ""},       {32769, 1, ""},
        {58, 1, ":"},          {64, 1, "@"},           {91, 1, ""},       {-1, 1, "No Key"},
        {-1, 0, ""},           {13, 2, "unknown controller"},             {13.000001, 1, "Enter"},
        {108, 1, ""},          {112, 1, "F1"},         {123, 1, "F12"},   {220, 1, "\\"},
        {-32786, 0, "Left Stick: Up"}, {-32785, 0, "Left Stick: Left"},   {32788, 0, "Right Stick: Down"},
        {33001, 0, "Right Stick"},     {20, 1, "CAPS"},                   {165, 1, "Alt Gr"},
    };
    for (const auto& c : kNames) {
        EXPECT_EQ(Call("key_to_string", {Num(c.code), Num(c.type)}).Text(), c.name) << c.code << " type " << c.type;
    }

    // The prompts' form: the first binding of the controller in use, upper-cased; the aim stick has
    // no keyboard binding and reads "error".
    const struct {
        double type;
        int action;
        const char* name;
    } kPrompts[] = {{1, kConfirm, "SPACE"}, {0, kConfirm, "A"}, {1, kAimStick, "error"}};
    for (const auto& p : kPrompts) {
        SetControllerType(p.type);
        EXPECT_EQ(Call("scr_get_action_to_string", {Num(p.action), Num(1)}).Text(), p.name) << p.action << " type " << p.type;
    }

    SetControllerType(1);
    // Without the second argument the name keeps its own case, as "Up Arrow" shows below.
    EXPECT_EQ(Call("scr_get_action_to_string", {Num(kMenuUp)}).Text(), "W");
    Call("scr_clear_bindings_from_action", {Num(kMenuUp), Num(1)});
    EXPECT_EQ(Call("scr_get_action_to_string", {Num(kMenuUp)}).Text(), "Up Arrow") << "87 is gone, 38 is kept";
    // The gamepad code comes first but is passed over while the keyboard is in use, so 16 gives
    // the name.
    Call("scr_assign_action", {Num(kUp), Codes({32781, 16})});
    EXPECT_EQ(Call("scr_get_action_to_string", {Num(kUp), Num(1)}).Text(), "LEFT SHIFT");
    // Now only a gamepad input is left, so the keyboard prompt finds nothing, while the same
    // binding is named once the type changes to 0.
    Call("scr_assign_action", {Num(kUp), Codes({-32786})});
    EXPECT_EQ(Call("scr_get_action_to_string", {Num(kUp), Num(1)}).Text(), "error");
    SetControllerType(0);
    EXPECT_EQ(Call("scr_get_action_to_string", {Num(kUp), Num(1)}).Text(), "LEFT STICK: UP");
}

TEST_F(BindingsAndGlyphsTest, GlyphsOfCodesAndActions) {
    // Having a name does not mean having a picture: 112 reads "F1" in key_to_string but gets the
    // fallback here.
    const struct {
        double code;
        double type;
        double sprite;
    } kGlyphs[] = {
        {65, 1, 14},   {32769, 0, 30},   {65, 0, kFallbackGlyph}, {32769, 1, kFallbackGlyph}, {-1, 1, kNoSprite},
        {-1, 0, kFallbackGlyph},         {112, 1, kFallbackGlyph}, {101, 1, 682},  {222, 1, 383},
        {-32785, 0, 33},                 {33001, 0, 206},          {13.000001, 1, 203},
    };
    for (const auto& c : kGlyphs) {
        EXPECT_EQ(Call("key_to_image", {Num(c.code), Num(c.type)}).Number(), c.sprite) << c.code << " type " << c.type;
    }
    // For an unknown type the answer is a text and not a sprite index, so a caller can't draw it.
    EXPECT_EQ(Call("key_to_image", {Num(65), Num(2)}).Text(), "unknown controller");

    Call("scr_assign_action", {Num(kUp), Codes({65, 66, 67, 68, 69, 70})});
    EXPECT_EQ(Glyphs(kUp, 1), (std::vector<double>{14, 198, 12, 137})) << "the first four of six";
    // The gamepad code sits between two keys to show that each type picks out its own codes and
    // keeps their order: 87 and 38 give 172 and 542, and 32781 alone gives 587.
    Call("scr_assign_action", {Num(kUp), Codes({87, 32781, 38})});
    EXPECT_EQ(Glyphs(kUp, 1), (std::vector<double>{172, 542}));
    EXPECT_EQ(Call("scr_get_action_to_firstimage", {Num(kUp), Num(1)}).Number(), 172);
    EXPECT_EQ(Glyphs(kUp, 0), (std::vector<double>{587}));
    EXPECT_EQ(Call("scr_get_action_to_firstimage", {Num(kUp), Num(0)}).Number(), 587);
    Call("scr_assign_action", {Num(kUp), Codes({32769})});
    EXPECT_TRUE(Glyphs(kUp, 1).empty());
    // With no binding of that type the list is empty, but the first image is still a sprite that
    // can be drawn.
    EXPECT_EQ(Call("scr_get_action_to_firstimage", {Num(kUp), Num(1)}).Number(), kFallbackGlyph);
    EXPECT_TRUE(Glyphs(kUp, 2).empty());
    EXPECT_EQ(Call("scr_get_action_to_firstimage", {Num(kUp), Num(2)}).Number(), kFallbackGlyph);
}

// Every code with a glyph of its own has a sprite no other code shares, a real image 16 pixels high;
// all of them and the fallback drawn in rows, checked by eye once.
TEST_F(BindingsAndGlyphsTest, EveryGlyphIsASpriteOfItsOwnAndTheyDrawAsKeysAndButtons) {
    std::vector<double> sprites;
    // Codes answered with the fallback or with no sprite are left out, so the count below covers
    // only glyphs that belong to a code.
    const auto collect = [&](double code, double type) {
        const double sprite = Call("key_to_image", {Num(code), Num(type)}).Number();
        if (sprite != kFallbackGlyph && sprite != kNoSprite) sprites.push_back(sprite);
    };
    for (int code = 0; code <= 255; ++code) collect(code, 1);
    // The 20 codes here, the 4 negative left-stick directions and the 2 codes from 33000 make the
    // 26 gamepad inputs, so each of them must have a glyph. Of the 256 keyboard and mouse codes,
    // 82 do.
    for (int code = 32769; code <= 32788; ++code) collect(code, 0);
    for (int code = -32788; code <= -32785; ++code) collect(code, 0);
    for (int code = 33000; code <= 33001; ++code) collect(code, 0);
    ASSERT_EQ(sprites.size(), 108u) << "82 keys and mouse buttons, 26 pad inputs";
    EXPECT_EQ(std::set<double>(sprites.begin(), sprites.end()).size(), sprites.size());
    // Added only after the count and the uniqueness check, which it would upset. From here on it
    // is measured and drawn like the others.
    sprites.push_back(kFallbackGlyph);
    for (const double sprite : sprites) {
        EXPECT_EQ(Call("sprite_exists", {Num(sprite)}).Number(), 1) << sprite;
        EXPECT_GE(Call("sprite_get_width", {Num(sprite)}).Number(), 16) << sprite;
        EXPECT_EQ(Call("sprite_get_height", {Num(sprite)}).Number(), 16) << sprite;
    }

    // Widths follow the labels: a letter's cap is square, the space bar's is wide.
    EXPECT_EQ(Call("sprite_get_width", {Num(14)}).Number(), 16);
    EXPECT_GT(Call("sprite_get_width", {Num(473)}).Number(), 16);

    constexpr int kWidth = 640, kLine = 20;
    const Value surface = Call("surface_create", {Num(kWidth), Num(4 * kLine)});
    Call("surface_set_target", {surface});
    // GameMaker does not define what a new surface contains, so it is filled with an opaque colour
    // to make the saved picture repeatable.
    Call("draw_clear_alpha", {Num(0x302828), Num(1)});
    double x = 4, y = 2;
    for (const double sprite : sprites) {
        const double width = Call("sprite_get_width", {Num(sprite)}).Number();
        // Both assignments belong to the if, joined by a comma. A 16-pixel glyph at x 620 still
        // fits, as it ends at 636; at 621 it would start the next line at 4 instead.
        if (x + width > kWidth - 4) x = 4, y += kLine;
        Call("draw_sprite", {Num(sprite), Num(0), Num(x), Num(y)});
        x += width + 3;
    }
    // Drawing goes back to its former target before the surface is written to a file.
    Call("surface_reset_target");
    Call("surface_save", {surface, Text("glyphs.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(game_->saveArea() + "glyphs.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_key_glyphs"));
}

}  // namespace
