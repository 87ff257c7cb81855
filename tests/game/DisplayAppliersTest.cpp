// The game's display-mode and v-sync appliers as the window meets them, called by name in the
// order the appliers call them, on the offscreen driver's 1024 x 768 display: there the fullscreen
// scale is 2, so the scale applier centres a 1280 x 720 window at (-128, 24).
#include "support/GameHarness.h"

#include "core/frame/Window.h"
#include "graphics/device/Display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using harness::Value;

class DisplayAppliersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_.boot()); }

    double Call(const char* name, std::initializer_list<Value> args = {}) { return game_.call(name, args).Number(); }
    void Mode(bool fullscreen, bool border) {
        Call("window_set_fullscreen", {Value::Of(fullscreen)});
        Call("window_set_showborder", {Value::Of(border)});
    }
    long Resets() const {
        const auto& lines = game_.console();
        return std::count(lines.begin(), lines.end(), std::string("Resizing swap chain..."));
    }

    harness::GameHarness game_{harness::Options(GAME_DATA)};
};

TEST_F(DisplayAppliersTest, FullscreenModeCoversTheDisplayAndWindowedModeGivesTheScaledWindowBack) {
    ASSERT_EQ(Call("display_get_width"), 1024);
    ASSERT_EQ(Call("display_get_height"), 768);

    // Mode 3: the fullscreen scale applied, then fullscreen without a border.
    Call("window_set_rectangle", {Value::Of(-128), Value::Of(24), Value::Of(1280), Value::Of(720)});
    Mode(true, false);
    EXPECT_EQ(Call("window_get_width"), 1280) << "the window takes its size at once";
    EXPECT_EQ(Call("window_get_x"), -128) << "nothing keeps a window that shows inside the display";
    game_.run(10);
    EXPECT_EQ(Call("window_get_fullscreen"), 1);
    EXPECT_EQ(Call("window_get_showborder"), 0);
    EXPECT_EQ(Call("window_get_width"), 1024);
    EXPECT_EQ(Call("window_get_height"), 768);
    EXPECT_EQ(g_Display.swapChainWidth, 1024);

    // Mode 1: windowed with a border; the scale stays as it was.
    Mode(false, true);
    game_.run(10);
    EXPECT_EQ(Call("window_get_fullscreen"), 0);
    EXPECT_EQ(Call("window_get_showborder"), 1);
    EXPECT_EQ(Call("window_get_width"), 1280);
    EXPECT_EQ(Call("window_get_height"), 720);
    EXPECT_EQ(g_Display.swapChainWidth, 1280);
    EXPECT_EQ(g_Display.swapChainHeight, 720);

    // The mode applier runs on every settings change: the same mode again resets nothing.
    Mode(false, true);
    EXPECT_EQ(Window_State.resetCountdown, 0);
}

TEST_F(DisplayAppliersTest, TheVSyncApplierResetsTheDeviceOnce) {
    game_.run(2);
    const long before = Resets();
    Call("display_reset", {Value::Of(0), Value::Of(false)});
    game_.run(12);
    EXPECT_EQ(Resets(), before + 1);
    EXPECT_EQ(g_Display.multisampleLevel, 0);
}

}  // namespace
