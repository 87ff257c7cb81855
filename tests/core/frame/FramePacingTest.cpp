/*
 * Checks the choice between letting vertical sync pace the frames and sleeping out the period.
 * Run_ComputePacing takes the rate, the time already used and two switches, and reads the rest
 * from the globals Run_FrameClock, TimingMethod and SwapInterval, so the tests set those first. It
 * returns a wait in microseconds and a swap interval.
 */
#include "core/frame/FrameLoop.h"

#include <gtest/gtest.h>

namespace {

class FramePacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Run_FrameClock = FrameClockState();
        // Vertical sync may only replace the wait when presenting blocks, so this is on by default
        // and the last test turns it off.
        Run_FrameClock.presentBlocks = true;
        TimingMethod = 1;
        SwapInterval = 0;
    }
};

TEST_F(FramePacingTest, VerticalSyncPacesRatesThatDivideTheRefreshBelowFive) {
    struct Case {
        const char* name;
        int32_t rate;
        float refresh;
        bool vsync;
        int64_t wait;
        int32_t interval;
    };
    // Refresh divided by rate decides. 60/30 is 2, so a swap interval of 2 paces and the wait is
    // 0. 144/60 is 2.4, not close to a whole number, so the wait is 1000000/60 = 16666. 60/1000 is
    // 0.06, which rounds to 0 and still counts as a match.
    const Case cases[] = {
        {"60 on 60 Hz", 60, 60.0f, true, 0, 1},
        {"30 on 60 Hz", 30, 60.0f, true, 0, 2},
        {"60 on 144 Hz sleeps", 60, 144.0f, true, 16666, 1},
        {"20 on 100 Hz: five is not below five", 20, 100.0f, true, 50000, 1},
        {"1000 on 60 Hz matches zero and keeps the vsync interval", 1000, 60.0f, true, 0, 1},
        {"1000 on 60 Hz without vsync", 1000, 60.0f, false, 0, 0},
        {"a ratio of 2.5 ties down to 2 and is too far from it", 24, 60.0f, true, 41666, 1},
    };
    for (const Case& c : cases) {
        Run_FrameClock.displayRefreshRate = c.refresh;
        Run_FrameClock.verticalSync = c.vsync;
        const FramePacing pacing = Run_ComputePacing(c.rate, 0, true, true);
        EXPECT_EQ(pacing.wait, c.wait) << c.name;
        EXPECT_EQ(pacing.swapInterval, c.interval) << c.name;
    }
}

TEST_F(FramePacingTest, TheWaitIsWhatThePreviousFrameLeftOfThePeriod) {
    // 144 Hz does not match a rate of 60, so a wait is computed at all: 16666 - 6666 leaves 10000.
    // A negative elapsed time would give more than five seconds, hence the upper limit.
    Run_FrameClock.displayRefreshRate = 144.0f;
    EXPECT_EQ(Run_ComputePacing(60, 6666, true, true).wait, 10000);
    EXPECT_EQ(Run_ComputePacing(60, 40000, true, true).wait, 0) << "a long frame waits for nothing";
    EXPECT_EQ(Run_ComputePacing(60, -5000000, true, true).wait, 1000000) << "clamped to one second";
}

TEST_F(FramePacingTest, SleepPacingWhenMatchingIsOffOrUnavailable) {
    Run_FrameClock.displayRefreshRate = 60.0f;
    TimingMethod = 0;
    // A value that the computation would not pick for 60 on 60 Hz, so that finding it again proves
    // it was passed through.
    SwapInterval = 3;
    FramePacing pacing = Run_ComputePacing(60, 0, true, true);
    EXPECT_EQ(pacing.wait, 16666);
    EXPECT_EQ(pacing.swapInterval, 3) << "timing method 0 leaves the interval alone";

    TimingMethod = 1;
    // The rate still matches the refresh exactly, so only this flag can bring the wait back.
    Run_FrameClock.sleepTimingFallback = true;
    EXPECT_EQ(Run_ComputePacing(60, 0, true, true).wait, 16666);

    Run_FrameClock.sleepTimingFallback = false;
    pacing = Run_ComputePacing(60, 0, true, false);
    EXPECT_EQ(pacing.wait, 16666) << "a clock rate without matching";
    EXPECT_EQ(pacing.swapInterval, 1);

    EXPECT_EQ(Run_ComputePacing(60, 0, false, false).wait, 0) << "no fixed rate: no wait at all";
}

TEST_F(FramePacingTest, OnlyAPresentThatBlocksLetsVerticalSyncPace) {
    Run_FrameClock.displayRefreshRate = 60.0f;
    EXPECT_EQ(Run_ComputePacing(60, 0, true, true).wait, 0);
    Run_FrameClock.presentBlocks = false;
    // Everything else is as in the call that gave 0 above, so the full period comes from
    // presentBlocks alone.
    EXPECT_EQ(Run_ComputePacing(60, 0, true, true).wait, 16666) << "no device, a dummy display or a refused interval";
    EXPECT_EQ(Run_ComputePacing(30, 0, true, true).wait, 33333);
}

}  // namespace
