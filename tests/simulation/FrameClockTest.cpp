/*
 * Drives CFrameClock with a hand-set time so that its steps can be checked to the microsecond. The
 * fixture installs a Timing device that reads s_now, At moves that time relative to kClockStart,
 * and the tests then call Tick. Both modes are covered: a fixed rate steps by its period, while
 * rate 0 measures the time since the previous tick.
 */
#include "simulation/FrameClock.h"

#include "runtime/threads/Timing.h"

#include <gtest/gtest.h>

namespace {

// Timing on a clock that the test sets by hand.
int64_t s_now = 0;
constexpr int64_t kClockStart = 1000000;

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_now = kClockStart;
        // s_now must already hold kClockStart here, so that timing cannot take its base from a
        // value left by an earlier test.
        Timing_SetDevice({[] { return s_now; }, [](int64_t) {}});
    }
    void TearDown() override { Timing_SetDevice({nullptr, nullptr}); }

    // Moves the clock to that many microseconds after the start of timing.
    static void At(int64_t microseconds) { s_now = kClockStart + microseconds; }
};

TEST_F(FrameClockTest, AMeasuringClockReportsThirtyUntilItHasMeasuredAFrame) {
    CFrameClock clock;
    EXPECT_EQ(clock.GetFPS(), 30);
    At(100000);
    clock.Tick();
    At(120000);
    clock.Tick();
    EXPECT_EQ(clock.delta, 20000);
    EXPECT_EQ(clock.GetFPS(), 50);
    At(140000);
    clock.Tick();
    EXPECT_EQ(clock.GetFPS(), 50);
}

TEST_F(FrameClockTest, AFixedRateClockStepsByItsPeriodWhateverTheFramesTook) {
    CFrameClock clock;
    At(5000);
    // The period is 1000000 / 60, cut to 16666 whole microseconds.
    clock.SetFPS(60);
    EXPECT_EQ(clock.last, 5000) << "a fixed-rate clock starts now";
    const int64_t frameTimes[] = {1, 16666, 500000};
    for (int64_t frameTime : frameTimes) {
        const int64_t before = clock.elapsed;
        At(clock.last + frameTime);
        clock.Tick();
        EXPECT_EQ(clock.elapsed - before, 16666) << "a frame of " << frameTime;
        EXPECT_EQ(clock.delta, 16666);
    }
    EXPECT_EQ(clock.GetFPS(), 60);

    clock.SetFPS(30);
    clock.Tick();
    EXPECT_EQ(clock.elapsed, 33333) << "a new rate starts the clock again";
}

TEST_F(FrameClockTest, APausedClockMovesOnWithoutAddingToElapsed) {
    for (double fps : {60.0, 0.0}) {
        CFrameClock clock;
        clock.SetFPS(fps);
        At(10000);
        clock.Tick();
        const int64_t elapsed = clock.elapsed;
        const int64_t last = clock.last;
        clock.paused = true;
        At(30000);
        clock.Tick();
        EXPECT_EQ(clock.elapsed, elapsed) << fps;
        EXPECT_GT(clock.last, last) << fps;
        EXPECT_EQ(clock.delta, clock.last - last) << fps;
        clock.paused = false;
        // No time has passed since the paused tick: at rate 0 the delta is 0, while at 60 it is
        // again 16666.
        clock.Tick();
        EXPECT_EQ(clock.elapsed, elapsed + clock.delta) << fps;
    }
}

TEST_F(FrameClockTest, ANewMeasuringRateMeasuresItsFirstTickFromTheStartOfTiming) {
    CFrameClock clock;
    clock.SetFPS(60);
    At(2500000);
    clock.SetFPS(0);
    EXPECT_EQ(clock.last, 0);
    clock.Tick();
    EXPECT_EQ(clock.delta, 2500000);
    EXPECT_EQ(clock.elapsed, 2500000);
}

TEST_F(FrameClockTest, ExtremeRatesKeepTheClockInRange) {
    CFrameClock slow;
    slow.SetFPS(1e-300);
    slow.Tick();
    // The period of 1e306 microseconds is far beyond int64_t, so this second step would overflow
    // if the sums were not capped.
    slow.Tick();
    EXPECT_EQ(slow.last, INT64_MAX) << "the step stops at the end of the range";
    EXPECT_EQ(slow.elapsed, INT64_MAX);

    CFrameClock fast;
    // 1e6 / 1e300 microseconds is cut to a period of 0.
    fast.SetFPS(1e300);
    fast.Tick();
    EXPECT_EQ(fast.delta, 0);
}

}  // namespace
