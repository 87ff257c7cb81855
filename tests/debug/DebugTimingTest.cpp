/*
 * Drives the debug overlay's frame timing with a clock that moves only by hand, so durations and
 * rates come out exact. The fixture installs that clock before it resets the timing state, and
 * resets again before it takes the clock away. The clock counts microseconds and keeps its value
 * from test to test, so the checks use differences or Timing_Now().
 */
#include "debug/profiling/DebugTiming.h"

#include "runtime/threads/Timing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int64_t s_now = 0;
int64_t ReadClock() { return s_now; }

class DebugTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Timing_SetDevice({ReadClock, nullptr});
        DebugTiming_Reset();
    }
    void TearDown() override {
        DebugTiming_Reset();
        Timing_SetDevice({nullptr, nullptr});
    }
};

TEST_F(DebugTimingTest, TheRootSpansTheFrameAndGivesTheFrameRate) {
    EXPECT_EQ(DebugOverlay_FrameRate(), 0.0f) << "before the first frame";
    // The frame wait comes before the device's frame and begins the frame itself.
    DebugOverlay_BeginTiming(0xFF804040, "TimingWait");
    s_now += 4000;
    DebugOverlay_EndTiming();
    DebugTiming_BeginFrame();
    DebugOverlay_BeginTiming(0xFF0000FF, "Update");
    s_now += 16000;
    DebugOverlay_EndTiming();
    DebugTiming_EndFrame();
    // The wait counts as part of the frame: 4000 + 16000 = 20000 us, which is 50 frames a second.
    EXPECT_FLOAT_EQ(DebugOverlay_FrameRate(), 50.0f);
    ASSERT_EQ(DebugTiming_MarkerCount(), 3);
    const DebugTimingMarker* m = DebugTiming_Markers();
    EXPECT_EQ(std::string(m[0].name), "Total");
    EXPECT_EQ(m[0].colour, 0xFF000080u);
    EXPECT_EQ(std::string(m[1].name), "TimingWait") << "the wait stays in the frame it began";
    EXPECT_EQ(m[2].end - m[2].start, 16000);

    // Within the clock's resolution, and with a marker left open by work that threw.
    DebugTiming_BeginFrame();
    DebugOverlay_BeginTiming(0xFF00FFFF, "Draw");
    DebugTiming_EndFrame();
    // The clock has not moved since BeginFrame, so the frame is 0 us long; it is rated as if it
    // took 1 us.
    EXPECT_FLOAT_EQ(DebugOverlay_FrameRate(), 1000000.0f);
    EXPECT_EQ(DebugTiming_Markers()[0].end, Timing_Now()) << "the root is closed";
}

TEST_F(DebugTimingTest, TheMarkerPastTheLastIsIgnoredAndItsEndClosesTheOneBelow) {
    DebugTiming_BeginFrame();
    // Starts at 1 because the root already takes marker 0.
    for (int32_t i = 1; i < kDebugTimingMarkers; ++i) DebugOverlay_BeginTiming(0xFF000000, "inner");
    EXPECT_EQ(DebugTiming_MarkerCount(), kDebugTimingMarkers);
    s_now += 10;
    DebugOverlay_BeginTiming(0xFFFFFFFF, "ignored");
    EXPECT_EQ(DebugTiming_MarkerCount(), kDebugTimingMarkers);
    DebugOverlay_EndTiming();
    EXPECT_EQ(DebugTiming_Markers()[kDebugTimingMarkers - 1].end, Timing_Now()) << "the last recorded one closed";
    DebugTiming_EndFrame();
    EXPECT_FLOAT_EQ(DebugOverlay_FrameRate(), 100000.0f);
}

}  // namespace
