/*
 * Checks the byte size reported for each buffer type code and the conversion between floating
 * point and 16-bit half floats, first on chosen edge values, then over the whole 16-bit range.
 */
#include "data/buffers/BufferDataType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

TEST(BufferDataType, SizesByCode) {
    // The array index is the type code; 0 stands for codes without a fixed size, such as 11.
    const int expected[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0, 0};
    for (int code = 0; code < int(std::size(expected)); ++code) {
        EXPECT_EQ(BufferDataType_Size(code), expected[code]) << "code " << code;
    }
    EXPECT_EQ(BufferDataType_Size(-1), 0);
}

TEST(BufferDataType, FloatToHalf) {
    struct Case { double value; uint16_t half; };
    const Case cases[] = {
        {1.0, 0x3C00},
        {65504.0, 0x7BFF},                        // largest normal
        {65520.0, 0x7C00},                        // rounds up into infinity
        {70000.0, 0x7C00},
        {1e300, 0x7C00},                          // beyond single precision
        {-INFINITY, 0xFC00},
        {1.0 + 0x1p-11, 0x3C01},                  // the dropped half rounds away from zero
        {1.0 + 0x1p-12, 0x3C00},
        {0.00001, 0x00A7},                        // subnormal, truncated
        {1e-15, 0x0000},
        {-0.0, 0x8000},
        {-2.0, 0xC000},
        {NAN, 0x7E00},
    };
    for (const Case& c : cases) EXPECT_EQ(Float_ToHalf(c.value), c.half) << c.value;
}

TEST(BufferDataType, EveryHalfPatternSurvivesARoundTrip) {
    // The counter is 32 bits wide because a uint16_t cannot exceed 0xFFFF, so the loop would not
    // end.
    for (uint32_t pattern = 0; pattern <= 0xFFFF; ++pattern) {
        float value = Half_ToFloat(uint16_t(pattern));
        // A full exponent with a non-zero mantissa is NaN; 0x7C00 and 0xFC00 are infinities and
        // must round-trip exactly.
        bool nan = (pattern & 0x7C00) == 0x7C00 && (pattern & 0x3FF);
        if (nan) {
            EXPECT_TRUE(std::isnan(value)) << std::hex << pattern;
        } else {
            ASSERT_EQ(Float_ToHalf(value), pattern) << std::hex << pattern;
        }
    }
    EXPECT_EQ(Half_ToFloat(0x0001), 0x1p-24f);
    EXPECT_EQ(Half_ToFloat(0x7BFF), 65504.0f);
}

}  // namespace
