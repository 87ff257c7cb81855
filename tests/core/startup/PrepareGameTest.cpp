#include "audio/AudioEngine.h"
#include "core/datafile/GameData.h"
#include "core/startup/RunnerSettings.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/diagnostics/Console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Game preparation run in-process on an empty game without sound, with the GPU state as the
// display's start-up leaves it: the defaults wanted, nothing pushed, the bottom slot all zeros.
class PrepareGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::make_unique<RenderStateManager>(g_RenderStates);
        g_RenderStates.SetDefaults();
        g_RenderStates.depth = 0;
        std::memset(g_RenderStates.stack, 0, sizeof g_RenderStates.stack);
        savedNoAudio_ = g_RunnerSettings.noAudio;
        g_RunnerSettings.noAudio = true;
        previousConsole_ = g_DebugConsole;
        g_DebugConsole = &console_;
        console_.text[0] = 0;
    }
    void TearDown() override {
        Audio_Quit();
        Audio_BindSwitches(nullptr, nullptr);
        g_RunnerSettings.noAudio = savedNoAudio_;
        g_DebugConsole = previousConsole_;
        g_RenderStates = *saved_;
    }

    std::unique_ptr<RenderStateManager> saved_;
    bool savedNoAudio_ = false;
    tagIConsole* previousConsole_ = nullptr;
    TErrStreamConsole console_;
};

// A script's gpu_pop_state without a push of its own, and any further one below the bottom, must
// bring back the start-up state; the all-zero slot would switch colour writes off.
TEST_F(PrepareGameTest, UnbalancedPopsAfterPreparationRestoreTheStartUpState) {
    RenderStateManager& m = g_RenderStates;
    const auto defaults = std::make_unique<RenderStateManager>();
    ASSERT_TRUE(PrepareGame());
    EXPECT_EQ(m.depth, 1);

    for (const char* printed : {"", "Attempting to drop below bottom of GPU state stack\n"}) {
        SCOPED_TRACE(printed);
        m.SetRenderState(24, 0);
        m.SetRenderState(12, 0);
        m.PopState(false);
        EXPECT_EQ(std::string(console_.text), printed);
        EXPECT_EQ(m.depth, 0);
        EXPECT_EQ(m.GetRenderState(24), 15u) << "colour writes stay on";
        EXPECT_TRUE(std::equal(std::begin(m.wantRender), std::end(m.wantRender), std::begin(defaults->wantRender)));
        EXPECT_TRUE(std::equal(std::begin(m.wantSampler), std::end(m.wantSampler), std::begin(defaults->wantSampler)));
        console_.text[0] = 0;
    }
}

// Each game started in one process (the test harness boots dozens) starts from one pushed state;
// pushing one more each time ran the stack out of space after 31 games.
TEST_F(PrepareGameTest, EveryPreparationStartsTheStackAfresh) {
    for (int game = 0; game < 40; ++game) {
        ASSERT_TRUE(PrepareGame());
        Audio_Quit();
        ASSERT_EQ(g_RenderStates.depth, 1) << game;
    }
    EXPECT_EQ(std::string(console_.text).find("GPU state stack has run out of space"), std::string::npos);
}

}  // namespace
