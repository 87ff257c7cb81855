#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/VideoSample.h"

namespace {

uint32_t PixelAt(const std::vector<uint8_t>& pixels, size_t index) {
    uint32_t value;
    std::memcpy(&value, pixels.data() + index * 4, 4);
    return value;
}

TEST(VideoSample, ConvertsYuvBytesByTheIntegerFormula) {
    // The first pixel's Y, the pair's two chroma bytes, and the 32-bit value
    // 0xFF000000 + X * 65536 + Y * 256 + Z (X from b1, Z from b3).
    struct Case {
        const char* name;
        uint8_t y, b1, b3;
        uint32_t pixel;
    };
    const Case cases[] = {
        {"black", 16, 128, 128, 0xFF000000},
        {"white", 235, 128, 128, 0xFFFFFFFF},
        {"mid grey", 126, 128, 128, 0xFF808080},
        {"negative parts clamp to 0", 16, 0, 0, 0xFF009A00},
        {"large parts clamp to 255", 235, 255, 255, 0xFFFF66FF},
        {"a red picture", 82, 90, 240, 0xFF1040FF},
        {"a blue picture", 41, 240, 110, 0xFFD00000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t sample[4] = {c.y, c.b1, c.y, c.b3};
        std::vector<uint8_t> pixels(8, 0);
        Video_ConvertYUY2(sample, sizeof sample, 2, 1, 4, pixels.data());
        EXPECT_EQ(PixelAt(pixels, 0), c.pixel);
        EXPECT_EQ(PixelAt(pixels, 1), c.pixel);
    }
}

TEST(VideoSample, FollowsTheStrideAndStopsAtTheSampleEnd) {
    // Two rows of two pixels in rows of 8 bytes: the padding is never read as a pixel.
    const uint8_t sample[] = {235, 128, 235, 128, 1, 2, 3, 4,  //
                              16, 128, 16, 128, 9, 9, 9};
    std::vector<uint8_t> pixels(16, 0xAB);
    Video_ConvertYUY2(sample, sizeof sample, 2, 2, 8, pixels.data());
    EXPECT_EQ(PixelAt(pixels, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, 2), 0xFF000000u);

    // A sample that ends inside the second row leaves that row untouched.
    std::vector<uint8_t> cut(16, 0xAB);
    Video_ConvertYUY2(sample, 10, 2, 2, 8, cut.data());
    EXPECT_EQ(PixelAt(cut, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(cut, 2), 0xABABABABu);
}

}  // namespace
