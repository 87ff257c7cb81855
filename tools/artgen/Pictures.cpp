#include "artgen/Pictures.h"

#include "artgen/Lettering.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace artgen {

using gamedata::Darker;
using gamedata::Image;
using gamedata::Mix;

namespace {

constexpr uint32_t kInk = 0xff101018, kWhite = 0xffffffff, kNightInk = 0xff2a1040;

// The game's name in gold over a violet night, ringed in ink and a pale violet rim.
constexpr LetteringStyle kGameName = {0xfffff6a0, 0xfff8c830, 0xffe07818, 0xfffffbe0, 0xffb05010, kNightInk, 0xffc090ff};
constexpr LetteringStyle kGameNameShadow = {0xff4a2080, 0xff4a2080, 0xff4a2080, 0xff4a2080, 0xff4a2080, 0xff4a2080, 0xff4a2080};
// The studio's name in silver, ringed in ink and a deep teal rim.
constexpr LetteringStyle kStudioName = {0xffffffff, 0xffd8e0e8, 0xff98a8b8, 0xffffffff, 0xff6a7888, kInk, 0xff1a4a5a};

// The game's name centred in an image of the size, its shadow a pixel below and to the right.
Image GameName(int32_t width, int32_t height, int32_t scale) {
    Image image(width, height);
    const int32_t x = (width - LetteringWidth("POTION JUMP", scale)) / 2, y = (height - LetteringHeight(scale)) / 2;
    DrawLettering(image, x + 1, y + 1, "POTION JUMP", scale, kGameNameShadow);
    DrawLettering(image, x, y, "POTION JUMP", scale, kGameName);
    return image;
}

// A small pseudo-random sequence, so that the stars fall the same on every run.
struct Sequence {
    uint32_t state;
    uint32_t Next(uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    }
};

void Disc(Image& image, double cx, double cy, double r, uint32_t colour) {
    for (int32_t y = int32_t(cy - r) - 1; y <= int32_t(cy + r) + 1; ++y) {
        for (int32_t x = int32_t(cx - r) - 1; x <= int32_t(cx + r) + 1; ++x) {
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) image.Set(x, y, colour);
        }
    }
}

// A hill's top edge across the picture: a sum of two waves about a height.
int32_t HillTop(int32_t x, double base, double a, double fa, double b, double fb, double phase) {
    return int32_t(std::lround(base + a * std::sin(x * fa + phase) + b * std::sin(x * fb + phase * 2)));
}

// The apprentice as a silhouette on the hill, a potion held up in the right hand; '#' body, 'o' the
// glowing potion.
constexpr const char* kApprentice[] = {
    "....#....o.", "...###..ooo", "..#####.ooo", "....##...#.", "...####.#..", "...#####...",
    "...####....", "...####....", "..######...", "..######...", "...#..#....", "...#..#....", "..##..##...",
};

}  // namespace

Image TitleLogo() { return ScaledUp(GameName(254, 38, 3), 4); }

Image CreditsLogo() { return GameName(160, 40, 2); }

Image StudioLogo() {
    Image image(192, 48);
    constexpr double cx = 24, cy = 24, r = 15;
    constexpr uint32_t kShades[] = {0xff163c4a, 0xff2a7a8a, 0xff40b0c0, 0xffa0f0f0};
    constexpr uint32_t kRing = 0xffe8c030, kRingShade = 0xff8a6a18;
    // The ring, tilted, in two halves: the far one behind the planet, the near one over it.
    const auto ring = [&](bool nearHalf) {
        for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 48; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const double u = dx * 0.96 + dy * 0.28, v = -dx * 0.28 + dy * 0.96;
                const double d = std::hypot(u / 23.0, v / 8.0);
                if (d < 0.66 || d > 1.0 || (v > 0) != nearHalf) continue;
                image.Set(x, y, d > 0.9 || d < 0.76 ? kInk : v > 0 ? kRing : kRingShade);
            }
        }
    };
    ring(false);
    Disc(image, cx, cy, r + 1, kInk);
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            const double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
            if (dx * dx + dy * dy > 1) continue;
            // Lit from the top left, in four bands.
            const double light = std::clamp(-0.55 * dx - 0.6 * dy + 0.6 * std::sqrt(1 - dx * dx - dy * dy), 0.0, 1.0);
            image.Set(x, y, kShades[std::min<size_t>(size_t(light * 4), 3)]);
        }
    }
    ring(true);
    DrawLettering(image, 54, (48 - LetteringHeight(3)) / 2, "ZORBIT", 3, kStudioName);
    return image;
}

Image CreditsScene() {
    constexpr int32_t w = 320, h = 180;
    Image image(w, h);
    // The sky in bands from the night's top to the glow over the hills.
    for (int32_t y = 0; y < h; ++y) image.Fill(0, y, w, 1, Mix(0xff0c0a24, 0xff4a2858, std::min(1.0, double(y / 14) / 9)));
    Sequence stars{20260};
    for (int32_t i = 0; i < 110; ++i) {
        const int32_t x = int32_t(stars.Next(w)), y = int32_t(stars.Next(110));
        const bool bright = stars.Next(6) == 0;
        image.Set(x, y, bright ? kWhite : Mix(0xffc8c0e8, 0xff0c0a24, 0.4));
        if (bright) image.Set(x + 1, y, 0xffa098c8), image.Set(x - 1, y, 0xffa098c8), image.Set(x, y - 1, 0xffa098c8), image.Set(x, y + 1, 0xffa098c8);
    }
    // The moon with a faint halo and its craters.
    Disc(image, 244, 46, 27, Mix(0xff2a1a48, 0xffe8e4c8, 0.12));
    Disc(image, 244, 46, 22, 0xffe8e4c8);
    Disc(image, 250, 52, 20, 0xffd0c8a8);
    Disc(image, 244, 46, 18, 0xffe8e4c8);
    Disc(image, 236, 40, 4, 0xffc8c0a0);
    Disc(image, 252, 56, 3, 0xffc8c0a0);
    Disc(image, 248, 36, 2, 0xffd0c8a8);
    // The far hills, then the tower on them, then the near hill.
    for (int32_t x = 0; x < w; ++x) {
        const int32_t top = HillTop(x, 124, 10, 0.021, 5, 0.05, 1.0);
        image.Fill(x, top, 1, h - top, 0xff2a1a40);
        image.Set(x, top, 0xff4a3068);
    }
    constexpr int32_t towerLeft = 52, towerWidth = 26, towerTop = 58;
    const int32_t towerFoot = HillTop(towerLeft + towerWidth / 2, 124, 10, 0.021, 5, 0.05, 1.0) + 4;
    image.Fill(towerLeft - 1, towerTop - 1, towerWidth + 2, towerFoot - towerTop + 1, kInk);
    image.Fill(towerLeft, towerTop, towerWidth, towerFoot - towerTop, 0xff3a3a52);
    image.Fill(towerLeft + towerWidth - 6, towerTop, 6, towerFoot - towerTop, 0xff2a2a3e);
    image.Fill(towerLeft, towerTop, 3, towerFoot - towerTop, 0xff52526e);
    for (int32_t y = towerTop + 4; y < towerFoot; y += 6) {
        image.Fill(towerLeft, y, towerWidth, 1, 0xff2a2a3e);
        for (int32_t x = towerLeft + ((y / 6) % 2 ? 4 : 8); x < towerLeft + towerWidth; x += 8) image.Fill(x, y - 5, 1, 5, 0xff2a2a3e);
    }
    // Battlements and a lit window or three.
    for (int32_t x = towerLeft - 2; x < towerLeft + towerWidth + 2; x += 6) {
        image.Fill(x, towerTop - 6, 4, 6, kInk);
        image.Fill(x + 1, towerTop - 5, 2, 5, 0xff3a3a52);
    }
    for (const auto& [x, y] : {std::pair{58, 70}, std::pair{68, 86}, std::pair{58, 104}}) {
        image.Fill(x - 1, y - 1, 5, 8, kInk);
        image.Fill(x, y, 3, 6, 0xfff0c040);
        image.Fill(x, y, 3, 2, 0xfffff0a0);
    }
    for (int32_t x = 0; x < w; ++x) {
        const int32_t top = HillTop(x, 150, 8, 0.017, 4, 0.043, 2.3);
        image.Fill(x, top, 1, h - top, 0xff160c22);
        image.Fill(x, top, 1, 1, 0xff3a2a58);
    }
    // The apprentice on the near hill, the potion's glow round the raised hand.
    const int32_t ax = 196, ay = HillTop(200, 150, 8, 0.017, 4, 0.043, 2.3) - int32_t(std::size(kApprentice)) + 1;
    for (int32_t radius = 9; radius >= 3; radius -= 3) Disc(image, ax + 10, ay + 1.5, radius, Mix(0xff3a2a58, 0xff80f0a0, 0.5 - radius / 20.0));
    for (int32_t y = 0; y < int32_t(std::size(kApprentice)); ++y) {
        for (int32_t x = 0; kApprentice[y][x] != '\0'; ++x) {
            if (kApprentice[y][x] == '#') image.Set(ax + x, ay + y, 0xff08060e);
            if (kApprentice[y][x] == 'o') image.Set(ax + x, ay + y, y == 0 ? kWhite : 0xff80f0a0);
        }
    }
    // Fireflies over the grass.
    Sequence flies{77};
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t x = int32_t(flies.Next(w)), y = 135 + int32_t(flies.Next(35));
        image.Set(x, y, 0xfff0f080);
    }
    return image;
}

Image TitleSky() {
    constexpr int32_t w = 640, h = 360;
    Image image(w, h);
    for (int32_t y = 0; y < h; ++y) image.Fill(0, y, w, 1, Mix(0xff140c2c, 0xff4a2a64, double(y / 24) / 14));
    // Long thin clouds, a shade lighter than the sky behind them, with a lit upper edge.
    constexpr struct {
        int32_t x, y, length;
    } kClouds[] = {{40, 70, 150}, {380, 52, 190}, {250, 120, 120}, {500, 150, 110}, {90, 176, 160}};
    for (const auto& cloud : kClouds) {
        constexpr int32_t kInsets[] = {30, 16, 6, 0, 2, 10, 24};
        for (int32_t row = 0; row < int32_t(std::size(kInsets)); ++row) {
            const int32_t inset = kInsets[row], y = cloud.y + row;
            const uint32_t sky = Mix(0xff140c2c, 0xff4a2a64, double(y / 24) / 14);
            image.Fill(cloud.x + inset, y, cloud.length - 2 * inset, 1, Mix(sky, row < 2 ? 0xffb090d0 : 0xff8060a8, 0.22));
        }
    }
    return image;
}

Image TitleStars() {
    constexpr int32_t w = 640, h = 360;
    Image image(w, h);
    image.Fill(0, 0, w, h, 0xff0c0a24);
    Sequence stars{2463};
    for (int32_t i = 0; i < 220; ++i) {
        const int32_t x = int32_t(stars.Next(w)), y = int32_t(stars.Next(h)), kind = int32_t(stars.Next(12));
        image.Set(x, y, kind == 0 ? kWhite : kind < 5 ? 0xffb8b0e0 : 0xff605888);
        if (kind != 0) continue;
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) image.Set(x + dx, y + dy, 0xff9890c8);
    }
    return image;
}

Image TitleRampart() {
    constexpr int32_t w = 640, h = 120, top = 14;
    constexpr uint32_t kStone = 0xff3a2a4a;
    Image image(w, h);
    // Merlons along the top, each capped with a lit edge and outlined in ink.
    for (int32_t x = 0; x < w; x += 40) {
        image.Fill(x + 4, 0, 26, top + 1, kInk);
        image.Fill(x + 5, 1, 24, top, kStone);
        image.Fill(x + 5, 1, 24, 2, Mix(kStone, kWhite, 0.25));
        image.Fill(x + 27, 3, 2, top - 2, Darker(kStone));
    }
    image.Fill(0, top, w, h - top, kInk);
    // Courses of stone a dozen pixels high, each stone a little lighter or darker than the next,
    // lit along its top and left, the courses darkening toward the foot of the wall.
    Sequence shades{9};
    for (int32_t course = 0; top + 1 + course * 12 < h; ++course) {
        const int32_t y = top + 1 + course * 12;
        const uint32_t base = Mix(kStone, 0xff140c20, std::min(0.6, course * 0.07));
        for (int32_t x = course % 2 ? -16 : 0; x < w; x += 32) {
            const uint32_t stone = Mix(base, shades.Next(2) ? kWhite : kInk, 0.04 + shades.Next(4) * 0.02);
            image.Fill(x + 1, y, 30, 11, stone);
            image.Fill(x + 1, y, 30, 1, Mix(stone, kWhite, 0.18));
            image.Fill(x + 1, y, 1, 11, Mix(stone, kWhite, 0.1));
            image.Fill(x + 1, y + 10, 30, 1, Darker(stone));
            if (shades.Next(7) == 0) image.Fill(x + 6 + int32_t(shades.Next(16)), y + 4, 5, 1, Darker(Darker(stone)));
        }
    }
    return image;
}

Image SaveCard(uint32_t colour) {
    constexpr int32_t w = 140, h = 150;
    Image image(w, h);
    const uint32_t light = Mix(colour, kWhite, 0.45), shade = Darker(colour), deep = Darker(Darker(colour));
    // A rounded ink outline with the plate inside, lit along its top and left, shaded at its foot.
    image.Fill(2, 0, w - 4, h, kInk);
    image.Fill(1, 1, w - 2, h - 2, kInk);
    image.Fill(0, 2, w, h - 4, kInk);
    image.Fill(2, 1, w - 4, h - 2, colour);
    image.Fill(1, 2, w - 2, h - 4, colour);
    image.Fill(2, 1, w - 4, 2, light);
    image.Fill(1, 2, 2, h - 5, light);
    image.Fill(2, h - 4, w - 4, 3, shade);
    image.Fill(w - 3, 3, 2, h - 6, shade);
    // The header band with a potion in its middle.
    image.Fill(6, 6, w - 12, 18, shade);
    image.Fill(6, 23, w - 12, 1, deep);
    image.Fill(6, 6, w - 12, 1, Mix(shade, kWhite, 0.25));
    constexpr const char* kPotion[] = {"..###..", "..#o#..", "..#o#..", ".#ooo#.", "#ooooo#", "#o*ooo#", "#ooooo#", ".#####."};
    for (int32_t y = 0; y < int32_t(std::size(kPotion)); ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            const char cell = kPotion[y][x];
            if (cell != '.') image.Set(w / 2 - 3 + x, 11 + y, cell == '#' ? kInk : cell == '*' ? kWhite : y < 3 ? light : 0xff8a40d0);
        }
    }
    // An inset border line round the rest of the card, with a stud at each corner.
    image.Fill(6, 28, w - 12, 1, deep);
    image.Fill(6, h - 8, w - 12, 1, deep);
    image.Fill(6, 28, 1, h - 35, deep);
    image.Fill(w - 7, 28, 1, h - 35, deep);
    image.Fill(7, 29, w - 14, 1, light);
    image.Fill(7, 29, 1, h - 38, light);
    for (const auto& [x, y] : {std::pair{6, 28}, std::pair{w - 7, 28}, std::pair{6, h - 8}, std::pair{w - 7, h - 8}}) {
        image.Fill(x - 2, y - 2, 5, 5, kInk);
        image.Fill(x - 1, y - 1, 3, 3, 0xffe8c030);
        image.Set(x - 1, y - 1, 0xfffff0a0);
    }
    return image;
}

}  // namespace artgen
