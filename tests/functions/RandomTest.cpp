/*
 * Pins the random generator to fixed outputs, so that a seed keeps giving the same sequence, and
 * checks the ranges, the steps each draw takes, saving and restoring, the clock seed and the seed
 * lock. All draws share one state in the process. The tests that draw therefore set a seed first
 * and do not depend on the order they run in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "functions/MathCore.h"
#include "functions/Random.h"

namespace {

// Taken before main, before any test can draw or seed.
const RandomState kStateAtStart = [] {
    RandomState state;
    Random_SaveState(&state);
    return state;
}();

// Comparing whole records also covers the words that the start test does not list one by one.
bool SameState(const RandomState& a, const RandomState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Random, ProcessStartsAsSeedZero) {
    EXPECT_EQ(kStateAtStart.seed, 0u);
    EXPECT_EQ(kStateAtStart.index, 0u);
    const uint32_t firstWords[] = {38, 162, 567, 1890};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(kStateAtStart.words[k], firstWords[k]) << "word " << k;
    Random_SetSeed(0);
    RandomState seeded;
    Random_SaveState(&seeded);
    EXPECT_TRUE(SameState(seeded, kStateAtStart));
}

TEST(Random, FirstOutputsOfFixedSeeds) {
    const struct {
        uint32_t seed;
        uint32_t outputs[4];
    } cases[] = {
        {0, {3473694700u, 3873705934u, 1301109006u, 3997463045u}},
        {12345, {2670599112u, 3933051648u, 907064960u, 1467223935u}},
        {0xFFFFFFFFu, {19489714u, 3579840736u, 2750223300u, 3331136406u}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Random_SetSeed(c.seed), c.seed);
        EXPECT_EQ(Random_GetSeed(), c.seed);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Random_Next(), c.outputs[k]) << "seed " << c.seed << ", output " << k;
    }
    // Far enough in that the index has wrapped around the 16 words many times.
    Random_SetSeed(1);
    // These 999 outputs are thrown away, and the 1000th is the one compared.
    for (int k = 0; k < 999; ++k) Random_Next();
    EXPECT_EQ(Random_Next(), 3062304391u);
}

TEST(Random, BuiltinDrawsOfFixedSeeds) {
    Random_SetSeed(42);
    // The bound itself can be drawn, as the 10 shows. A negative bound mirrors the same sequence,
    // so 7, 10, 5 become -7, -10, -5.
    for (int64_t expected : {7, 10, 5, 0, 9, 1}) EXPECT_EQ(Random_IRandom(10), expected);
    Random_SetSeed(42);
    for (int64_t expected : {-7, -10, -5, 0, -9, -1}) EXPECT_EQ(Random_IRandom(-10), expected);
    Random_SetSeed(42);
    // The bounds may come in either order: 20 and -5 give values between -5 and 20, and 5 and 2
    // below give whole numbers from 2 to 5.
    for (double expected : {-2.0128426095470786, 4.190360025968403, 8.234814209863544})
        EXPECT_DOUBLE_EQ(Math_RandomRange(20, -5), expected);
    Random_SetSeed(7);
    for (int32_t expected : {0, 1, 0, 0, 2, 2, 0, 0}) EXPECT_EQ(Random_ChooseIndex(3), expected);
    Random_SetSeed(99);
    for (int64_t expected : {2, 4, 2, 4, 4, 3, 5, 2}) EXPECT_EQ(Random_IRandomRange(5, 2), expected);
}

// The number of generator steps a call takes, found by comparing with a copy of the sequence.
template <typename Draw>
int StepsTaken(Draw draw) {
    // The output that follows the draw is searched for in a fresh run from the same seed. If the
    // draw took two steps, that output is the third of the sequence and the loop finds it at steps
    // = 2. More than three steps give -1.
    Random_SetSeed(5);
    draw();
    uint32_t after = Random_Next();
    Random_SetSeed(5);
    for (int steps = 0; steps < 4; ++steps)
        if (Random_Next() == after) return steps;
    return -1;
}

TEST(Random, EveryDrawTakesItsStepsEvenForEmptyRanges) {
    // The number of steps does not shrink when the range is 0, so such a draw does not shift the
    // ones after it. The draws with 64-bit results take two steps, the others one. Choosing from
    // nothing is the exception: it gives -1 and takes no step.
    EXPECT_EQ(StepsTaken([] { EXPECT_EQ(Random_IntBelow(0), 0u); }), 1);
    EXPECT_EQ(StepsTaken([] { EXPECT_EQ(Random_Int64Below(0), 0); }), 2);
    EXPECT_EQ(StepsTaken([] { EXPECT_EQ(Random_IRandom(0), 0); }), 2);
    EXPECT_EQ(StepsTaken([] { EXPECT_EQ(Random_ChooseIndex(1), 0); }), 1);
    EXPECT_EQ(StepsTaken([] { EXPECT_EQ(Random_ChooseIndex(0), -1); }), 0);
    EXPECT_EQ(StepsTaken([] { EXPECT_EQ(Math_IRandom(0), 0.0); }), 2);
}

TEST(Random, RangesHoldTheirBoundsAndReachThem) {
    Random_SetSeed(3);
    std::set<int64_t> seen;
    // With four possible values, 200 draws reach each of them, and the fixed seed makes the result
    // repeatable.
    for (int k = 0; k < 200; ++k) seen.insert(static_cast<int64_t>(Math_IRandom(-3)));
    EXPECT_EQ(seen, (std::set<int64_t>{-3, -2, -1, 0}));

    seen.clear();
    // At the limits of int64_t, adding one to the upper bound would overflow, so both ends are
    // tried with a range of two values.
    for (int k = 0; k < 200; ++k) seen.insert(Random_IRandomRange(INT64_MAX, INT64_MAX - 1));
    EXPECT_EQ(seen, (std::set<int64_t>{INT64_MAX - 1, INT64_MAX}));

    seen.clear();
    for (int k = 0; k < 200; ++k) seen.insert(Random_IRandomRange(INT64_MIN, INT64_MIN + 1));
    EXPECT_EQ(seen, (std::set<int64_t>{INT64_MIN, INT64_MIN + 1}));

    for (int k = 0; k < 50; ++k) {
        EXPECT_GE(Random_IRandom(INT64_MAX), 0);
        EXPECT_LE(Random_IRandom(INT64_MIN), 0);
        EXPECT_LE(Random_Int64Below(INT64_MIN), 0);
        EXPECT_GE(Math_IRandom(INT64_MAX), 0.0);
        EXPECT_LT(Random_IntBelow(INT32_MIN), 0x80000000u);
        EXPECT_EQ(Math_RandomRange(3, 3), 3.0);
        EXPECT_EQ(Math_Random(0), 0.0);
        // A negative bound turns the half-open range around: 0 can be drawn, -2 cannot.
        double r = Math_Random(-2);
        EXPECT_TRUE(r > -2.0 && r <= 0.0) << r;
    }
}

TEST(Random, SaveAndRestoreRepeatTheDraws) {
    Random_SetSeed(77);
    // One draw moves the state away from a freshly seeded one, so restoring cannot pass by merely
    // seeding again.
    Random_Next();
    RandomState saved;
    Random_SaveState(&saved);
    std::vector<uint32_t> first;
    for (int k = 0; k < 40; ++k) first.push_back(Random_Next());
    Random_RestoreState(&saved);
    for (int k = 0; k < 40; ++k) EXPECT_EQ(Random_Next(), first[k]) << k;
    EXPECT_EQ(Random_GetSeed(), 77u);

    // A record read back from a file may carry any index; it must not send draws out of the words.
    saved.index = 0xFFFFFFF3u;
    Random_RestoreState(&saved);
    RandomState restored;
    Random_SaveState(&restored);
    EXPECT_LT(restored.index, 16u);
}

TEST(Random, ClockSeed) {
    // The time is passed in, so the results are fixed. Negative times and times wider than 32 bits
    // must also give a 32-bit seed, for example 1 for -1.
    const struct {
        int64_t t;
        uint32_t seed;
    } cases[] = {
        {0, 0},
        {0x0123456789ABCDEF, 1193319165u},
        {-1, 1},
        {-123456789012345, 1500957132u},
        {1700000000123456, 979776580u},
    };
    for (const auto& c : cases) EXPECT_EQ(Random_ClockSeed(c.t), c.seed) << c.t;
}

TEST(Random, SeedLockReportsItsPreviousValue) {
    EXPECT_FALSE(Random_SeedLocked());
    EXPECT_FALSE(Random_SetSeedLocked(true));
    EXPECT_TRUE(Random_SeedLocked());
    // Unlocking returns the true set above and also leaves the flag clear for whatever test runs
    // next in the process.
    EXPECT_TRUE(Random_SetSeedLocked(false));
    EXPECT_FALSE(Random_SeedLocked());
}

}  // namespace
