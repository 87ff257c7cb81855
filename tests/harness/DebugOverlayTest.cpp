#include "debug/overlay/DebugOverlay.h"

#include "core/startup/RunnerSettings.h"
#include "debug/profiling/DebugTiming.h"
#include "graphics/drawing/DebugDraw.h"
#include "runtime/threads/Timing.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

namespace {

int64_t s_now = 0;
int64_t ReadClock() { return s_now; }

class DebugOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Timing_SetDevice({ReadClock, nullptr});
        DebugOverlay_Init();
    }
    void TearDown() override {
        g_RunnerSettings.debugOverlayFlags = 0;
        Debug_TakeDrawBatch();
        Timing_SetDevice({nullptr, nullptr});
    }
    int32_t FrameVertices() {
        capture.Clear();
        DebugOverlay_BeginFrame();
        s_now += 20000;
        DebugOverlay_EndFrame();
        int32_t count = 0;
        for (const CapturedBatch& batch : capture.Take()) count += batch.count;
        return count;
    }
    BatchCapture capture;
};

TEST_F(DebugOverlayTest, WithoutFlagsNothingDrawsButTheFrameRateIsKept) {
    g_RunnerSettings.debugOverlayFlags = 0;
    EXPECT_EQ(FrameVertices(), 0);
    EXPECT_FLOAT_EQ(DebugOverlay_FrameRate(), 50.0f);
}

TEST_F(DebugOverlayTest, TheAudioDebugFlagDrawsTheSyncGroupDisplay) {
    g_RunnerSettings.debugOverlayFlags = kOverlayOn | kOverlayAudioDebug;
    EXPECT_GT(FrameVertices(), 0);
    EXPECT_TRUE(Debug_TakeDrawBatch().empty()) << "the queue was drawn";
}

}  // namespace
