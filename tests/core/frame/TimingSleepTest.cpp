/*
 * Checks which timer waits Timing_SleepMicroseconds makes, without real time passing.
 * Timing_SetDevice swaps in a clock that jumps forward to the due time of a wait, and a list that
 * records it; tests compare that list with the margin, the slice length and the due time. The
 * device and the margin are shared globals, put back in TearDown.
 */
#include "core/frame/TimingSleep.h"

#include "core/startup/RunnerSettings.h"
#include "runtime/threads/Timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A stepped clock that only moves when the thread waits on the timer, and a recorder of the waits
// (due times from the start of timing).
int64_t s_now = 0;
std::vector<int64_t> s_waits;
constexpr int64_t kClockStart = 5000000;

int64_t ReadSteppedClock() { return s_now; }
void RecordWait(int64_t due) {
    s_waits.push_back(due - kClockStart);
    if (due > s_now) s_now = due;
}

class TimingSleepTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Timing_SetDevice, so that timing starts from this reading and the tests find
        // Timing_Now() at 0.
        s_now = kClockStart;
        s_waits.clear();
        Timing_SetDevice({ReadSteppedClock, RecordWait});
        savedMargin_ = g_RunnerSettings.sleepMargin;
        g_RunnerSettings.sleepMargin = 10;
    }
    void TearDown() override {
        Timing_SetDevice({nullptr, nullptr});
        g_RunnerSettings.sleepMargin = savedMargin_;
    }

    // The waits of the spin after a coarse wait (or from the start): each one no more than a slice
    // past the clock, the last one exactly at the due time.
    static void ExpectSpinSlicesTo(size_t from, int64_t start, int64_t due) {
        // Leaves the helper when there are no waits to look at, since back() below needs an
        // element.
        ASSERT_LT(from, s_waits.size());
        int64_t clock = start;
        for (size_t i = from; i < s_waits.size(); ++i) {
            EXPECT_GT(s_waits[i], clock) << "wait " << i;
            EXPECT_LE(s_waits[i] - clock, 1000) << "wait " << i << ": the spin sleeps short slices between pumps";
            clock = s_waits[i];
        }
        EXPECT_EQ(s_waits.back(), due);
        EXPECT_EQ(Timing_Now(), due);
    }

    int32_t savedMargin_ = 0;
};

TEST_F(TimingSleepTest, NothingOrLessReturnsAtOnceInBothModes) {
    for (int64_t microseconds : {0, -5}) {
        for (bool precise : {false, true}) {
            Timing_SleepMicroseconds(microseconds, precise);
            EXPECT_TRUE(s_waits.empty()) << microseconds << (precise ? " precise" : " plain");
            EXPECT_EQ(Timing_Now(), 0);
        }
    }
}

TEST_F(TimingSleepTest, APlainSleepIsOneTimerWaitOfAtMostThreeSeconds) {
    // Cut from 5 to 3 seconds. The next sleep begins at that clock reading, so 250 more gives
    // 3000250.
    Timing_SleepMicroseconds(5000000, false);
    EXPECT_EQ(s_waits, std::vector<int64_t>{3000000});
    s_waits.clear();
    Timing_SleepMicroseconds(250, false);
    EXPECT_EQ(s_waits, std::vector<int64_t>{3000250});
}

TEST_F(TimingSleepTest, APreciseSleepWaitsToTheMarginThenSpinsToTheDueTime) {
    // The margin of 10 is in milliseconds, so the coarse wait ends at 25000 - 10000 = 15000.
    Timing_SleepMicroseconds(25000, true);
    ASSERT_FALSE(s_waits.empty());
    EXPECT_EQ(s_waits[0], 15000) << "the coarse wait ends the margin before the due time";
    ExpectSpinSlicesTo(1, 15000, 25000);
}

TEST_F(TimingSleepTest, APreciseSleepWithinTheMarginOnlySpins) {
    Timing_SleepMicroseconds(8000, true);
    EXPECT_EQ(s_waits.front(), 1000) << "no coarse wait: the first wait is a slice of the spin";
    ExpectSpinSlicesTo(0, 0, 8000);
}

TEST_F(TimingSleepTest, ANegativeMarginNeverSleepsPastTheDueTime) {
    // Taken as it stands, a margin of -3 would put the coarse wait at 16666 + 3000 = 19666; the
    // single wait expected below ends at 16666 instead.
    g_RunnerSettings.sleepMargin = -3;
    Timing_SleepMicroseconds(16666, true);
    EXPECT_EQ(s_waits, std::vector<int64_t>{16666});
}

TEST_F(TimingSleepTest, AClockGoingBackEndsTheSpin) {
    // The sleep starts 1000 into the clock's run, so the reading after one slice lies before its
    // start. The spin has to stop there instead of waiting for a due time that may not come.
    s_now = kClockStart + 1000;
    Timing_SetDevice({ReadSteppedClock, [](int64_t due) {
                          s_waits.push_back(due);
                          s_now = kClockStart;  // before the sleep began
                      }});
    Timing_SleepMicroseconds(5000, true);
    EXPECT_EQ(s_waits.size(), 1u) << "one slice, then the clock reads before the start";
}

}  // namespace
