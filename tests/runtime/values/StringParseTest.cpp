/*
 * Tests the conversion of text to numbers and bools, and two character tests. The String_Parse
 * functions return whether the text could be read and store the value through a pointer. The
 * String_To functions return the value itself, 0 or false on failure, and signal the failure
 * through a flag and, if asked, a report line that ReportCapture collects.
 */
#include "runtime/values/StringParse.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Numbers are read from the front of the text and whatever follows is ignored, so "1,5" gives 1
// and "  -3.5e2xyz" gives -350. A prefix such as "0b" or "ref " needs a valid number after it,
// otherwise the whole text fails.
TEST(StringParse, Numbers) {
    const struct {
        const char* text;
        bool parsed;
        double number;
    } cases[] = {
        {"12", true, 12},       {"  -3.5e2xyz", true, -350}, {"0b101", true, 5},  {"0b", false, 0},
        {"0b2", false, 0},      {"ref 12", true, 12},        {"ref x", false, 0}, {"0x1A", true, 26},
        {"", false, 0},         {"abc", false, 0},           {".5", true, 0.5},   {"1,5", true, 1},
    };
    for (const auto& c : cases) {
        double number = -1;
        EXPECT_EQ(String_ParseNumber(c.text, &number), c.parsed) << c.text;
        if (c.parsed) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
    double number = 0;
    ASSERT_TRUE(String_ParseNumber("inf", &number));
    EXPECT_TRUE(std::isinf(number));
}

// Values outside the target type are clamped instead of wrapped, and still count as parsed:
// 3000000000 becomes INT32_MAX as an int32 but is kept whole as an int64.
TEST(StringParse, Integers) {
    const struct {
        const char* text;
        bool parsed;
        int32_t int32;
        int64_t int64;
    } cases[] = {
        {"42", true, 42, 42},
        {" -17 apples", true, -17, -17},
        {"0b1111", true, 15, 15},
        {"3000000000", true, INT32_MAX, 3000000000},
        {"-3000000000", true, INT32_MIN, -3000000000},
        {"99999999999999999999", true, INT32_MAX, INT64_MAX},
        {"2.9", true, 2, 2},
        {"x1", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t int32 = 0;
        int64_t int64 = 0;
        EXPECT_EQ(String_ParseInt32(c.text, &int32), c.parsed) << c.text;
        EXPECT_EQ(String_ParseInt64(c.text, &int64), c.parsed) << c.text;
        if (!c.parsed) continue;
        EXPECT_EQ(int32, c.int32) << c.text;
        EXPECT_EQ(int64, c.int64) << c.text;
    }
}

// A number is true above 0.5, so 0.5 itself is false. Words match in any case but must be the
// whole text, unlike numbers, which may have a tail.
TEST(StringParse, Bools) {
    const struct {
        const char* text;
        bool parsed;
        bool truth;
    } cases[] = {
        {"TRUE", true, true}, {"fAlSe", true, false}, {"0.5", true, false}, {"0.51", true, true},
        {"yes", false, false}, {"true!", false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        // Starting from the opposite of the expected value exposes a parse that returns true
        // without storing a result.
        bool truth = !c.truth;
        EXPECT_EQ(String_ParseBool(c.text, &truth), c.parsed) << c.text;
        if (c.parsed) {
            EXPECT_EQ(truth, c.truth) << c.text;
        }
    }
}

TEST(StringParse, ConversionParsesReportOnlyWhenAsked) {
    ReportCapture capture;
    bool failed = false;
    EXPECT_EQ(String_ToInt64("0b101", true, &failed), 5);
    EXPECT_EQ(String_ToInt64("12ab", true, &failed), 12);
    EXPECT_EQ(String_ToReal("2.5", true, &failed), 2.5);
    EXPECT_TRUE(String_ToBool("TRUE", true, &failed));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(capture.Lines().empty());

    // With reporting off, the flag is the sole sign that this 0 stands for a failure and not for a
    // parsed zero.
    EXPECT_EQ(String_ToInt64("ab", false, &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(capture.Lines().empty());

    // Cleared so that the check below depends on the next three calls and not on the failure
    // above.
    failed = false;
    EXPECT_EQ(String_ToInt64("ab", true, &failed), 0);
    EXPECT_EQ(String_ToReal("cd", true, &failed), 0.0);
    EXPECT_FALSE(String_ToBool("yes", true, &failed));
    EXPECT_TRUE(failed);
    // The lines are compared as a whole, so their order and number count too. String_ToReal calls
    // its type "float" in the report.
    const std::vector<std::string> expected = {
        "ERROR!!! :: unable to convert string \"ab\" to int64\n",
        "ERROR!!! :: unable to convert string \"cd\" to float\n",
        "ERROR!!! :: unable to convert string \"yes\" to bool\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

// This set is wider than blanks: it also takes in 0x0903, the surrogate 0xD800 and the private use
// characters 0xE000 and 0x10FFFD. It leaves out 133 (0x85), which UTF8_IsWhitespace accepts, so
// the two functions are not interchangeable.
TEST(StringParse, WhiteSpaceCodePoints) {
    for (uint32_t cp : {32u, 9u, 13u, 160u, 0x1680u, 0x2000u, 0x2028u, 0x2029u, 0x3000u, 0xFEFFu, 0x0903u, 0xD800u,
                        0xE000u, 0x10FFFDu})
        EXPECT_TRUE(String_IsWhiteSpace(cp)) << std::hex << cp;
    for (uint32_t cp : {0u, 8u, 14u, 31u, 97u, 127u, 133u, 159u, 0x41u, 0x4E00u, 0xFFFDu, 0x10FFFEu, 0x110000u})
        EXPECT_FALSE(String_IsWhiteSpace(cp)) << std::hex << cp;
}

// The second argument limits which digit values count: with 8, '7' passes and '8' does not, and
// with 0 not even '0' does.
TEST(StringParse, HexDigitsAmongTheFirstN) {
    EXPECT_TRUE(String_IsHexDigit('f', 16));
    EXPECT_TRUE(String_IsHexDigit('F', 16));
    EXPECT_TRUE(String_IsHexDigit('7', 8));
    EXPECT_FALSE(String_IsHexDigit('8', 8));
    EXPECT_FALSE(String_IsHexDigit('g', 16));
    EXPECT_FALSE(String_IsHexDigit('0', 0));
}

}  // namespace
