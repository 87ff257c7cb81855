#include "gamedata/LevelSelectArt.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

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

// A small picture, a row of characters per pixel row, each pixel a scale x scale square: '#' its
// dark outline, 'o' the colour, any other character nothing.
template <size_t Rows>
void Stamp(Image& image, const char* const (&rows)[Rows], int32_t left, int32_t top, uint32_t colour, int32_t scale = 1) {
    for (int32_t y = 0; y < int32_t(Rows); ++y) {
        for (int32_t x = 0; rows[y][x] != '\0'; ++x) {
            if (rows[y][x] == '#') image.Fill(left + x * scale, top + y * scale, scale, scale, kOutline);
            if (rows[y][x] == 'o') image.Fill(left + x * scale, top + y * scale, scale, scale, colour);
        }
    }
}

// The picture centred in the image at the largest whole scale that fits (at least 1).
template <size_t Rows>
void StampCentred(Image& image, const char* const (&rows)[Rows], uint32_t colour) {
    const int32_t width = int32_t(std::char_traits<char>::length(rows[0])), height = int32_t(Rows);
    const int32_t scale = std::max(1, std::min(image.width / width, image.height / height));
    Stamp(image, rows, (image.width - width * scale) / 2, (image.height - height * scale) / 2, colour, scale);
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

// A stroke two pixels wide from the bottom-left corner to the top-right one.
void DrawSlash(Image& image, uint32_t colour) {
    for (int32_t y = 0; y < image.height; ++y) {
        const int32_t x = (image.height - 1 - y) * (image.width - 2) / std::max(image.height - 1, 1);
        image.Fill(x, y, 2, 1, colour);
    }
}

// The level select's backdrop: a translucent rounded box behind the grid, its titles and its
// tallies, a fifth of the width in from each side and a sixteenth of the height from the top and
// bottom.
void DrawPanel(Image& image, uint32_t colour) {
    const int32_t left = image.width / 5, top = image.height / 16;
    Image box(image.width - 2 * left, image.height - 2 * top);
    RoundedRing(box, 0, std::max(box.width, box.height), colour);
    image.Blit(box, left, top);
}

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
    } else if (name == "selector") {
        RoundedRing(image, 0, 3, colour);
    } else if (name == "layer") {
        RoundedRing(image, 0, std::max(1, std::min(w, h) / 25), colour);
    } else if (name == "soul") {
        StampCentred(image, kSoul, colour);
    } else if (name == "key") {
        StampCentred(image, kKey, colour);
    } else if (name == "slash") {
        DrawSlash(image, colour);
    } else if (name == "panel") {
        DrawPanel(image, colour);
    }
}

}  // namespace gamedata
