/*
 * Checks how ArrayRange_Make turns a script's offset and length into a start, a count and a step
 * for an array of five items. Each case gives the raw doubles and the expected range.
 * Out-of-range, infinite and NaN input must still give a usable range.
 */
#include "functions/ArrayRange.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ArrayRange, OffsetsAndLengthsOverFiveItems) {
    // A negative length walks down from the start: offset 1 with length -9 covers items 1 and 0,
    // so the count is 2. When the offset lies past the end, the backward walk starts at 5, and 5
    // down to 0 makes 6.
    const struct {
        const char* what;
        double offset;
        double length;
        ArrayRange range;
    } cases[] = {
        {"everything", 0, 5, {0, 5, 1}},
        {"a length past the end is cut", 3, 9, {3, 2, 1}},
        {"an offset past the end walks nothing", 7, 2, {5, 0, 1}},
        {"-1 is the last item", -1, 5, {4, 1, 1}},
        {"an offset before the start counts from 0", -9, 2, {0, 2, 1}},
        {"fractions are cut", 1.9, 2.9, {1, 2, 1}},
        {"a negative length walks back", 3, -2, {3, 2, -1}},
        {"back past the start stops at it", 1, -9, {1, 2, -1}},
        {"back from past the end starts one past the last", 9, -2, {5, 2, -1}},
        {"huge values stay in range", 1e300, -1e300, {5, 6, -1}},
        {"infinities too", -kInf, kInf, {0, 5, 1}},
        {"a NaN offset is 0", kNaN, 1, {0, 1, 1}},
        {"a NaN length walks nothing", 2, kNaN, {2, 0, 1}},
    };
    for (const auto& c : cases) {
        const ArrayRange range = ArrayRange_Make(c.offset, c.length, 5);
        EXPECT_EQ(range.start, c.range.start) << c.what;
        EXPECT_EQ(range.count, c.range.count) << c.what;
        EXPECT_EQ(range.step, c.range.step) << c.what;
    }
}

}  // namespace
