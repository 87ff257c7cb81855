// The window and display builtins on a real X display: a virtual one of 1280 x 720 without a
// window manager, as `xvfb-run -a -s '-screen 0 1280x720x24'` starts it. There the window has
// the focus and warps move the pointer. Without an X display every test is skipped.
#include "support/RunnerProcess.h"
#include "xvfb/XvfbGameTest.h"

#include "core/frame/Window.h"
#include "graphics/device/Display.h"
#include "input/InputState.h"
#include "platform/window/GameWindowNative.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using harness::Value;

constexpr int kScreenWidth = 1280, kScreenHeight = 720;
constexpr int kVkEnter = 13, kVkAlt = 18;

class WindowXvfbTest : public XvfbGameTest {
protected:
    void SetUp() override {
        // The game lets Alt+Enter toggle fullscreen.
        probe::FixtureChanges changes;
        changes.optionBits |= datafile::OPTION_ALT_ENTER_FULLSCREEN;
        BootOnX11(changes);
        if (!game_) return;
        ASSERT_EQ(Call("display_get_width"), kScreenWidth) << "the screen xvfb-run is to be given";
    }

    double Call(const char* name, std::initializer_list<Value> args = {}) { return game_->call(name, args).Number(); }
    // A call as a frame's script makes it: the loop drains the window's messages after that frame,
    // and the next frame's input sees what they told.
    void CallInFrame(const char* name, std::initializer_list<Value> args) {
        Call(name, args);
        Run_PumpMessages();
    }

    // A key as the window system reports it, with the modifiers held at its moment.
    static void PushKey(SDL_Scancode scancode, bool down, Uint16 modifiers) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.windowID = SDL_GetWindowID(platform::GameWindow_Native());
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        event.key.keysym.mod = modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
};

// A quick Alt+Enter as the window system hands it over: all its keys queued before the frame reads
// the queue, Alt up again by then. The toggle switches fullscreen both ways, and its Enter never
// reaches the game as a confirm.
TEST_F(WindowXvfbTest, AltEnterTogglesFullscreenBothWaysAndItsEnterNeverReachesTheGame) {
    game_->run(2);
    const double windowedWidth = Call("window_get_width");
    for (const bool fullscreen : {true, false}) {
        PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
        PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
        PushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
        PushKey(SDL_SCANCODE_LALT, false, KMOD_NONE);
        // The keys are read at the end of the first frame and reach the game in the second.
        game_->run(2);
        EXPECT_EQ(Call("window_get_fullscreen"), fullscreen ? 1 : 0);
        EXPECT_EQ(Call("keyboard_check_pressed", {Value::Of(kVkAlt)}), 1);
        EXPECT_EQ(Call("keyboard_check_pressed", {Value::Of(kVkEnter)}), 0);
        EXPECT_EQ(Call("keyboard_check_released", {Value::Of(kVkEnter)}), 0);
        EXPECT_NE(IO_State.keyboard.lastChar, kVkEnter) << "nor is it typed";
        game_->run(10);
        EXPECT_EQ(Call("window_get_width"), fullscreen ? kScreenWidth : windowedWidth);
    }
}

TEST_F(WindowXvfbTest, TheDisplayIsTheScreenAndFullscreenCoversItAndGivesTheWindowBack) {
    EXPECT_EQ(Call("display_get_height"), kScreenHeight);
    Call("window_set_size", {Value::Of(640), Value::Of(360)});
    game_->run(10);
    ASSERT_EQ(Call("window_get_width"), 640);

    Call("window_set_fullscreen", {Value::Of(1)});
    game_->run(10);
    EXPECT_EQ(Call("window_get_fullscreen"), 1);
    EXPECT_EQ(Call("window_get_width"), kScreenWidth);
    EXPECT_EQ(Call("window_get_height"), kScreenHeight);
    EXPECT_EQ(g_Display.swapChainWidth, kScreenWidth);

    Call("window_set_fullscreen", {Value::Of(0)});
    game_->run(10);
    EXPECT_EQ(Call("window_get_fullscreen"), 0);
    EXPECT_EQ(Call("window_get_width"), 640);
    EXPECT_EQ(Call("window_get_height"), 360);
    EXPECT_EQ(g_Display.swapChainWidth, 640);
}

TEST_F(WindowXvfbTest, CentringPlacesTheClientAreaInTheMiddleOfTheScreen) {
    Call("window_set_size", {Value::Of(640), Value::Of(360)});
    game_->run(10);
    Call("window_center");
    EXPECT_EQ(Call("window_get_x"), 320);
    EXPECT_EQ(Call("window_get_y"), 180);
}

TEST_F(WindowXvfbTest, TheMouseSetInTheWindowReadsBackInTheWindowAndOnTheDisplay) {
    game_->run(2);
    ASSERT_TRUE(Window_State.focus) << "the only window of the display has the focus";
    CallInFrame("window_mouse_set", {Value::Of(10), Value::Of(20)});
    game_->run(1);
    EXPECT_EQ(Call("window_mouse_get_x"), 10);
    EXPECT_EQ(Call("window_mouse_get_y"), 20);
    EXPECT_EQ(Call("display_mouse_get_x"), Call("window_get_x") + 10);
    EXPECT_EQ(Call("display_mouse_get_y"), Call("window_get_y") + 20);

    CallInFrame("display_mouse_set", {Value::Of(100), Value::Of(50)});
    game_->run(1);
    EXPECT_EQ(Call("display_mouse_get_x"), 100);
    EXPECT_EQ(Call("display_mouse_get_y"), 50);
}

}  // namespace
