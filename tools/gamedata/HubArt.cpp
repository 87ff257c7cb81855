#include "gamedata/HubArt.h"

#include <algorithm>
#include <cmath>

namespace gamedata {

namespace {

constexpr uint32_t kWhite = 0xffffffff, kIron = 0xff2a2e3a, kDarkIron = 0xff15171e, kLitIron = 0xff4a5060;
constexpr uint32_t kRivet = 0xff8890a0, kGlass = 0xff1c2232, kGold = 0xffe8c030;

uint32_t WithAlpha(uint32_t colour, double share) {
    return (colour & 0xffffff) | uint32_t(std::lround(std::clamp(share, 0.0, 1.0) * (colour >> 24))) << 24;
}

// Iron plates in a dark frame, bevelled light along the top and left, a rivet in each corner,
// seams across the long side, and a glow line of the colour just inside the frame.
void Gate(Image& image, uint32_t colour) {
    const int32_t w = image.width, h = image.height;
    image.Fill(0, 0, w, h, kDarkIron);
    image.Fill(1, 1, w - 2, h - 2, kIron);
    image.Fill(1, 1, w - 2, 1, kLitIron);
    image.Fill(1, 1, 1, h - 2, kLitIron);
    const bool wide = w >= h;
    for (int32_t seam = 12; seam < (wide ? w : h) - 4; seam += 12) {
        if (wide) image.Fill(seam, 3, 1, h - 6, kDarkIron);
        else image.Fill(3, seam, w - 6, 1, kDarkIron);
    }
    const uint32_t glow = WithAlpha(colour, 0.7);
    image.Fill(2, 2, w - 4, 1, glow);
    image.Fill(2, h - 3, w - 4, 1, glow);
    image.Fill(2, 2, 1, h - 4, glow);
    image.Fill(w - 3, 2, 1, h - 4, glow);
    for (const int32_t x : {1, w - 3}) {
        for (const int32_t y : {1, h - 3}) image.Fill(x, y, 2, 2, kRivet);
    }
}

// A padlock: a shackle over a body with a darker rim and a keyhole, all in greys near white.
void Lock(Image& image) {
    const int32_t w = image.width, h = image.height, body = h * 4 / 9;
    const uint32_t rim = 0xffa0a4b0;
    image.Fill(2, 0, w - 4, 1, 0xffd0d4dc);
    image.Fill(1, 1, 1, body, 0xffd0d4dc);
    image.Fill(w - 2, 1, 1, body, 0xffd0d4dc);
    image.Fill(0, body, w, h - body, rim);
    image.Fill(1, body + 1, w - 2, h - body - 2, kWhite);
    image.Fill(w / 2, body + 2, 1, std::max(1, h - body - 4), 0xff303040);
}

// A cheap hash of a cell, from 0 to 1, so that the pieces fall the same way in every build.
double CellNoise(int32_t x, int32_t y) {
    uint32_t hash = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    hash ^= hash >> 15;
    return double(hash % 1000) / 999.0;
}

// The gate breaking up: its picture cut into 4-pixel pieces that crumble away at random moments and
// fall faster and fainter from frame to frame, all gone after the last.
void Vanish(Image& image, uint32_t colour, int32_t frame, int32_t frames) {
    constexpr int32_t kPiece = 4;
    Image whole(image.width, image.height);
    Gate(whole, colour);
    const double t = double(frame + 1) / std::max(frames, 1);
    for (int32_t cy = 0; cy < image.height; cy += kPiece) {
        for (int32_t cx = 0; cx < image.width; cx += kPiece) {
            const double noise = CellNoise(cx, cy);
            if (noise < t * 0.9) continue;
            const int32_t drop = int32_t(std::lround(t * t * image.height * (0.3 + noise)));
            for (int32_t y = cy; y < std::min(cy + kPiece, image.height); ++y) {
                for (int32_t x = cx; x < std::min(cx + kPiece, image.width); ++x) {
                    const uint8_t* p = &whole.rgba[(size_t(y) * size_t(whole.width) + size_t(x)) * 4];
                    const uint32_t pixel = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                    if (p[3] != 0) image.Set(x, y + drop, WithAlpha(pixel, 1 - t * 0.8));
                }
            }
        }
    }
}

// Where the machine's alcove holds the potion it pours, in a 32 x 48 frame scaled to the image.
struct Alcove {
    int32_t left, top, right, bottom;  // the alcove's inside
    int32_t bottleLeft, bottleTop;     // the bottle's top-left corner, 7 x 9
    int32_t nozzleX;
};

Alcove AlcoveOf(const Image& image) {
    const int32_t left = image.width * 6 / 32, right = image.width * 21 / 32, bottom = image.height - 5;
    const int32_t bottleLeft = (left + right) / 2 - 3;
    return {left, image.height * 28 / 48, right, bottom, bottleLeft, bottom - 9, bottleLeft + 3};
}

// The flask in the alcove: 'g' glass, 'o' liquid, '*' gleam on the liquid.
constexpr const char* kBottle[] = {
    ".ggg...", ".g.g...", "gg.gg..", "g...g..", "gooog..", "g*oog..", "g*oog..", "gooog..", ".ggg...",
};
constexpr int32_t kBottleRows = 9, kLiquidTop = 4, kLiquidRows = 4;

// Whether the frame shows the pour: the liquid running from the nozzle while the bottle fills. The
// first frame is the machine at rest with a full bottle on show; the last has the bottle full.
bool Pouring(int32_t frame, int32_t frames) { return frame > 0 && frame < frames - 1; }

// How many of the bottle's liquid rows are filled in the frame.
int32_t FilledRows(int32_t frame, int32_t frames) {
    if (!Pouring(frame, frames)) return kLiquidRows;
    return (frame - 1) * (kLiquidRows + 1) / std::max(frames - 2, 1);
}

// A potion on the machine's sign: a cork, a neck and a round body.
constexpr const char* kSignPotion[] = {".###.", "..#..", ".###.", "#####", ".###."};

// A red cabinet: a lit sign band along its top, a window of potions on shelves, a coin slot and a
// lamp beside the alcove below, where the potion is poured; the lamp shows green while pouring.
void Machine(Image& image, uint32_t colour, int32_t frame, int32_t frames) {
    const int32_t w = image.width, h = image.height;
    const uint32_t dark = Darker(Darker(colour));
    image.Fill(1, 2, w - 2, h - 2, dark);
    image.Fill(2, 3, w - 4, h - 4, colour);
    image.Fill(2, 3, w - 4, 1, Mix(colour, kWhite, 0.4));
    image.Fill(4, 4, w - 8, 5, Mix(colour, kGold, 0.7));
    // Three potions across the sign, in its shadow colour.
    for (int32_t potion = 0; potion < 3; ++potion) {
        const int32_t left = (w - 21) / 2 + potion * 8;
        for (int32_t y = 0; y < int32_t(std::size(kSignPotion)); ++y) {
            for (int32_t x = 0; kSignPotion[y][x] != '\0'; ++x) {
                if (kSignPotion[y][x] == '#') image.Set(left + x, 4 + y, dark);
            }
        }
    }
    // The window with three shelves of bottles on show.
    const int32_t windowTop = 10, windowBottom = h * 26 / 48;
    image.Fill(4, windowTop, w - 8, windowBottom - windowTop, kGlass);
    constexpr uint32_t kShown[] = {0xff40e0f0, 0xfff0e040, 0xff60e060, 0xfff060d0, 0xfff09040};
    int32_t shown = 0;
    for (int32_t shelf = windowTop + 5; shelf < windowBottom; shelf += 6) {
        image.Fill(5, shelf, w - 10, 1, kRivet);
        for (int32_t x = 6; x + 3 < w - 5; x += 5) {
            image.Fill(x, shelf - 4, 3, 4, kShown[shown++ % std::size(kShown)]);
            image.Set(x + 1, shelf - 5, 0xffc0c8d0);
        }
    }
    image.Fill(3, windowTop, w - 6, 1, Mix(kGlass, kWhite, 0.3));
    // The alcove, its nozzle and the tray the bottle stands on.
    const Alcove a = AlcoveOf(image);
    image.Fill(a.left, a.top, a.right - a.left, a.bottom - a.top, 0xff101218);
    image.Fill(a.nozzleX - 2, a.top, 5, 2, kRivet);
    image.Fill(a.nozzleX, a.top + 2, 1, 1, kRivet);
    image.Fill(a.left - 1, a.bottom, a.right - a.left + 2, 1, kRivet);
    // The coin slot and the lamp.
    const int32_t side = a.right + 2;
    image.Fill(side, a.top, 4, 7, kGold);
    image.Fill(side + 1, a.top + 1, 2, 5, 0xff101010);
    image.Fill(side, a.top + 10, 4, 3, Pouring(frame, frames) ? 0xff40ff60 : 0xff801818);
    image.Fill(1, h - 1, w - 2, 1, dark);
}

// The layer of the bottle in the alcove: its glass, its liquid (with the stream from the nozzle
// while pouring) or the gleam on its liquid.
void MachineBottle(Image& image, uint32_t colour, char layer, int32_t frame, int32_t frames) {
    const Alcove a = AlcoveOf(image);
    const int32_t filledFrom = kLiquidTop + kLiquidRows - FilledRows(frame, frames);
    for (int32_t y = 0; y < kBottleRows; ++y) {
        for (int32_t x = 0; kBottle[y][x] != '\0'; ++x) {
            const char cell = kBottle[y][x];
            const bool liquid = cell == 'o' || cell == '*';
            const bool shown = layer == 'g' ? cell == 'g' : liquid && y >= filledFrom && (layer == 'o' || cell == '*');
            if (shown) image.Set(a.bottleLeft + x, a.bottleTop + y, colour);
        }
    }
    if (layer == 'o' && Pouring(frame, frames)) {
        const int32_t from = a.top + 3, to = a.bottleTop + filledFrom;
        image.Fill(a.nozzleX, from, 1, std::max(0, to - from), colour);
    }
}

}  // namespace

void DrawHubPiece(Image& image, uint32_t colour, const std::string& name, int32_t frame, int32_t frames) {
    if (name == "gate") Gate(image, colour);
    else if (name == "lock") Lock(image);
    else if (name == "vanish") Vanish(image, colour, frame, frames);
    else if (name == "machine") Machine(image, colour, frame, frames);
    else if (name == "machine_glass") MachineBottle(image, colour, 'g', frame, frames);
    else if (name == "machine_liquid") MachineBottle(image, colour, 'o', frame, frames);
    else if (name == "machine_highlight") MachineBottle(image, colour, '*', frame, frames);
}

}  // namespace gamedata
