/*
 * Tests Double_FormatShortest, which writes a double as text into a buffer given by the caller.
 * The tests go through Shortest, which turns the returned end pointer into a string, except where
 * the buffer size itself is tested. An ndigits of 0 asks for the shortest digits that read back as
 * the same double, and a positive one for that many significant digits.
 */
#include "runtime/values/DoubleFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

// A null result becomes "(null)", which matches no expected text, so a refused format shows up as
// a mismatch. The end pointer has to stand on the terminator, because the length is taken from it.
std::string Shortest(double value, int ndigits = 0) {
    char text[400];
    char* end = Double_FormatShortest(text, value, ndigits, sizeof text);
    if (!end) return "(null)";
    EXPECT_EQ(*end, '\0');
    return std::string(text, static_cast<size_t>(end - text));
}

// The layout depends on the zeros to fill in as well as on the size: 1e21 would need 21 zeros
// after its digit and gets an exponent, while 1.5e21 needs 20 after "15" and is written out. The
// literal 9007199254740993.0 is 2^53 + 1, which a double cannot hold, so it is already
// 9007199254740992 before formatting.
TEST(DoubleFormat, LayoutOfShortestDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {100, "100"},
        {123.456, "123.456"},
        {-2.5, "-2.5"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {1.5e22, "1.5e+22"},
        {1e-6, "0.000001"},
        {1.25e-6, "0.00000125"},
        {1e-7, "1e-7"},
        {-1.5e-7, "-1.5e-7"},
        {5e-324, "5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {9007199254740993.0, "9007199254740992"},
        {-0.0, "-0"},
        {0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shortest(c.value), c.text) << c.text;
}

TEST(DoubleFormat, SignificantDigitsAreCorrectlyRoundedWithoutTrailingZeros) {
    EXPECT_EQ(Shortest(2.0 / 3.0, 3), "0.667");
    EXPECT_EQ(Shortest(1.0, 5), "1");
    // Rounding to two digits gives 12, and zeros then fill the places up to the decimal point.
    EXPECT_EQ(Shortest(123456.0, 2), "120000");
    EXPECT_EQ(Shortest(0.1, 20), "0.10000000000000000555");
}

TEST(DoubleFormat, EveryFiniteDoubleReadsBackToTheSameBits) {
    // The fixed seed gives the same bit patterns in each run, so a mismatch can be reproduced.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 200000; ++i) {
        const double value = std::bit_cast<double>(random());
        // Infinity minus itself is NaN, which differs from 0.0, so the second test skips the
        // infinities as the first skips NaN.
        if (value != value || value - value != 0.0) continue;
        const std::string text = Shortest(value);
        // Comparing bits instead of values also tells -0 from 0.
        EXPECT_EQ(std::bit_cast<uint64_t>(std::strtod(text.c_str(), nullptr)), std::bit_cast<uint64_t>(value)) << text;
    }
}

TEST(DoubleFormat, TextsThatDoNotFitGiveNull) {
    char text[32];
    for (double value : {0.0, 1.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(Double_FormatShortest(text, value, 0, 9), nullptr) << value;
    // The size check counts the digits asked for.
    EXPECT_EQ(Double_FormatShortest(text, 1.0, 20, 29), nullptr);
    // Large enough for the check but not for the text.
    EXPECT_EQ(Double_FormatShortest(text, 0.1 + 0.2, 0, 12), nullptr);
    // The text of 1e20 has 21 characters, so 22 bytes are the least that also hold the terminator.
    EXPECT_EQ(Double_FormatShortest(text, 1e20, 0, 21), nullptr);
    EXPECT_NE(Double_FormatShortest(text, 1e20, 0, 22), nullptr);
}

}  // namespace
