// The platform builtins as the game meets them: the mouse in GUI units, the timer, the window's
// focus and the pause event, and the maximised GUI, in a running game.
#include "support/GameHarness.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include "core/frame/Window.h"
#include "graphics/surfaces/GuiTransform.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using harness::Value;
using platform::WindowMessage;

// Names the folder after the running test, so the tests do not share a data.win. Call it from
// inside a test body, because current_test_info() is null when no test runs. A failed write is
// recorded, but the path is still returned.
std::string WriteProbeGame() {
    const std::string folder = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string game = folder + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData()));
    return game;
}

TEST(PlatformHarnessTest, TheMouseReadsInGuiUnitsAndTheTimerRuns) {
    harness::GameHarness game{harness::Options(WriteProbeGame(), "frame 1 mouse 200 100\n")};
    ASSERT_TRUE(game.boot());
    game.call("display_set_gui_size", {Value::Of(320), Value::Of(240)});
    const double before = game.call("get_timer").Number();
    ASSERT_EQ(game.run(2), 2);
    EXPECT_GT(game.call("get_timer").Number(), before);

    // The expected point comes from the transform itself, which can give fractions. The two GUI
    // builtins answer in whole units rounded down, hence the floor, while the raw pair keeps the
    // scripted 200 and 100.
    float gx = 0, gy = 0;
    Display_TransformPoint(200, 100, &gx, &gy);
    EXPECT_EQ(game.call("device_mouse_x_to_gui", {Value::Of(0)}).Number(), std::floor(gx));
    EXPECT_EQ(game.call("device_mouse_y_to_gui", {Value::Of(0)}).Number(), std::floor(gy));
    EXPECT_EQ(game.call("device_mouse_raw_x", {Value::Of(0)}).Number(), 200);
    EXPECT_EQ(game.call("device_mouse_raw_y", {Value::Of(0)}).Number(), 100);
    EXPECT_NE(std::floor(gx), 200) << "the GUI is not the window's size, so the point moves";

    // With -1 for both arguments the GUI takes the window's size in place of 320 x 240. The last
    // check keeps the two equalities from passing on zeros.
    game.call("display_set_gui_maximise", {Value::Of(-1), Value::Of(-1)});
    EXPECT_EQ(game.call("display_get_gui_width").Number(), Window_GetWidth());
    EXPECT_EQ(game.call("display_get_gui_height").Number(), Window_GetHeight());
    EXPECT_GT(Window_GetWidth(), 0);
}

TEST(PlatformHarnessTest, FocusFollowsItsMessagesAndAPauseLastsOneFrame) {
    harness::GameHarness game{harness::Options(WriteProbeGame())};
    ASSERT_TRUE(game.boot());
    Window_Procedure(WindowMessage::SetFocus, 0, 0);
    EXPECT_EQ(game.call("window_has_focus").Number(), 1);
    Window_Procedure(WindowMessage::KillFocus, 0, 0);
    EXPECT_EQ(game.call("window_has_focus").Number(), 0);

    // This message and the next differ only in their last argument: 1 leaves the game running, 0
    // asks for a pause. The pause reads as 1 after one further frame and as 0 after the one that
    // follows.
    Window_Procedure(WindowMessage::Activate, 0, 1);
    game.run(1);
    EXPECT_EQ(game.call("os_is_paused").Number(), 0) << "the activation went to a window of this program";
    Window_Procedure(WindowMessage::Activate, 0, 0);
    EXPECT_EQ(game.call("os_is_paused").Number(), 0) << "not before the next frame";
    game.run(1);
    EXPECT_EQ(game.call("os_is_paused").Number(), 1);
    game.run(1);
    EXPECT_EQ(game.call("os_is_paused").Number(), 0);
}

}  // namespace
