/*
 * Turns packed YUY2 rows into 4-byte pixels, two at a time: a four-byte group holds two lumas and
 * one shared chroma pair, which StorePixel mixes, rounds and clamps.
 */
#include "media/VideoSample.h"

namespace {

int32_t ClampByte(int32_t value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// One pixel from its luma and the pair's chroma, in integer arithmetic (C++ division truncates
// towards zero, as the formula wants).
void StorePixel(uint8_t* out, int32_t y, int32_t p, int32_t q) {
    // Fixed point with 8 fraction bits. With neutral chroma (p and q 0), luma 16 gives 0 and luma
    // 235 gives (298 * 219 + 128) / 256 = 255.
    int32_t c = 298 * (y - 16);
    out[0] = uint8_t(ClampByte((c + 516 * q + 128) / 256));
    out[1] = uint8_t(ClampByte((c - 100 * q - 208 * p + 128) / 256));
    out[2] = uint8_t(ClampByte((c + 409 * p + 128) / 256));
    out[3] = 0xFF;
}

}  // namespace

void Video_ConvertYUY2(const uint8_t* sample, size_t length, int32_t width, int32_t height, int32_t stride,
                       uint8_t* pixels) {
    if (width <= 0 || height <= 0 || stride <= 0) return;
    for (int32_t row = 0; row < height; ++row) {
        size_t at = size_t(row) * size_t(stride);
        uint8_t* out = pixels + size_t(row) * size_t(width) * 4;
        for (int32_t pair = 0; pair < width / 2; ++pair, at += 4, out += 8) {
            // The first test guards the second: length - at is unsigned and would wrap to a huge
            // value.
            if (at > length || length - at < 4) return;
            const uint8_t* group = sample + at;
            int32_t p = int32_t(group[1]) - 128, q = int32_t(group[3]) - 128;
            StorePixel(out, group[0], p, q);
            StorePixel(out + 4, group[2], p, q);
        }
    }
}
