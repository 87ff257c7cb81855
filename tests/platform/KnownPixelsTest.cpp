#include "platform/displaydevice/DisplayDevice.h"
#include "platform/displaydevice/PixelRects.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

bool Within(const D3D11_RECT& inner, const D3D11_RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Whatever is added, every added pixel stays in some part, no two parts overlap and no more are
// kept than fit.
void ExpectHeld(const KnownPixels& known, const std::vector<D3D11_RECT>& added) {
    ASSERT_LE(known.partCount, KnownPixels::kMaxParts);
    for (UINT i = 0; i < known.partCount; ++i) {
        EXPECT_TRUE(Within(known.parts[i], known.changed));
        for (UINT j = i + 1; j < known.partCount; ++j) EXPECT_TRUE(Empty(Intersect(known.parts[i], known.parts[j])));
    }
    for (const D3D11_RECT& r : added)
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                bool held = false;
                for (UINT i = 0; i < known.partCount; ++i) held |= Within({x, y, x + 1, y + 1}, known.parts[i]);
                ASSERT_TRUE(held) << x << "," << y;
            }
}

TEST(KnownPixelsTest, PartsHoldEveryPixelAddedWithoutOverlapping) {
    KnownPixels known;
    std::vector<D3D11_RECT> added;
    // Far apart, then one bridging two of them, then more than are kept, then an empty one.
    const std::vector<D3D11_RECT> steps = {{0, 0, 4, 4},     {50, 50, 60, 58}, {3, 3, 10, 10}, {9, 0, 52, 2},
                                           {20, 30, 22, 33}, {25, 30, 27, 33}, {30, 30, 32, 33}, {35, 30, 37, 33},
                                           {40, 30, 42, 33}, {45, 30, 47, 33}, {50, 30, 52, 33}, {55, 30, 57, 33},
                                           {60, 30, 62, 33}, {7, 7, 7, 9}};
    for (const D3D11_RECT& r : steps) {
        known.Grow(r);
        if (!Empty(r)) added.push_back(r);
        ExpectHeld(known, added);
    }
    EXPECT_EQ(known.partCount, KnownPixels::kMaxParts);
    // Two far apart stay two.
    KnownPixels two;
    two.Grow({0, 0, 4, 4});
    two.Grow({50, 50, 60, 58});
    EXPECT_EQ(two.partCount, 2u);
    // Cropping keeps what lies within and drops what does not.
    two.Crop(40, 40);
    ASSERT_EQ(two.partCount, 1u);
    EXPECT_TRUE(Within(two.parts[0], {0, 0, 4, 4}) && Within({0, 0, 4, 4}, two.parts[0]));
    EXPECT_TRUE(Within(two.changed, {0, 0, 40, 40}));
}

}  // namespace
}  // namespace platform
