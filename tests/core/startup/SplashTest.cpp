/*
 * Checks the letterbox bars, given as fractions of the window's sides, for windows wider than,
 * taller than and shaped like the image, and for zero heights.
 */
#include "core/startup/Splash.h"

#include <gtest/gtest.h>

namespace {

// A 200 x 50 window shows a 100 x 100 image 50 wide; the 150 left over make two bars of 75, and 75
// / 200 = 0.375.
TEST(SplashLetterbox, TheImageKeepsItsAspectWithBarsOnTheSidesItDoesNotFill) {
    const struct {
        const char* what;
        float windowWidth, windowHeight, imageWidth, imageHeight;
        float horizontal, vertical;
    } cases[] = {
        {"wider window: bars left and right", 200, 50, 100, 100, 0.375f, 0},
        {"taller window: bars at top and bottom", 50, 200, 100, 100, 0, 0.375f},
        {"2:1 image in a 4:3 window", 64, 48, 32, 16, 0, 1.0f / 6},
        {"same aspect", 64, 48, 128, 96, 0, 0},
        {"window height 0", 64, 0, 32, 16, 0, 0},
        {"image height 0", 64, 48, 32, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const SplashBars bars = Splash_Letterbox(c.windowWidth, c.windowHeight, c.imageWidth, c.imageHeight);
        EXPECT_FLOAT_EQ(bars.horizontal, c.horizontal) << c.what;
        EXPECT_FLOAT_EQ(bars.vertical, c.vertical) << c.what;
    }
}

}  // namespace
