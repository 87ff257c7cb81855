/*
 * Checks the arithmetic behind the math builtins by calling the Math_ functions directly, with no
 * function table or runtime values in between. Most tests are tables whose results are computed
 * while the table is built and compared in a loop afterwards. Many comparisons are exact, down to
 * the last digit, so a change in the order of operations or in float precision can show up as a
 * failure. The inverse sine and cosine checks rely on the shared epsilon, which the one test that
 * changes it puts back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "functions/MathCore.h"
#include "runtime/values/MathEpsilon.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Exact comparison that also matches NaN with NaN and tells -0 from 0.
void ExpectSame(double actual, double expected, const char* name) {
    // Handled apart because NaN is not equal to itself and EXPECT_EQ would reject a correct NaN.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << name << ": " << actual;
        return;
    }
    EXPECT_EQ(actual, expected) << name;
    // 0.0 and -0.0 compare equal, so only the sign bit can tell them apart. This is what catches a
    // rounding of -0.5 that gives -0.
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << name << ": sign of zero";
}

TEST(MathCore, RoundingSignAndFraction) {
    // Ties go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2. Frac cuts toward zero,
    // so -3.75 leaves -0.75 and not 0.25. A NaN passes through clamp unchanged, while sign turns
    // it into -1.
    const struct {
        const char* name;
        double actual, expected;
    } cases[] = {
        {"round 0.5 to even", Math_Round(0.5), 0.0},
        {"round 1.5 to even", Math_Round(1.5), 2.0},
        {"round 2.5 to even", Math_Round(2.5), 2.0},
        {"round 3.5 to even", Math_Round(3.5), 4.0},
        {"round -0.5 gives 0, not -0", Math_Round(-0.5), 0.0},
        {"round -2.5 to even", Math_Round(-2.5), -2.0},
        {"round -2.6", Math_Round(-2.6), -3.0},
        {"round infinity", Math_Round(-kInf), -kInf},
        {"round NaN", Math_Round(kNaN), kNaN},
        {"round beyond int64 is already whole", Math_Round(1e20), 1e20},
        {"sign -0", Math_Sign(-0.0), 0.0},
        {"sign NaN", Math_Sign(kNaN), -1.0},
        {"sign positive", Math_Sign(1e-300), 1.0},
        {"frac keeps the sign", Math_Frac(-3.75), -0.75},
        {"frac -1.25", Math_Frac(-1.25), -0.25},
        {"abs -0", Math_Abs(-0.0), 0.0},
        {"log2 8", Math_Log2(8), 3.0},
        {"logn base first", Math_LogN(2, 8), 3.0},
        {"clamp lo above hi gives hi", Math_Clamp(5, 10, 1), 1.0},
        {"clamp below", Math_Clamp(0, 1, 10), 1.0},
        {"clamp above", Math_Clamp(15, 1, 10), 10.0},
        {"clamp NaN stays NaN", Math_Clamp(kNaN, 1, 10), kNaN},
        {"lerp", Math_Lerp(10, 20, 0.25), 12.5},
        {"lerp extrapolates", Math_Lerp(0, 10, 2), 20.0},
    };
    for (const auto& c : cases) ExpectSame(c.actual, c.expected, c.name);
}

TEST(MathCore, DoubleToInt64SaturatesAndZeroesNaN) {
    // Fractions are cut toward zero, so -2.9 gives -2. In C++, converting a double outside the
    // int64 range is undefined, so such values must be caught before the cast. -0x1p63 is exactly
    // INT64_MIN and still fits, whereas the positive 2^63 would be one more than INT64_MAX.
    const struct {
        double x;
        int64_t expected;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {kNaN, 0}, {1e19, INT64_MAX}, {kInf, INT64_MAX},
        {-1e19, INT64_MIN}, {-0x1p63, INT64_MIN}, {0x1p62, int64_t(1) << 62},
    };
    for (const auto& c : cases) EXPECT_EQ(Math_DoubleToInt64(c.x), c.expected) << c.x;
}

TEST(MathCore, DegreesAndCheckedFunctions) {
    EXPECT_EQ(Math_DSin(90), 1.0);
    EXPECT_EQ(Math_DCos(180), -1.0);
    EXPECT_EQ(Math_DSin(30), 0.49999999999999994);  // x × π / 180, not a table of exact angles
    EXPECT_EQ(Math_DArcTan2(1, 1), 45.0);
    EXPECT_EQ(Math_DegToRad(180), kMathPi);
    EXPECT_EQ(Math_RadToDeg(kMathPi), 180.0);

    // A null error means success; with an error the value is 0. The rows assume the starting
    // epsilon of 0.00001: 1.000001 is over the limit by less than that and counts as 1, giving
    // half of pi for arcsin, while 1.1 is rejected. The long decimals are the exact results of
    // converting radians to degrees, not round angles.
    const struct {
        const char* name;
        MathResult result;
        double value;
        const char* error;
    } cases[] = {
        {"sqrt", Math_Sqrt(6.25), 2.5, nullptr},
        {"sqrt of a negative", Math_Sqrt(-1), 0.0, "Cannot apply sqrt to negative number."},
        {"sqrt of NaN", Math_Sqrt(kNaN), 0.0, "Cannot apply sqrt to NaN"},
        {"arcsin within epsilon", Math_ArcSin(1.000001f), kMathPi / 2, nullptr},
        {"arcsin outside", Math_ArcSin(1.1f), 0.0, "Error in function arcsin()."},
        {"arcsin of NaN", Math_ArcSin(std::numeric_limits<float>::quiet_NaN()), 0.0, "Error in function arcsin()."},
        {"arccos within epsilon", Math_ArcCos(-1.000001), kMathPi, nullptr},
        {"arccos outside", Math_ArcCos(-1.1), 0.0, "Error in function arccos()."},
        {"darcsin", Math_DArcSin(0.5), 30.000000000000004, nullptr},
        {"darcsin outside", Math_DArcSin(2), 0.0, "Error in function arcsin()."},
        {"darccos", Math_DArcCos(0.5), 60.00000000000001, nullptr},
        {"darccos outside", Math_DArcCos(-2), 0.0, "Error in function arccos()."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.value, c.value) << c.name;
        if (c.error) EXPECT_STREQ(c.result.error, c.error) << c.name;
        else EXPECT_EQ(c.result.error, nullptr) << c.name;
    }
}

TEST(MathCore, EpsilonRules) {
    // Kept so that it can be put back at the end. The check on the next line also fails if an
    // earlier test in the same process left another value behind.
    const double start = Math_GetEpsilon();
    EXPECT_EQ(start, 0.00001);
    Math_SetEpsilon(0);
    EXPECT_EQ(Math_GetEpsilon(), 1e-11);
    for (double ignored : {2.0, 1.0, -0.5, kNaN}) {
        Math_SetEpsilon(ignored);
        EXPECT_EQ(Math_GetEpsilon(), 1e-11) << ignored;
    }
    Math_SetEpsilon(0.25);
    EXPECT_EQ(Math_GetEpsilon(), 0.25);
    // 1.2 lies within 1 + 0.25 and is accepted now, though the starting epsilon would reject it.
    EXPECT_EQ(Math_ArcSin(1.2f).error, nullptr);  // the domain check follows the epsilon
    Math_SetEpsilon(start);
}

TEST(MathCore, MinMaxMeanMedian) {
    const std::vector<double> threes = {3, 3.0, 2};
    EXPECT_EQ(Math_MaxIndex(threes), 0u);  // the first of equal values wins
    EXPECT_EQ(Math_MinIndex(std::vector<double>{2, 1, 1}), 1u);
    // An empty list also gives index 0, which names no element, so a caller has to check for
    // emptiness before using the index.
    EXPECT_EQ(Math_MaxIndex({}), 0u);
    EXPECT_EQ(Math_Mean(std::vector<double>{1, 2, 6}), 3.0);
    EXPECT_EQ(Math_Mean({}), 0.0);

    // The median is the sorted value at index count / 2. For 4, 1, 3, 2 that is index 2 of 1, 2,
    // 3, 4, hence 3. With three numbers and four NaNs sorted last, index 3 is the first NaN, so
    // the median is NaN.
    const struct {
        const char* name;
        std::vector<double> values;
        double median;
    } cases[] = {
        {"even count takes the upper middle", {4, 1, 3, 2}, 3},
        {"odd count", {9, -1, 5}, 5},
        {"single", {7}, 7},
        {"empty", {}, 0},
        {"NaN sorts last", {kNaN, 1, 2}, 2},
        {"NaNs everywhere", {kNaN, 5, kNaN, 1, kNaN, 3, kNaN}, kNaN},
    };
    // Takes a copy of the row, not a const reference as in the other loops, so the vector given to
    // Math_Median is modifiable and the table stays as written.
    for (auto c : cases) ExpectSame(Math_Median(c.values), c.median, c.name);
}

TEST(MathCore, ScreenGeometry) {
    // The y axis points down the screen while angles run counterclockwise, so a target at y + 10
    // lies at 270 degrees. The lengthdir results lose a tiny excess over a whole number, as in
    // 4.00003 to 4, which also hides the rounding error of a cosine at 90 degrees; 3.99999 is left
    // alone. Angle differences are brought into a half turn either way: 10 - 350 is -340, which
    // becomes 20.
    const struct {
        const char* name;
        // Both sides are floats, so expected values such as 3.99999f are rounded in the same way
        // as the results and can be compared exactly.
        float actual, expected;
    } cases[] = {
        {"direction straight down", Math_PointDirection(0, 0, 0, 10), 270},
        {"direction straight up", Math_PointDirection(0, 0, 0, -5), 90},
        {"direction up-right", Math_PointDirection(0, 0, 10, -10), 45},
        {"direction down-right", Math_PointDirection(0, 0, 1, 1), 315},
        {"direction left", Math_PointDirection(0, 0, -1, 0), 180},
        {"direction right", Math_PointDirection(2, 2, 7, 2), 0},
        {"direction to itself", Math_PointDirection(3, 3, 3, 3), 0},
        {"lengthdir_x at 90 snaps to 0", Math_LengthdirX(10, 90), 0},
        {"lengthdir_y at 90 is up", Math_LengthdirY(10, 90), -10},
        {"lengthdir_y at 270 is down", Math_LengthdirY(10, 270), 10},
        {"lengthdir_x at 180", Math_LengthdirX(10, 180), -10},
        {"cut of a near whole", Math_LengthdirX(4.00003f, 0), 4},
        {"cut of a negative near whole", Math_LengthdirX(-2.00005f, 0), -2},
        {"no cut below a whole", Math_LengthdirX(3.99999f, 0), 3.99999f},
        {"no cut of a real fraction", Math_LengthdirX(10, 60), 10 * std::cos(60 * kMathPiF / 180)},
        {"angle difference", Math_AngleDifference(10, 350), 20},
        {"angle difference back", Math_AngleDifference(350, 10), -20},
        {"angle difference beyond a turn", Math_AngleDifference(730, 0), 10},
        {"distance", Math_PointDistance(1, 1, 4, 5), 5},
        {"distance 3d", Math_PointDistance3D(0, 0, 0, 2, 3, 6), 7},
        {"normalised dot of perpendiculars", Math_DotProductNormalised(1, 0, 0, 1), 0},
        {"normalised dot of parallels", Math_DotProductNormalised(2, 0, 3, 0), 1},
        {"normalised dot 3d", Math_DotProduct3DNormalised(0, 0, 2, 0, 0, -5), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
    // A vector of length zero has no direction: the division by its length is 0 / 0, which gives
    // NaN and no report.
    EXPECT_TRUE(std::isnan(Math_DotProductNormalised(0, 0, 1, 1)));
    EXPECT_EQ(Math_DotProduct(1, 2, 3, 4), 11.0);
    // 1 × 4 + 2 × 5 + 3 × 6 = 32: the first three arguments are one vector and the last three the
    // other, not alternating pairs.
    EXPECT_EQ(Math_DotProduct3D(1, 2, 3, 4, 5, 6), 32.0);
}

}  // namespace
