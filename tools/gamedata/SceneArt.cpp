/*
 * Paints two procedural pictures, a moon and a tower, straight into an image the caller supplies.
 * DrawScenePiece picks the painter by name, and a name it does not know leaves the image as it
 * was. Both painters work from back to front, so later shapes cover earlier ones and the order of
 * the calls is part of the picture.
 */
#include "gamedata/SceneArt.h"

#include <algorithm>
#include <cmath>

namespace gamedata {

namespace {

constexpr uint32_t kWhite = 0xffffffff;

void Disc(Image& image, double cx, double cy, double r, uint32_t colour) {
    for (int32_t y = int32_t(cy - r) - 1; y <= int32_t(cy + r) + 1; ++y) {
        for (int32_t x = int32_t(cx - r) - 1; x <= int32_t(cx + r) + 1; ++x) {
            // Pixels are tested at their centres, hence the 0.5; the loops reach one pixel beyond
            // the radius so that truncation to int loses none.
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) image.Set(x, y, colour);
        }
    }
}

constexpr uint32_t kWindowLight = 0xffffd070, kDoorway = 0xff14101c;

void DrawMoon(Image& image, uint32_t colour) {
    const double r = std::min(image.width, image.height) / 2.0 - 1, cx = image.width / 2.0, cy = image.height / 2.0;
    Disc(image, cx, cy, r, Mix(colour, kWhite, 0.5));
    // The smaller disc is shifted by the same share it shrinks by, so it meets the light one at
    // the right and bottom and leaves the lit rim at the upper left.
    Disc(image, cx + r * 0.06, cy + r * 0.06, r * 0.94, colour);
    // Craters, placed in shares of the radius so that any size keeps the same face.
    constexpr struct {
        double dx, dy, size;
    } kCraters[] = {{-0.35, -0.2, 0.22}, {0.3, 0.25, 0.28}, {0.1, -0.45, 0.12}, {-0.2, 0.45, 0.15}, {0.5, -0.15, 0.1}};
    for (const auto& crater : kCraters) {
        Disc(image, cx + crater.dx * r, cy + crater.dy * r, crater.size * r, Darker(colour));
        // The lighter floor sits one pixel up and left, which leaves the darker ring thicker at
        // the lower right.
        Disc(image, cx + crater.dx * r - 1, cy + crater.dy * r - 1, crater.size * r * 0.6, Mix(colour, Darker(colour), 0.5));
    }
}

// The roof takes the top third of the width's height; the wall, narrower than the eaves, runs to
// the bottom in courses of stone with staggered joints, a window lit every few courses and a dark
// doorway at its foot.
void DrawTower(Image& image, uint32_t colour) {
    const int32_t w = image.width, h = image.height, roof = w, wallLeft = w / 7, wallRight = w - w / 7;
    constexpr int32_t kCourse = 6, kStone = 12;
    const uint32_t roofColour = 0xff6a3040, roofShade = 0xff58283a;
    for (int32_t y = 0; y < roof; ++y) {
        // The half width grows evenly to w / 2 at the eaves; the minimum of 1 keeps the tip
        // visible, where the division gives 0.
        const int32_t half = std::max(1, (y + 1) * w / 2 / roof);
        image.Fill(w / 2 - half, y, 2 * half, 1, y % 4 == 3 ? roofShade : roofColour);
    }
    for (int32_t y = roof; y < h; ++y) {
        const int32_t course = (y - roof) / kCourse;
        const bool joint = (y - roof) % kCourse == kCourse - 1;
        image.Fill(wallLeft, y, wallRight - wallLeft, 1, joint ? Darker(colour) : colour);
        if (joint) continue;
        for (int32_t x = wallLeft + (course % 2 ? kStone / 2 : 0); x < wallRight; x += kStone) image.Set(x, y, Darker(colour));
        // Set after the joints, because in even courses the first joint falls on this same column
        // and would break the lit edge.
        image.Set(wallLeft, y, Mix(colour, kWhite, 0.3));
    }
    const int32_t windowWidth = std::max(2, w / 8), windowHeight = 2 * windowWidth;
    // Windows switch sides every 30 rows and stop four courses above the bottom, clear of the
    // doorway, which is three courses high.
    for (int32_t y = roof + 2 * kCourse, side = 0; y + windowHeight < h - 4 * kCourse; y += 5 * kCourse, side ^= 1) {
        const int32_t x = side ? wallRight - w / 4 - windowWidth / 2 : wallLeft + w / 4 - windowWidth / 2;
        image.Fill(x - 1, y - 1, windowWidth + 2, windowHeight + 2, Darker(Darker(colour)));
        image.Fill(x, y, windowWidth, windowHeight, kWindowLight);
    }
    const int32_t doorWidth = w / 4, doorHeight = 3 * kCourse;
    image.Fill(w / 2 - doorWidth / 2, h - doorHeight, doorWidth, doorHeight, kDoorway);
}

}  // namespace

void DrawScenePiece(Image& image, uint32_t colour, const std::string& piece) {
    if (piece == "moon") DrawMoon(image, colour);
    else if (piece == "tower") DrawTower(image, colour);
}

}  // namespace gamedata
