#include "gamedata/LevelSelectArt.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace gamedata {

namespace {

constexpr uint32_t kOutline = 0xff131313;

// Whether the pixel lies inside the box that stands `inset` pixels in from the image's edges,
// its corner pixels cut so that it reads as rounded.
bool InRoundedBox(const Image& image, int32_t x, int32_t y, int32_t inset) {
    const int32_t dx = std::min(x, image.width - 1 - x), dy = std::min(y, image.height - 1 - y);
    return dx >= inset && dy >= inset && !(dx == inset && dy == inset);
}

// The rounded box `inset` pixels in, `thickness` pixels wide as a ring, or filled when the
// thickness reaches its middle.
void RoundedRing(Image& image, int32_t inset, int32_t thickness, uint32_t colour) {
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (InRoundedBox(image, x, y, inset) && !InRoundedBox(image, x, y, inset + thickness)) image.Set(x, y, colour);
        }
    }
}

// A small picture, a row of characters per pixel row: '#' its dark outline, 'o' the colour, any
// other character nothing.
template <size_t Rows>
void Stamp(Image& image, const char* const (&rows)[Rows], int32_t left, int32_t top, uint32_t colour) {
    for (int32_t y = 0; y < int32_t(Rows); ++y) {
        for (int32_t x = 0; rows[y][x] != '\0'; ++x) {
            if (rows[y][x] == '#') image.Set(left + x, top + y, kOutline);
            if (rows[y][x] == 'o') image.Set(left + x, top + y, colour);
        }
    }
}

constexpr const char* kSoul[] = {
    "...#...", "..#o#..", ".#ooo#.", "#ooooo#", "#oo#oo#", "#ooooo#", ".#ooo#.", "..###..",
};
constexpr const char* kKey[] = {
    ".###.", "#ooo#", "#o#o#", "#ooo#", ".#o#.", ".#oo#", ".#o#.", ".#oo#", "..#..",
};
constexpr const char* kLock[] = {
    "..oooooo..", ".oo....oo.", ".o......o.", ".o......o.", ".o......o.", "oooooooooo",
    "oooooooooo", "oooo..oooo", "oooo..oooo", "ooooo.oooo", "oooooooooo", "oooooooooo",
};
constexpr int32_t kKeyWidth = 5, kLockWidth = 10, kLockHeight = 12;
constexpr int32_t kMarkMargin = 2;

// The bevel of a button's face: a band along its bottom and one down its right side, inside the
// rim.
void DrawFace(Image& image, uint32_t colour) {
    constexpr int32_t kRim = 2, kBevel = 4;
    image.Fill(kRim, image.height - kRim - kBevel, image.width - 2 * kRim, kBevel, colour);
    image.Fill(image.width - kRim - kBevel, kRim, kBevel, image.height - 2 * kRim - kBevel, colour);
}

}  // namespace

void DrawLevelSelectPart(Image& image, uint32_t colour, const std::string& name) {
    const int32_t w = image.width, h = image.height;
    if (name == "frame") {
        RoundedRing(image, 0, std::max(w, h), colour);
    } else if (name == "rim") {
        RoundedRing(image, 1, std::max(w, h), colour);
    } else if (name == "face") {
        DrawFace(image, colour);
    } else if (name == "medal") {
        RoundedRing(image, 0, 2, colour);
    } else if (name == "soulmark") {
        Stamp(image, kSoul, kMarkMargin, h - int32_t(std::size(kSoul)) - kMarkMargin, colour);
    } else if (name == "keymark") {
        Stamp(image, kKey, w - kKeyWidth - kMarkMargin, h - int32_t(std::size(kKey)) - kMarkMargin, colour);
    } else if (name == "lock") {
        Stamp(image, kLock, (w - kLockWidth) / 2, (h - kLockHeight) / 2, colour);
    } else if (name == "idle") {
        RoundedRing(image, 0, 2, colour);
    } else if (name == "lit") {
        RoundedRing(image, 0, 2, colour);
        RoundedRing(image, 3, std::max(w, h), (colour & 0xffffff) | 0x60000000);
    }
}

}  // namespace gamedata
