/*
 * Calls the math and random builtins by name and checks registration, argument order, precision,
 * error reports and the handling of string references. The arithmetic itself is covered by the
 * MathCore tests; here tables of rows feed arguments through Call and compare the answer. Call
 * hands back a reference to an answer that the next call replaces, so a test must finish with one
 * answer before asking for another. The epsilon, the seed and the seed lock are shared by the
 * whole process, and for that reason the fixture resets the epsilon and the lock after a test.
 */
#include "functions/MathBuiltins.h"

#include "functions/MathCore.h"
#include "functions/Random.h"
#include "runtime/values/MathEpsilon.h"

#include "BuiltinCalls.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Used as an expected value in the table below, it means that the answer must be NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class MathBuiltins : public BuiltinCalls {
protected:
    void SetUp() override {
        BuiltinCalls::SetUp();
        Function_Math_Init();
    }
    // The epsilon and the seed lock outlive a test, so both go back to their starting values here;
    // a test that fails halfway cannot pass its settings on. The seed itself is not restored, so
    // tests that depend on it set it first.
    void TearDown() override {
        Math_SetEpsilon(0.00001);
        Random_SetSeedLocked(false);
        BuiltinCalls::TearDown();
    }
};

TEST_F(MathBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    // The order of the rows is part of the check. Spelling variants such as randomize and
    // randomise are separate entries, and -1 marks the functions that take any number of
    // arguments.
    const Registration expected[] = {
        {"random", 1}, {"random_range", 2}, {"irandom", 1}, {"irandom_range", 2}, {"choose", -1},
        {"random_set_seed", 1}, {"random_get_seed", 0}, {"randomize", 0}, {"randomise", 0},
        {"abs", 1}, {"round", 1}, {"floor", 1}, {"ceil", 1}, {"frac", 1}, {"sign", 1}, {"sqrt", 1}, {"sqr", 1},
        {"exp", 1}, {"ln", 1}, {"log10", 1}, {"log2", 1}, {"logn", 2}, {"power", 2}, {"sin", 1}, {"cos", 1},
        {"tan", 1}, {"arctan", 1}, {"arctan2", 2}, {"arcsin", 1}, {"arccos", 1}, {"dsin", 1}, {"dcos", 1},
        {"dtan", 1}, {"darcsin", 1}, {"darccos", 1}, {"darctan", 1}, {"darctan2", 2}, {"degtorad", 1},
        {"radtodeg", 1}, {"min", -1}, {"max", -1}, {"mean", -1}, {"median", -1}, {"clamp", 3}, {"lerp", 3},
        {"point_distance", 4}, {"point_distance_3d", 6}, {"point_direction", 4}, {"lengthdir_x", 2},
        {"lengthdir_y", 2}, {"angle_difference", 1}, {"dot_product", 4}, {"dot_product_3d", 6},
        {"dot_product_normalised", 4}, {"dot_product_normalized", 4}, {"dot_product_3d_normalised", 6},
        {"dot_product_3d_normalized", 6}, {"math_set_epsilon", 1}, {"math_get_epsilon", 0},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(MathBuiltins, ArgumentsReachTheRuleInOrderAndInTheirPrecision) {
    // The arguments are chosen so that a swapped order or a wrong precision changes the result:
    // logn(2, 8) is 3 but logn(8, 2) would be a third. arcsin(0.1) must equal the arcsine of 0.1f,
    // which shows that its argument is narrowed to float, while arccos keeps the double. clamp(5,
    // 10, 1) first rises to 10 and is then capped at 1.
    const struct {
        const char* what;
        const char* name;
        std::vector<double> args;
        double expected;
        // A tolerance of 0 demands an exact match; the small ones leave room for rounding in the
        // last digits.
        double tolerance;
    } cases[] = {
        {"abs", "abs", {-2.5}, 2.5, 0},
        {"round ties to even", "round", {2.5}, 2.0, 0},
        {"floor goes down", "floor", {-1.5}, -2.0, 0},
        {"ceil goes up", "ceil", {-1.5}, -1.0, 0},
        {"frac keeps the sign", "frac", {-3.75}, -0.75, 0},
        {"sign of NaN", "sign", {kNaN}, -1.0, 0},
        {"sqr", "sqr", {-3}, 9.0, 0},
        {"sqrt", "sqrt", {6.25}, 2.5, 0},
        {"log2", "log2", {8}, 3.0, 1e-12},
        {"logn takes the base first", "logn", {2, 8}, 3.0, 1e-12},
        {"power raises the first to the second", "power", {2, 10}, 1024.0, 0},
        {"arctan2 takes y first", "arctan2", {1, 0}, kMathPi / 2, 0},
        {"darctan2 takes y first", "darctan2", {1, 0}, 90.0, 1e-12},
        {"dsin in degrees", "dsin", {90}, 1.0, 1e-12},
        {"degtorad", "degtorad", {180}, kMathPi, 1e-12},
        {"radtodeg", "radtodeg", {kMathPi}, 180.0, 1e-12},
        {"arcsin accepts 1 within the epsilon", "arcsin", {1.000001}, kMathPi / 2, 0},
        {"arcsin in single precision", "arcsin", {0.1}, std::asin(static_cast<double>(0.1f)), 0},
        {"arccos in double precision", "arccos", {0.1}, std::acos(0.1), 0},
        {"darccos in degrees", "darccos", {-1}, 180.0, 1e-12},
        {"clamp reads value, low, high", "clamp", {0, 1, 10}, 1.0, 0},
        {"clamp with low above high gives high", "clamp", {5, 10, 1}, 1.0, 0},
        {"lerp reads a, b, t", "lerp", {10, 20, 0.25}, 12.5, 0},
        {"mean", "mean", {1, 2, 3, 6}, 3.0, 0},
        {"mean of nothing", "mean", {}, 0.0, 0},
        {"median takes the upper middle", "median", {4, 1, 3, 2}, 3.0, 0},
        {"median of nothing", "median", {}, 0.0, 0},
        {"mean beyond the stack buffer", "mean", std::vector<double>(40, 2.5), 2.5, 0},
        {"point_distance in single precision", "point_distance", {0, 0, 1, 1}, std::sqrt(2.0f), 0},
        {"point_distance_3d", "point_distance_3d", {0, 0, 0, 2, 3, 6}, 7.0, 0},
        {"point_direction straight down", "point_direction", {0, 0, 0, 10}, 270.0, 0},
        {"point_direction up and right", "point_direction", {0, 0, 10, -10}, 45.0, 1e-4},
        {"lengthdir_x reads length, direction", "lengthdir_x", {10, 90}, 0.0, 0},
        {"lengthdir_y points up the screen", "lengthdir_y", {10, 90}, -10.0, 0},
        {"angle_difference reads two arguments", "angle_difference", {10, 350}, 20.0, 0},
        {"dot_product", "dot_product", {1, 2, 3, 4}, 11.0, 0},
        {"dot_product_3d", "dot_product_3d", {1, 2, 3, 4, 5, 6}, 32.0, 0},
        {"dot_product_normalised", "dot_product_normalised", {3, 0, 0, 5}, 0.0, 0},
        {"dot_product_normalized of a zero vector", "dot_product_normalized", {0, 0, 1, 0}, kNaN, 0},
        {"dot_product_3d_normalized", "dot_product_3d_normalized", {1, 0, 0, 2, 0, 0}, 1.0, 0},
        {"random(0)", "random", {0}, 0.0, 0},
        {"random_range of equal ends", "random_range", {3, 3}, 3.0, 0},
        {"irandom(0)", "irandom", {0}, 0.0, 0},
        {"math_get_epsilon at start", "math_get_epsilon", {}, 0.00001, 0},
    };
    for (const auto& c : cases) {
        // Built per row because the argument count varies from none to 40, the largest row being
        // there to go beyond the stack buffer.
        std::vector<RValue> args(c.args.size());
        for (size_t i = 0; i < args.size(); ++i) Value_InitReal(&args[i], c.args[i]);
        const RValue& answer = Call(c.name, args);
        // Stops the test on a wrong kind, since the real field read below has no meaning for other
        // kinds.
        ASSERT_EQ(Value_Kind(&answer), VALUE_REAL) << c.what;
        // NaN needs its own branch: a difference with NaN is NaN, so EXPECT_NEAR would fail even
        // for the right answer.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(answer.real)) << c.what << ": " << answer.real;
        } else {
            EXPECT_NEAR(answer.real, c.expected, c.tolerance) << c.what;
        }
    }
}

TEST_F(MathBuiltins, ReportsNameTheProblemAndLeaveTheFallback) {
    const struct {
        const char* what;
        const char* name;
        std::vector<RValue> args;
        // Holds only the message; the common prefix and the line break are added in the loop. The
        // degree versions darcsin and darccos report under the names arcsin and arccos.
        std::string report;
        // After a report the calculation goes on with 0 in place of the unreadable argument.
        // point_distance then measures from (0, 0) to (3, 4) and gives 5, mean averages 1 and 0 to
        // 0.5, and angle_difference(20, 0) gives 20. A failed domain check answers 0.
        double expected;
    } cases[] = {
        {"sqrt(-1)", "sqrt", {RealValue(-1)}, "Cannot apply sqrt to negative number.", 0},
        {"sqrt(NaN)", "sqrt", {RealValue(kNaN)}, "Cannot apply sqrt to NaN", 0},
        {"arcsin(1.1)", "arcsin", {RealValue(1.1)}, "Error in function arcsin().", 0},
        {"darcsin(-2)", "darcsin", {RealValue(-2)}, "Error in function arcsin().", 0},
        {"arccos(2)", "arccos", {RealValue(2)}, "Error in function arccos().", 0},
        {"darccos(1.5)", "darccos", {RealValue(1.5)}, "Error in function arccos().", 0},
        {"a text where point_distance wants a float", "point_distance",
         {StringValue("a"), RealValue(0), RealValue(3), RealValue(4)},
         "point_distance argument 1 incorrect type (string) expecting a Number (TVGF)", 5},
        {"angle_difference reads its second argument", "angle_difference", {RealValue(20), StringValue("b")},
         "angle_difference argument 2 incorrect type (string) expecting a Number (TVGF)", 20},
        {"a text where mean wants a real", "mean", {RealValue(1), StringValue("x")},
         "mean argument 2 incorrect type (string) expecting a Number (TVGR)", 0.5},
        {"a text where irandom wants an integer", "irandom", {StringValue("x")},
         "irandom argument 1 incorrect type (string) expecting a Number", 0},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args = c.args;
        // A new capture for each row, compared as a whole list, proves that the call made exactly
        // one report and not merely that the right one was among several.
        ReportCapture capture;
        const RValue& answer = Call(c.name, args);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: " + c.report + "\n"}) << c.what;
        ASSERT_EQ(Value_Kind(&answer), VALUE_REAL) << c.what;
        EXPECT_EQ(answer.real, c.expected) << c.what;
        for (RValue& arg : args) ReleaseBuilt(&arg);
    }
}

TEST_F(MathBuiltins, MinMaxAndChooseAnswerWithACopyOfAnArgument) {
    // The text 7 is compared by its numeric value and wins against 3 and 2, but the answer is the
    // string itself and not the number 7.
    RValue args[] = {RealValue(3), StringValue("7"), RealValue(2)};
    const RValue& biggest = Call("max", args);
    ASSERT_EQ(Value_Kind(&biggest), VALUE_STRING);
    // The answer shares the argument's string instead of duplicating the characters: same pointer,
    // and a count of two, one for the argument and one for the answer.
    EXPECT_EQ(biggest.str, args[1].str);
    EXPECT_EQ(args[1].str->refs, 2);
    // From this call on, biggest must no longer be read, because its answer has been released.
    const RValue& smallest = Call("min", args);
    EXPECT_EQ(args[1].str->refs, 1) << "the string answer is released by the next call";
    ASSERT_EQ(Value_Kind(&smallest), VALUE_REAL);
    EXPECT_EQ(smallest.real, 2);

    // The int32 3 and the real 3 are equal, so only the kind of the answer shows which of them was
    // picked.
    RValue ties[] = {Int32Value(3), RealValue(3), RealValue(1)};
    EXPECT_EQ(Value_Kind(&Call("max", ties)), VALUE_INT32) << "the first of equal values wins";
    // Looks at the last two values only, 3 and 1, and leaves the int32 out.
    EXPECT_EQ(Value_Kind(&Call("min", std::span(ties).last(2))), VALUE_REAL);
    const RValue& none = Call("max", {});
    ASSERT_EQ(Value_Kind(&none), VALUE_REAL);
    EXPECT_EQ(none.real, 0);

    Value_Free(&args[1]);

    RValue texts[] = {StringValue("a"), StringValue("b"), StringValue("c")};
    // Draws the index directly, then sets the same seed again so that the builtin makes the same
    // draw. The expected text is thus known without fixing a particular random number.
    Random_SetSeed(99);
    const int32_t chosen = Random_ChooseIndex(3);
    Random_SetSeed(99);
    const RValue& pick = Call("choose", texts);
    ASSERT_EQ(Value_Kind(&pick), VALUE_STRING);
    EXPECT_EQ(pick.str, texts[chosen].str);
    EXPECT_EQ(texts[chosen].str->refs, 2);
    for (RValue& text : texts) Value_Free(&text);
}

TEST_F(MathBuiltins, MaxOfOneTextReportsAndStillAnswersTheText) {
    RValue args[] = {StringValue("abc")};
    ReportCapture capture;
    // Even a single argument is checked for being a number. abc cannot be read as one, unlike the
    // 7 in the test before, so there is a report, yet the string is still the answer.
    const RValue& answer = Call("max", args);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{
                                   "ERROR!!! :: max argument 1 incorrect type (string) expecting a Number (TVGR)\n"});
    ASSERT_EQ(Value_Kind(&answer), VALUE_STRING);
    EXPECT_EQ(answer.str, args[0].str);
    Value_Free(&args[0]);
}

TEST_F(MathBuiltins, ChooseWithoutArgumentsAnswersZeroAndDrawsNothing) {
    Random_SetSeed(5);
    const RValue& answer = Call("choose", {});
    ASSERT_EQ(Value_Kind(&answer), VALUE_REAL);
    EXPECT_EQ(answer.real, 0);
    // If choose had drawn a number, the generator would be one step ahead here and this value
    // would differ from the first draw after the seed is set again.
    const uint32_t next = Random_Next();
    Random_SetSeed(5);
    EXPECT_EQ(Random_Next(), next);
}

TEST_F(MathBuiltins, SeededDrawsFollowTheGenerator) {
    EXPECT_EQ(Real("random_set_seed", {12345}), 0);
    EXPECT_EQ(Real("random_get_seed", {}), 12345);
    // Items of a braced list are evaluated from left to right, so the draws happen in the order
    // written. The list of expected values must keep the same order, as each draw moves the
    // generator on. The reversed and negative bounds are passed on as they are.
    const double drawn[] = {Real("irandom", {10}), Real("irandom", {-3}), Real("irandom_range", {5, 2}),
                            Real("random", {4}), Real("random_range", {7, 3})};

    Random_SetSeed(12345);
    const double expected[] = {static_cast<double>(Random_IRandom(10)), static_cast<double>(Random_IRandom(-3)),
                               static_cast<double>(Random_IRandomRange(5, 2)), Math_Random(4),
                               Math_RandomRange(7, 3)};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(drawn[i], expected[i]) << "draw " << i;

    // -1 wraps to 2^32 - 1, which is 4294967295, and is not read back as a negative number.
    Real("random_set_seed", {-1});
    EXPECT_EQ(Real("random_get_seed", {}), 4294967295.0) << "the seed reads as unsigned 32 bits";
}

TEST_F(MathBuiltins, LockedSeedIsReportedAndStillSet) {
    Random_SetSeedLocked(true);
    const std::vector<std::string> readOnly = {"ERROR!!! :: The random number seed is set to be read-only\n"};
    {
        // The inner block ends this capture before the loop below creates its own.
        ReportCapture capture;
        EXPECT_EQ(Real("random_set_seed", {7}), 0);
        EXPECT_EQ(capture.Lines(), readOnly);
        // The lock only causes the report: the new seed takes effect all the same.
        EXPECT_EQ(Random_GetSeed(), 7u);
    }
    for (const char* name : {"randomize", "randomise"}) {
        ReportCapture capture;
        const double seed = Real(name, {});
        // The seed is compared as a double, which holds any 32-bit integer exactly.
        EXPECT_EQ(seed, Random_GetSeed()) << name;
        EXPECT_EQ(capture.Lines(), readOnly) << name;
    }
}

TEST_F(MathBuiltins, RandomizeSeedsFromTheClockAndAnswersTheSeed) {
    Random_SetSeed(0);
    const double seed = Real("randomize", {});
    EXPECT_EQ(seed, Real("random_get_seed", {}));
    // Saves the generator as randomize left it, then seeds again with the answered number. Equal
    // state words prove that the answer is the seed really used, so a caller can store it and
    // repeat the sequence later.
    RandomState state;
    Random_SaveState(&state);
    Random_SetSeed(static_cast<uint32_t>(seed));
    RandomState reseeded;
    Random_SaveState(&reseeded);
    EXPECT_EQ(std::vector<uint32_t>(state.words, state.words + 16),
              std::vector<uint32_t>(reseeded.words, reseeded.words + 16));
}

TEST_F(MathBuiltins, EpsilonSetterKeepsItsRangeAndAnswersNothing) {
    // The rows build on one another. Setting 0 stores 1e-11, and the values 2, 1, -0.1 and NaN are
    // then ignored, so the getter keeps showing 1e-11 until 0.001 is accepted. Moving a row
    // changes what the ignored ones should show.
    const struct {
        double set;
        double expected;
    } cases[] = {{0.5, 0.5}, {0, 1e-11}, {2, 1e-11}, {1, 1e-11}, {-0.1, 1e-11}, {kNaN, 1e-11}, {0.001, 0.001}};
    for (const auto& c : cases) {
        EXPECT_EQ(Value_Kind(&Call("math_set_epsilon", {c.set})), VALUE_UNDEFINED) << c.set;
        EXPECT_EQ(Real("math_get_epsilon", {}), c.expected) << "after setting " << c.set;
    }
}

}  // namespace
