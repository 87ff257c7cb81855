// Alt+Enter on the game window, as the window system hands over a quick press: every key of it
// queued before the frame reads the queue, Alt already up by then. The game's data turns the toggle
// on, so the pair switches fullscreen both ways, and its Enter never reaches the game as a confirm.
#include "support/GameHarness.h"

#include "input/InputState.h"
#include "platform/window/GameWindowNative.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

constexpr int kVkEnter = 13, kVkAlt = 18;

// A key as the window system reports it, with the modifiers held at its moment.
void PushKey(SDL_Scancode scancode, bool down, Uint16 modifiers) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.windowID = SDL_GetWindowID(platform::GameWindow_Native());
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

TEST(AltEnterTest, TogglesFullscreenBothWaysAndTheEnterNeverReachesTheGame) {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    game.run(2);
    ASSERT_EQ(game.call("window_get_fullscreen").Number(), 0);
    for (const double fullscreen : {1, 0}) {
        PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
        PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
        PushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
        PushKey(SDL_SCANCODE_LALT, false, KMOD_NONE);
        // The keys are read at the end of the first frame and reach the game in the second.
        game.run(2);
        EXPECT_EQ(game.call("window_get_fullscreen").Number(), fullscreen);
        EXPECT_EQ(game.call("keyboard_check_pressed", {harness::Value::Of(kVkAlt)}).Number(), 1);
        EXPECT_EQ(game.call("keyboard_check_pressed", {harness::Value::Of(kVkEnter)}).Number(), 0);
        EXPECT_EQ(game.call("keyboard_check_released", {harness::Value::Of(kVkEnter)}).Number(), 0);
        EXPECT_NE(IO_State.keyboard.lastChar, kVkEnter) << "nor is it typed";
    }
}

}  // namespace
