// The display and window builtins as a game meets them, called by name in a running game on the
// offscreen video driver: one display of 1024 x 768, and a window that never has the focus.
#include "support/GameHarness.h"
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include "core/frame/Window.h"
#include "graphics/device/Display.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "platform/window/GameWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kDisplayWidth = 1024, kDisplayHeight = 768;

class WindowHarnessTest : public ::testing::Test {
protected:
    // Each test boots a fresh game from its own folder, so window changes are asked of a new
    // harness. A failed assertion here is fatal, and the test body does not run.
    void SetUp() override {
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(probe::WriteBytes(folder_ + "/data.win", probe::BuildProbeData()));
        game_ = std::make_unique<harness::GameHarness>(harness::Options(folder_ + "/data.win"));
        ASSERT_TRUE(game_->boot());
    }

    // Fits builtins that answer with a number. Those that give text or an array are called through
    // game_ directly.
    double Call(const char* name, std::initializer_list<Value> args = {}) { return game_->call(name, args).Number(); }
    // The numbers of an array answer.
    std::vector<double> Numbers(const Value& array) {
        // Reads the array through the game's own builtins, one element a call, so the test needs
        // no knowledge of how a Value stores it.
        std::vector<double> numbers;
        const int length = int(game_->call("array_length", {array}).Number());
        for (int i = 0; i < length; ++i) numbers.push_back(game_->call("array_get", {array, Value::Of(i)}).Number());
        return numbers;
    }
    // What a frame dump of the last present holds.
    testimage::Image FrameDump() {
        const std::string path = folder_ + "/frame.png";
        testimage::Image image;
        EXPECT_TRUE(platform::SwapChain_WriteBackBufferPng(g_Display.swapChain, path.c_str()));
        EXPECT_TRUE(testimage::ReadPng(path, &image));
        return image;
    }

    std::string folder_;
    std::unique_ptr<harness::GameHarness> game_;
};

TEST_F(WindowHarnessTest, ASizeReadsBackAtOnceAndTheSwapChainFollowsTenFramesLater) {
    EXPECT_EQ(Call("display_get_width"), kDisplayWidth);
    EXPECT_EQ(Call("display_get_height"), kDisplayHeight);
    EXPECT_EQ(Call("display_get_frequency"), 0) << "the offscreen driver tells no refresh rate";

    Call("window_set_size", {Value::Of(800), Value::Of(450)});
    EXPECT_EQ(Call("window_get_width"), 800);
    EXPECT_EQ(Call("window_get_height"), 450);
    // The size set above reads back at once, but the swap chain changes on the tenth frame: nine
    // frames leave the old width, and one more brings 800 x 450.
    game_->run(9);
    EXPECT_NE(g_Display.swapChainWidth, 800) << "the swap chain waits for the countdown";
    game_->run(1);
    EXPECT_EQ(g_Display.swapChainWidth, 800);
    EXPECT_EQ(g_Display.swapChainHeight, 450);
    // The resize needs a further frame before the dump, so that the back buffer holds a picture
    // presented at the new size.
    game_->run(1);
    const testimage::Image frame = FrameDump();
    EXPECT_EQ(frame.width, 800u);
    EXPECT_EQ(frame.height, 450u);
}

TEST_F(WindowHarnessTest, FullscreenTakesTheDisplayAndGivesTheWindowedSizeBack) {
    // The windowed size is changed and given its ten frames first, so that the return from
    // fullscreen has a size of its own to restore, 800 x 450.
    Call("window_set_size", {Value::Of(800), Value::Of(450)});
    game_->run(10);
    Call("window_set_fullscreen", {Value::Of(1)});
    EXPECT_EQ(Call("window_get_fullscreen"), 1) << "the request reads back at once";
    // The request alone already reads as 1, so the flag is checked again once the countdown has
    // run, together with the sizes that show the switch took place.
    game_->run(10);
    EXPECT_EQ(Call("window_get_fullscreen"), 1) << "the reset keeps the request";
    EXPECT_EQ(Call("window_get_width"), kDisplayWidth);
    EXPECT_EQ(Call("window_get_height"), kDisplayHeight);
    EXPECT_EQ(g_Display.swapChainWidth, kDisplayWidth);

    Call("window_set_fullscreen", {Value::Of(0)});
    game_->run(10);
    EXPECT_EQ(Call("window_get_fullscreen"), 0);
    EXPECT_EQ(Call("window_get_width"), 800);
    EXPECT_EQ(Call("window_get_height"), 450);
    EXPECT_EQ(g_Display.swapChainWidth, 800);
    EXPECT_EQ(g_Display.swapChainHeight, 450);
}

// Part of the display's edge list, one builtin call after another.
TEST_F(WindowHarnessTest, RequestsThatChangeNothingStartNoCountdown) {
    const double width = Call("window_get_width"), height = Call("window_get_height");
    Call("window_set_fullscreen", {Value::Of(0)});
    EXPECT_EQ(Window_State.resetCountdown, 0) << "windowed already";
    // A width of 0 refuses the whole request. The valid height of 100 is not applied either, as
    // the two size checks below show.
    Call("window_set_size", {Value::Of(0), Value::Of(100)});
    EXPECT_EQ(Window_State.resetCountdown, 0);
    EXPECT_EQ(Call("window_get_width"), width);
    EXPECT_EQ(Call("window_get_height"), height);
    Call("window_set_showborder", {Value::Of(Call("window_get_showborder"))});
    EXPECT_EQ(Window_State.resetCountdown, 0) << "the style it has";

    // The answer holds eight numbers: the visible part of the asked rectangle as left, top, right
    // and bottom, then the display's own rectangle. A rectangle wholly off the display gives four
    // zeros. In the second call, -10.5 is cut to 0 and 2000 to 768, while 20 and 100 stay.
    const std::vector<double> rects = Numbers(game_->call(
        "window_get_visible_rects", {Value::Of(-5000), Value::Of(-5000), Value::Of(-4000), Value::Of(-4000)}));
    EXPECT_EQ(rects, (std::vector<double>{0, 0, 0, 0, 0, 0, kDisplayWidth, kDisplayHeight}));
    EXPECT_EQ(Numbers(game_->call("window_get_visible_rects",
                                  {Value::Of(-10.5), Value::Of(20), Value::Of(100), Value::Of(2000)})),
              (std::vector<double>{0, 20, 100, kDisplayHeight, 0, 0, kDisplayWidth, kDisplayHeight}));

    // Method 2 is refused and leaves the earlier choice standing. Trying it after both 0 and 1
    // shows that the old value is kept, rather than a fixed default put back.
    for (const int method : {0, 1}) {
        Call("display_set_timing_method", {Value::Of(method)});
        Call("display_set_timing_method", {Value::Of(2)});
        EXPECT_EQ(Call("display_get_timing_method"), method);
    }
}

TEST_F(WindowHarnessTest, ValuesSetReadBack) {
    // The caption mixes ASCII with UTF-8 characters of two and three bytes, so a conversion that
    // loses or splits a character shows up. The empty caption must replace it too.
    const std::string caption = "Fen\xC3\xAAtre \xE2\x9C\x93 \xE7\xAA\x93";
    game_->call("window_set_caption", {Value::Of(caption)});
    EXPECT_EQ(game_->call("window_get_caption").Text(), caption);
    game_->call("window_set_caption", {Value::Of(std::string())});
    EXPECT_EQ(game_->call("window_get_caption").Text(), "");

    // Only the low 24 bits of a colour are kept, so 0x12345678 reads back as 0x345678. The second
    // pair checks the other spelling of the names.
    Call("window_set_colour", {Value::Of(0x12345678)});
    EXPECT_EQ(Call("window_get_colour"), 0x345678);
    Call("window_set_color", {Value::Of(0xABCDEF)});
    EXPECT_EQ(Call("window_get_color"), 0xABCDEF);

    Call("display_set_sleep_margin", {Value::Of(7)});
    EXPECT_EQ(Call("display_get_sleep_margin"), 7);

    // Both numbers read back as set, but they differ in effect: -3 leaves the cursor shown, and -1
    // hides it.
    Call("window_set_cursor", {Value::Of(-3)});
    EXPECT_EQ(Call("window_get_cursor"), -3);
    EXPECT_TRUE(platform::Cursor_IsShown());
    Call("window_set_cursor", {Value::Of(-1)});
    EXPECT_EQ(Call("window_get_cursor"), -1);
    EXPECT_FALSE(platform::Cursor_IsShown());
}

// The reset waits for the start of the next frame, and the frame of the call presents nothing.
TEST_F(WindowHarnessTest, DisplayResetKeepsOnlyOfferedSampleCountsAndSkipsThePresentOfItsFrame) {
    // As a device that offers 2 and 4 samples; the offscreen one offers none.
    g_Display.multisampleMask = 2 | 4;
    // With the mask at 6, a request of 4 is kept. A request of 3 shares bit 2 with the mask, so a
    // plain bit test would let it through, yet it must give 0. 0x104 is cut to its low byte, 4.
    // The second argument sets vertical sync.
    Call("display_reset", {Value::Of(4), Value::Of(1)});
    EXPECT_EQ(g_Display.multisampleLevel, 4);
    Call("display_reset", {Value::Of(3), Value::Of(0)});
    EXPECT_EQ(g_Display.multisampleLevel, 0) << "3 is no sample count, though it shares a bit with 2";
    EXPECT_FALSE(*g_DisplayHost.verticalSync);
    Call("display_reset", {Value::Of(0x104), Value::Of(1)});
    EXPECT_EQ(g_Display.multisampleLevel, 4) << "only the low byte counts";
    EXPECT_TRUE(*g_DisplayHost.verticalSync);

    // The frame is opened and finished by hand so that the reset is asked for in the middle of it.
    // Finishing it must leave the present count alone, and the next full frame brings the
    // countdown to 0 and adds exactly one present.
    GR_D3D_Start_Frame();
    Call("display_reset", {Value::Of(0), Value::Of(0)});
    EXPECT_EQ(Window_State.resetCountdown, 1);
    const uint64_t presents = platform::DisplayDevice_GetPresentCount();
    GR_D3D_Finish_Frame(true);
    EXPECT_EQ(platform::DisplayDevice_GetPresentCount(), presents);
    game_->run(1);
    EXPECT_EQ(Window_State.resetCountdown, 0);
    EXPECT_EQ(platform::DisplayDevice_GetPresentCount(), presents + 1) << "the next frame resets, then presents";
}

}  // namespace
