/*
 * Checks that the draw event switch reaches the game state and that drawing an unknown path is
 * reported, with TearDown turning draw events back on and freeing the paths.
 */
#include "core/BuiltinWorld.h"

#include "support/MakePath.h"
#include "core/variables/RunnerGlobals.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using world::BuiltinWorld;

class DrawControlBuiltinsTest : public BuiltinWorld {
protected:
    void TearDown() override {
        g_GameState.drawEventsEnabled = true;
        Path_FreeAll();
        BuiltinWorld::TearDown();
    }
};

TEST_F(DrawControlBuiltinsTest, TheDrawEventSwitchIsTheOneTheFrameLoopReads) {
    Call("draw_enable_drawevent", {0});
    EXPECT_FALSE(g_GameState.drawEventsEnabled);
    Call("draw_enable_drawevent", {1});
    EXPECT_TRUE(g_GameState.drawEventsEnabled);
}

TEST_F(DrawControlBuiltinsTest, DrawingAPathThatDoesNotExistIsReported) {
    const int32_t path = MakePath({{0, 0, 100}, {10, 0, 100}}, false);
    ReportCapture reports;
    Call("draw_path", {double(path), 0, 0, 1});
    // The index after the one just made has no path. Exactly one matching line from the two calls
    // shows that the existing path was accepted and this one was not.
    Call("draw_path", {double(path + 1), 0, 0, 1});
    const auto& lines = reports.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("Trying to drawn non-existing path.") != std::string::npos; }),
              1);
}

}  // namespace
