/*
 * Tests gain ramps against a clock set by hand. Each test starts a ramp, moves s_now and reads the
 * gain after an update. The clock counts microseconds while ramp lengths are given in
 * milliseconds.
 */
#include "audio/mixer/AudioClock.h"
#include "audio/AudioGainRamp.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int64_t> s_now{5000000};
int64_t Now() { return s_now.load(); }

class GainRamps : public ::testing::Test {
protected:
    void SetUp() override { AudioClock_SetSource(Now); }
    // Takes the test clock out again, so code that runs later doesn't read a time that stands
    // still.
    void TearDown() override { AudioClock_SetSource(nullptr); }

    // Moves the clock before the update, since the gain is worked out there and Get only reads it.
    static float At(AudioGainRamp* ramp, int64_t time) {
        s_now = time;
        AudioGainRamp::Update(ramp);
        return AudioGainRamp::Get(ramp);
    }
};

TEST_F(GainRamps, ARampReachesItsTargetExactlyAtItsEnd) {
    AudioGainRamp ramp;
    AudioGainRamp::Init(&ramp, 1.0f);
    s_now = 1000000;
    AudioGainRamp::Set(&ramp, 0.0f, 1000);
    EXPECT_EQ(At(&ramp, 1000000), 1.0f);
    EXPECT_FLOAT_EQ(At(&ramp, 1500000), 0.5f);
    EXPECT_EQ(At(&ramp, 2000000), 0.0f);
    EXPECT_EQ(At(&ramp, 9000000), 0.0f);
}

TEST_F(GainRamps, ZeroOrNegativeTimesJumpAtOnce) {
    for (const double ms : {0.0, -20.0}) {
        AudioGainRamp ramp;
        AudioGainRamp::Init(&ramp, 1.0f);
        AudioGainRamp::Set(&ramp, 0.25f, ms);
        // Read without an Update, so the jump has to happen in Set itself.
        EXPECT_EQ(AudioGainRamp::Get(&ramp), 0.25f) << ms;
        EXPECT_EQ(At(&ramp, s_now + 10), 0.25f) << ms;
    }
}

TEST_F(GainRamps, ARampSetAgainWhileRunningStartsFromWhereItIs) {
    AudioGainRamp ramp;
    AudioGainRamp::Init(&ramp, 0.0f);
    s_now = 0;
    AudioGainRamp::Set(&ramp, 1.0f, 100);
    EXPECT_FLOAT_EQ(At(&ramp, 25000), 0.25f);
    AudioGainRamp::Set(&ramp, 0.0f, 100);
    EXPECT_FLOAT_EQ(At(&ramp, 25000), 0.25f) << "no jump when the direction changes";
    // Half of the new ramp from 0.25 to 0, which began at 25000 and ends at 125000.
    EXPECT_FLOAT_EQ(At(&ramp, 75000), 0.125f);
    EXPECT_EQ(At(&ramp, 125000), 0.0f);
}

}  // namespace
