// The game's own pointer and the mouse lock, as the game manager keeps them each step, and the
// gamepad notice, on the real game data. The offscreen window never gets the focus by itself: the
// tests hand it the window messages that a focused window would get.
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include "core/frame/Window.h"
#include "core/variables/RunnerGlobals.h"
#include "platform/window/WindowMessages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using harness::Value;
using platform::WindowMessage;

constexpr int kStudioLogoRoom = 190, kMainMenuRoom = 2, kLevelRoom = 18;
constexpr int kNotice = 611, kOpeningWipe = 261;  // obj_play_with_gamepad, the circle wipe
constexpr int kPointer = 277, kNoSprite = -4, kUntouched = 123;
constexpr int kKeyW = 'W';  // up

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// A window of the drawing size, so that frames keep the goldens' 640 x 360.
const char* const kWindowed = "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n";

void SetGlobal(harness::GameHarness& game, const char* name, double value) {
    game.call("variable_global_set", {Text(name), Num(value)});
}
bool Global(harness::GameHarness& game, const char* name) { return game.global(name).Number() != 0; }

::testing::AssertionResult Capture(harness::GameHarness& game, const char* golden) {
    const std::string name = std::string(golden) + ".png";
    game.call("screen_save", {Text(name)});
    testimage::Image image;
    if (!testimage::ReadPng(game.saveArea() + name, &image)) return ::testing::AssertionFailure() << "no " << name;
    return testimage::MatchesGolden(image, golden);
}

TEST(PointerTest, TheRulesShowThePointerInMenusAndForKeyboardAndMouseWithSmartControlsOff) {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    const struct {
        bool shown;
        bool menu;
        bool smart;
        double type;
        bool after;
    } kRules[] = {
        {true, false, true, 1, false},  {true, false, true, 0, false},   {true, false, false, 0, false},
        {true, false, false, 1, true},  {true, false, false, 2, true},   {true, true, true, 0, true},
        {true, true, false, 1, true},   {false, true, true, 0, true},    {false, true, false, 2, true},
        {false, false, false, 1, true}, {false, false, false, 0, false}, {false, false, false, 2, false},
        {false, false, true, 1, false}, {false, false, true, 0, false},
    };
    for (const auto& rule : kRules) {
        SetGlobal(game, "enable_cursor", rule.shown);
        SetGlobal(game, "menu_active", rule.menu);
        SetGlobal(game, "smart_controls", rule.smart);
        SetGlobal(game, "controller_type", rule.type);
        g_GameState.cursorSprite = kUntouched;
        game.call("scr_handle_cursor_sprite");
        const std::string what = std::string(rule.shown ? "shown" : "hidden") + (rule.menu ? ", menu" : "") +
                                 (rule.smart ? ", smart" : "") + ", type " + std::to_string(int(rule.type));
        EXPECT_EQ(Global(game, "enable_cursor"), rule.after) << what;
        const int sprite = rule.after == rule.shown ? kUntouched : rule.after ? kPointer : kNoSprite;
        EXPECT_EQ(g_GameState.cursorSprite, sprite) << what << ": written only on a change";
    }
}

// From start-up: the first step outside room 0 hides the pointer, the main menu shows it, drawn
// at the mouse over the menu.
TEST(PointerTest, TheManagerHidesThePointerAfterRoomZeroAndShowsItInTheMainMenu) {
    harness::GameHarness game{harness::Options(GAME_DATA, "frame 1 mouse 300 200\n", {{"settings.ini", kWindowed}})};
    ASSERT_TRUE(game.boot());
    EXPECT_EQ(g_GameState.cursorSprite, -1) << "the runner's own start";
    game.run(1);
    ASSERT_EQ(game.room(), kStudioLogoRoom);
    EXPECT_EQ(g_GameState.cursorSprite, -1) << "room 0 keeps no pointer";
    game.run(1);
    EXPECT_EQ(g_GameState.cursorSprite, kNoSprite);
    EXPECT_FALSE(Global(game, "enable_cursor"));

    game.goto_room(kMainMenuRoom);
    ASSERT_TRUE(game.run_until([&] { return Global(game, "menu_active"); }, 10));
    game.run(1);
    EXPECT_EQ(g_GameState.cursorSprite, kPointer);
    game.call("instance_destroy", {Num(kOpeningWipe)});
    game.run(30);
    EXPECT_EQ(g_GameState.cursorSprite, kPointer) << "it stays while the menu is open";
    EXPECT_TRUE(Capture(game, "game_main_menu_pointer"));
}

// Smart controls off, in a level: the pad in use hides the pointer, a key shows it, a pad button
// hides it again.
TEST(PointerTest, WithSmartControlsOffTheDeviceInUseShowsOrHidesThePointer) {
    harness::GameHarness game{harness::Options(GAME_DATA,
                                               "frame 1 pad 0 attach xbox\nframe 2 pad 0 hold a 1\nframe 12 pad 0 hold a 2\n",
                                               {{"settings.ini", "[gameplay]\r\nsmart_controls=\"0\"\r\n"}})};
    ASSERT_TRUE(game.boot());
    game.goto_room(kLevelRoom);
    game.run(5);
    ASSERT_EQ(game.room(), kLevelRoom);
    ASSERT_FALSE(Global(game, "smart_controls"));
    ASSERT_FALSE(Global(game, "menu_active"));
    EXPECT_EQ(g_GameState.cursorSprite, kNoSprite);

    Window_Procedure(WindowMessage::KeyDown, kKeyW, 0);
    game.run(1);
    EXPECT_EQ(game.global("controller_type").Number(), 1);
    EXPECT_EQ(g_GameState.cursorSprite, kPointer);
    Window_Procedure(WindowMessage::KeyUp, kKeyW, 0);
    game.run(1);
    EXPECT_EQ(g_GameState.cursorSprite, kPointer) << "the controller stays until another is used";

    game.run(5);
    EXPECT_EQ(game.global("controller_type").Number(), 0);
    EXPECT_EQ(g_GameState.cursorSprite, kNoSprite);
}

class MouseLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.boot());
        const char* id = SDL_GetHint("RUNNER_WINDOW_ID");
        ASSERT_NE(id, nullptr);
        window_ = SDL_GetWindowFromID(Uint32(std::strtoul(id, nullptr, 10)));
        ASSERT_NE(window_, nullptr);
    }
    void Focus(bool focused) { Window_Procedure(focused ? WindowMessage::SetFocus : WindowMessage::KillFocus, 0, 0); }
    // Whether the mouse is held to the window's whole client area as it is now.
    ::testing::AssertionResult LockedToClientArea() {
        const SDL_Rect* rect = SDL_GetWindowMouseRect(window_);
        if (rect == nullptr) return ::testing::AssertionFailure() << "the mouse is free";
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        if (rect->x != 0 || rect->y != 0 || rect->w != width || rect->h != height) {
            return ::testing::AssertionFailure() << "held to " << rect->x << "," << rect->y << " " << rect->w << "x"
                                                 << rect->h << " in a window of " << width << "x" << height;
        }
        return ::testing::AssertionSuccess();
    }
    bool Free() { return SDL_GetWindowMouseRect(window_) == nullptr; }

    harness::GameHarness game_{harness::Options(GAME_DATA, {}, {{"settings.ini", "[video]\r\ndisplay_mode=\"2\"\r\n"}})};
    SDL_Window* window_ = nullptr;
};

TEST_F(MouseLockTest, TheBorderlessWindowHoldsTheMouseWhileFocusedAndFollowsItsSize) {
    ASSERT_TRUE(Global(game_, "mouse_lock"));
    game_.run(2);
    EXPECT_TRUE(Free()) << "not focused";
    Focus(true);
    game_.run(1);
    EXPECT_TRUE(LockedToClientArea());

    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    game_.call("window_set_size", {Num(width / 2), Num(height / 2)});
    game_.run(2);
    int newWidth = 0, newHeight = 0;
    SDL_GetWindowSize(window_, &newWidth, &newHeight);
    EXPECT_EQ(newWidth, width / 2);
    EXPECT_TRUE(LockedToClientArea()) << "the new size";

    Focus(false);
    game_.run(1);
    EXPECT_TRUE(Free()) << "the focus went";
    Focus(true);
    game_.run(1);
    EXPECT_TRUE(LockedToClientArea()) << "the focus came back";

    game_.call("scr_change_setting", {Num(0), Num(1)});
    EXPECT_FALSE(Global(game_, "mouse_lock"));
    game_.run(1);
    EXPECT_TRUE(Free()) << "windowed";
}

// The notice in the main menu's room, its prompt naming the confirm key while the keyboard is used.
// Placed on the room's front layer "GUI", it draws over the title screen, whose menu root stands on
// "Main" behind it.
TEST(PlayWithGamepadTest, TheNoticeDrawsItsTwoLinesOverTheTitleScreen) {
    harness::GameHarness game{harness::Options(GAME_DATA, {}, {{"settings.ini", kWindowed}})};
    ASSERT_TRUE(game.boot());
    game.goto_room(kMainMenuRoom);
    game.run(2);
    ASSERT_EQ(game.room(), kMainMenuRoom);
    game.call("instance_destroy", {Num(kOpeningWipe)});
    const int notice = int(game.call("instance_create_layer", {Num(0), Num(0), Text("GUI"), Num(kNotice)}).Number());
    const int root = game.instances("obj_menu_mainmenu").at(0);
    EXPECT_LT(game.var(notice, "depth").Number(), game.var(root, "depth").Number()) << "drawn after the title screen";
    SetGlobal(game, "controller_type", 1);
    ASSERT_EQ(game.call("scr_get_action_to_string", {Num(9), Num(0)}).Text(), "Space");
    // The notice draws in the font and colour that are current: the menu's small font in white here,
    // as drawing state lasts from one game started in this process to the next.
    game.call("draw_set_font", {game.call("scr_get_font", {Num(3)})});
    game.call("draw_set_colour", {Num(0xffffff)});
    game.run(1);
    EXPECT_TRUE(Capture(game, "game_play_with_gamepad"));
}

}  // namespace
