// The game's display appliers on virtual X screens of the sizes players have: the program runs once
// per screen through xvfb-run, and each run checks the row of its screen. The screen has no window
// manager, so the window takes the place and size it asks for. Without an X display every test is
// skipped.
#include "game/AppliedGlobals.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using harness::Value;

struct Rectangle {
    int x, y, width, height;
};

struct Screen {
    int width, height;
    int fullscreenScale;
    Rectangle borderless;  // the window of display mode 2
    int scale;             // a scale, and the window it gives
    Rectangle scaled;
};

const Screen kScreens[] = {
    {1920, 1080, 3, {0, 0, 1920, 1080}, 4, {-320, -180, 2560, 1440}},
    {1600, 900, 2, {160, 90, 1280, 720}, 1, {480, 270, 640, 360}},  // 2.5 rounds to even
    {1366, 768, 2, {43, 24, 1280, 720}, 3, {-277, -156, 1920, 1080}},
};

class DisplayAppliersXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display; run through xvfb-run";
        harness::Options options(GAME_DATA);
        options.videoDriver = "x11";
        game_ = std::make_unique<harness::GameHarness>(options);
        ASSERT_TRUE(game_->boot());
        PrepareSettingAppliers(*game_);
        game_->call("scr_init_settings");
        for (const Screen& screen : kScreens) {
            if (screen.width == Call("display_get_width") && screen.height == Call("display_get_height")) {
                screen_ = &screen;
            }
        }
        ASSERT_NE(screen_, nullptr) << "a screen of a size the table lacks";
    }

    double Call(const char* name, std::initializer_list<Value> args = {}) { return game_->call(name, args).Number(); }
    void ExpectWindow(const Rectangle& expected, const char* what) {
        game_->run(10);
        EXPECT_EQ(Call("window_get_x"), expected.x) << what;
        EXPECT_EQ(Call("window_get_y"), expected.y) << what;
        EXPECT_EQ(Call("window_get_width"), expected.width) << what;
        EXPECT_EQ(Call("window_get_height"), expected.height) << what;
    }

    std::unique_ptr<harness::GameHarness> game_;
    const Screen* screen_ = nullptr;
};

TEST_F(DisplayAppliersXvfbTest, BorderlessFillsTheScreenAtTheFullscreenScale) {
    EXPECT_EQ(Call("scr_get_fullscreen_scale"), screen_->fullscreenScale);
    EXPECT_EQ(Call("scr_get_setting", {Value::Of(1)}), screen_->fullscreenScale) << "the scale's default";

    game_->call("scr_change_setting", {Value::Of(0), Value::Of(2)});
    ExpectWindow(screen_->borderless, "borderless");
    EXPECT_EQ(Call("window_get_fullscreen"), 0);
    EXPECT_EQ(Call("window_get_showborder"), 0);
    EXPECT_EQ(game_->global("mouse_lock").Number(), 1);
    EXPECT_EQ(game_->global("scale").Number(), screen_->fullscreenScale);
}

TEST_F(DisplayAppliersXvfbTest, AScaleCentresItsWindowEvenWhenItIsLargerThanTheScreen) {
    game_->call("scr_change_setting", {Value::Of(0), Value::Of(1)});
    game_->call("scr_change_setting", {Value::Of(1), Value::Of(screen_->scale)});
    ExpectWindow(screen_->scaled, "scaled");
    EXPECT_EQ(game_->global("window_width").Number(), screen_->scaled.width);
    EXPECT_EQ(Call("display_get_gui_width"), 640);
    EXPECT_EQ(Call("display_get_gui_height"), 360);
}

}  // namespace
