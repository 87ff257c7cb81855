#include "gamedata/Images.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace gamedata {

namespace {

// The wall shapes of the tiles 40-67, which the wall autotiler writes: the sides open to empty
// cells, and the corner where an inner corner opens diagonally. Every row below repeats the shapes
// as variants of them.
enum Side : uint8_t { N = 1, E = 2, S = 4, W = 8 };
enum Corner : uint8_t { NW = 1, NE = 2, SW = 4, SE = 8 };
struct WallShape {
    uint8_t openSides;
    uint8_t openCorner;
};
constexpr WallShape kLone = {N | E | S | W, 0};
constexpr WallShape kWallShapes[] = {
    {0, 0}, kLone, {0, 0}, {E, 0},                                    // 40-43: enclosed, lone, -, east face
    {N, 0}, {S, 0}, {W, 0}, {0, 0},                                   // 44-47: north, south, west face, -
    {0, NW}, {0, NE}, {0, SW}, {0, SE},                               // 48-51: inner corners
    {N | W, 0}, {N | E, 0}, {S | W, 0}, {S | E, 0},                   // 52-55: outer corners
    {E | W, 0}, {E | W, 0}, {N | S, 0}, {N | S, 0},                   // 56-59: strips with a diagonal wall
    {N | E | W, 0}, {S | E | W, 0}, {N | S | W, 0}, {N | E | S, 0},   // 60-63: strip ends
    {E | W, 0}, {N | S, 0}, {E | W, 0}, {N | S, 0},                   // 64-67: strips
};

// The tower's edges carry decorations several cells wide: a top or bottom face three cells wide
// (columns 4 and 5, rows 8-10, one row per cell from the left) and a side face with the wall cell
// beside it (rows 4-8: columns 6 and 7 on a west face, 2 and 3 on an east face).
struct Decoration {
    int32_t column, firstRow, lastRow;
    int32_t span, part;  // the cells it spans and which of them this column draws; -1: one per row
};
constexpr Decoration kDecorations[] = {
    {4, 8, 10, 3, -1}, {5, 8, 10, 3, -1}, {6, 4, 8, 2, 0}, {7, 4, 8, 2, 1}, {2, 4, 8, 2, 0}, {3, 4, 8, 2, 1},
};

enum class Material : uint8_t { FLAT, BRICKS, COBBLES, SPECKLE, LAVA };

// How a style draws: the material of the wall's body and the colour of its joints (0 for a much
// darker shade of the wall); the cap that lies on a floor (its colour, 0 for a lighter shade of
// the wall, and its depth, grown by up to `ragged` pixels per column); the colour of the cracks
// its variants show and whether they show hollows too; whether the edges carry decorations.
struct StyleLook {
    const char* name;
    Material material;
    int32_t size;  // bricks: their width (half as high); cobbles: stones per tile
    uint32_t joint, cap;
    int32_t capDepth, ragged;
    uint32_t crack;
    bool hollows, decorated;
};
constexpr StyleLook kStyles[] = {
    {"plain", Material::FLAT, 0, 0, 0, 0, 0, 0, false, false},
    {"bricks", Material::BRICKS, 8, 0, 0, 3, 0, 0xff2a2e36, false, true},
    {"earth", Material::COBBLES, 5, 0xff2e2418, 0xff4f9a3a, 3, 2, 0xff2a2018, true, false},
    {"basalt", Material::COBBLES, 3, 0xff6a2410, 0xff5e4a44, 2, 1, 0xffff8a30, false, false},
    {"regolith", Material::SPECKLE, 0, 0, 0xffc4c4d4, 2, 1, 0xff3a3a4c, true, false},
    {"crypt", Material::BRICKS, 16, 0xff281828, 0xffa080b8, 2, 1, 0xff40e0f0, false, false},
    {"lava", Material::LAVA, 0, 0, 0, 0, 0, 0, false, false},
};

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca77u ^ (c + 0x165667b1u) * 0xc2b2ae3du;
    h ^= h >> 15, h *= 0x2c1b3c6du, h ^= h >> 12;
    return h;
}

constexpr uint32_t kBlack = 0xff000000, kWhite = 0xffffffff;

// Courses of bricks half as high as wide, every other course shifted by half a brick; each brick
// a shade of its own and a lighter top row. Repeats every 16 pixels when the width divides 16.
uint32_t BrickPixel(int32_t x, int32_t y, int32_t size, uint32_t colour, uint32_t joint, uint32_t seed) {
    const int32_t height = size / 2, course = y / height, shifted = (x + (course % 2) * size / 2) % 16;
    if (y % height == height - 1 || shifted % size == size - 1) return joint;
    const double shade = double(Hash(uint32_t(shifted / size), uint32_t(course), seed) % 5) / 20;
    const uint32_t face = Mix(colour, kBlack, shade);
    return y % height == 0 ? Mix(face, kWhite, 0.15) : face;
}

// Rounded stones with dark joints: the cells of points scattered over the tile, repeating every
// 16 pixels, so that the stones of neighbouring tiles join.
uint32_t CobblePixel(int32_t x, int32_t y, int32_t stones, uint32_t colour, uint32_t joint) {
    double nearest = 1e9, second = 1e9;
    uint32_t owner = 0;
    for (int32_t stone = 0; stone < stones; ++stone) {
        const double px = Hash(uint32_t(stone), 1, uint32_t(stones)) % 16, py = Hash(uint32_t(stone), 2, uint32_t(stones)) % 16;
        for (int32_t wrap = 0; wrap < 9; ++wrap) {
            const double d = std::hypot(x + 0.5 - px - 16 * (wrap % 3 - 1), y + 0.5 - py - 16 * (wrap / 3 - 1));
            if (d < nearest) {
                second = nearest, nearest = d, owner = uint32_t(stone);
            } else if (d < second) {
                second = d;
            }
        }
    }
    if (second - nearest < 1.2) return joint;
    const uint32_t face = Mix(colour, kBlack, double(Hash(owner, 3, 0) % 4) / 16);
    return second - nearest < 2.4 ? Darker(face) : Mix(face, kWhite, std::max(0.0, 0.12 - nearest / 60));
}

// Dust in three shades, scattered pixel by pixel.
uint32_t SpecklePixel(int32_t x, int32_t y, uint32_t colour, uint32_t seed) {
    const uint32_t h = Hash(uint32_t(x), uint32_t(y), seed) % 12;
    return h == 0 ? Darker(colour) : h == 1 ? Mix(colour, kWhite, 0.15) : colour;
}

// Molten rock: the colour crossed by hot bright streams and dark crust, repeating every 16 pixels.
uint32_t LavaPixel(int32_t x, int32_t y, uint32_t colour) {
    constexpr double kTurn = 6.283185307179586 / 16;
    const double wave = std::sin(kTurn * x + 1.5 * std::sin(kTurn * y)) + std::sin(kTurn * 2 * y + kTurn * x);
    if (wave > 1.2) return Mix(colour, 0xffffe060, 0.8);
    if (wave > 0.6) return Mix(colour, 0xffffb030, 0.5);
    return wave < -1.3 ? Darker(colour) : colour;
}

uint32_t MaterialPixel(const StyleLook& look, int32_t x, int32_t y, uint32_t colour, uint32_t seed) {
    const uint32_t joint = look.joint ? look.joint : Darker(Darker(colour));
    switch (look.material) {
        case Material::FLAT:
            return colour;
        case Material::BRICKS:
            return BrickPixel(x, y, look.size, colour, joint, seed);
        case Material::COBBLES:
            return CobblePixel(x, y, look.size, colour, joint);
        case Material::SPECKLE:
            return SpecklePixel(x, y, colour, seed);
        case Material::LAVA:
            return LavaPixel(x, y, colour);
    }
    return colour;
}

// Whether a pixel lies at least three pixels from every open side, clear of the edges and the cap.
bool WellInside(WallShape shape, int32_t x, int32_t y) {
    constexpr int32_t kMargin = 3, kLast = 15;
    return !((shape.openSides & N && y < kMargin + 2) || (shape.openSides & S && y > kLast - kMargin) ||
             (shape.openSides & W && x < kMargin) || (shape.openSides & E && x > kLast - kMargin));
}

// A crack wandering down from a point inside the tile, and on some variants a hollow (a crater,
// a dent) with a lit lower rim; both only well inside the wall.
void DrawMarks(Image& cell, const StyleLook& look, WallShape shape, uint32_t seed, bool hollow) {
    const uint32_t h = Hash(seed, 7, 11);
    int32_t x = 4 + int32_t(h % 8), y = 3 + int32_t(h >> 8 & 3);
    for (int32_t step = 0; step < 8; ++step) {
        if (WellInside(shape, x, y)) cell.Set(x, y, look.crack);
        x += int32_t(Hash(seed, uint32_t(step), 5) % 3) - 1;
        y += 1;
    }
    if (!hollow) return;
    const int32_t cx = 4 + int32_t(h >> 12 & 7), cy = 5 + int32_t(h >> 16 & 5);
    for (int32_t dy = -2; dy <= 2; ++dy) {
        for (int32_t dx = -2; dx <= 2; ++dx) {
            if (dx * dx + dy * dy > 5) continue;
            const bool rim = dx + dy >= 2;
            if (WellInside(shape, cx + dx, cy + dy)) cell.Set(cx + dx, cy + dy, rim ? Mix(look.crack, kWhite, 0.6) : look.crack);
        }
    }
}

// A dark window in a decoration `span` cells wide, of which the cell draws part `part`: a slit,
// an arched window or a round one by the variant, framed in a lighter shade.
void DrawWindow(Image& cell, int32_t span, int32_t part, int32_t variant, uint32_t colour) {
    const double middle = span * 8.0, top = 4, bottom = 13;
    const double halfWidth = variant % 3 == 0 ? 2.5 : variant % 3 == 1 ? 3.5 : 4.5;
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const double px = part * 16 + x + 0.5 - middle, py = y + 0.5;
            const double inside = variant % 3 == 2 ? 4.5 - std::hypot(px, py - 8.5)
                                                   : std::min({halfWidth - std::fabs(px), bottom - py,
                                                               py - top - halfWidth + std::sqrt(std::max(0.0, halfWidth * halfWidth - px * px))});
            if (inside > 1) {
                cell.Set(x, y, y > 9 ? 0xff283450 : 0xff1a2032);
            } else if (inside > 0) {
                cell.Set(x, y, Mix(colour, kWhite, 0.35));
            }
        }
    }
}

// One wall tile: the material, then at each open side an outline with a bevel inside it (lit on
// the upper and left sides, shaded on the others), the cap on a floor, rounded outer corners, and
// a small lit corner where an inner corner opens.
void DrawWallTile(Image& cell, const StyleLook& look, WallShape shape, uint32_t colour, uint32_t seed) {
    constexpr int32_t kFar = 99;
    const int32_t kSize = cell.width;
    const uint32_t outline = Darker(Darker(colour)), cap = look.cap ? look.cap : Mix(colour, kWhite, 0.35);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            const int32_t n = shape.openSides & N ? y : kFar, s = shape.openSides & S ? kSize - 1 - y : kFar;
            const int32_t w = shape.openSides & W ? x : kFar, e = shape.openSides & E ? kSize - 1 - x : kFar;
            // Outer corners are rounded off by three pixels.
            if (std::min(n, s) + std::min(w, e) < 2) continue;
            int32_t corner = kFar;
            if (shape.openCorner) {
                const int32_t cx = shape.openCorner & (NW | SW) ? x : kSize - 1 - x;
                const int32_t cy = shape.openCorner & (NW | NE) ? y : kSize - 1 - y;
                corner = std::max(cx, cy);
                // The cap of the floor beside an inner corner turns round into it.
                if (shape.openCorner & (NW | NE) && cx < 2 && cy < look.capDepth) {
                    cell.Set(x, y, cap);
                    continue;
                }
            }
            const int32_t depth = look.capDepth + int32_t(Hash(uint32_t(x), seed, 3) % uint32_t(look.ragged + 1));
            uint32_t pixel = MaterialPixel(look, x, y, colour, seed);
            const int32_t nearest = std::min({n, s, w, e, corner});
            if (n < depth) {
                pixel = n == 0 ? Mix(cap, kWhite, 0.3) : n == depth - 1 ? Darker(cap) : cap;
            } else if (nearest == 0) {
                pixel = outline;
            } else if (nearest == 1) {
                pixel = nearest == n || nearest == w || corner == 1 ? Mix(pixel, kWhite, 0.25) : Darker(pixel);
            }
            cell.Set(x, y, pixel);
        }
    }
}

// The shape of a tile of a wall set: the shape of its column in every row but the first, whose
// tiles (left as they were where no shape fits) are drawn as lone blocks.
WallShape ShapeOf(int32_t tile, int32_t columns) {
    const int32_t column = tile % columns;
    if (tile < columns || column >= int32_t(std::size(kWallShapes))) return kLone;
    return kWallShapes[column];
}

const Decoration* DecorationOf(int32_t tile, int32_t columns) {
    const int32_t column = tile % columns, row = tile / columns;
    for (const Decoration& d : kDecorations) {
        if (d.column == column && row >= d.firstRow && row <= d.lastRow) return &d;
    }
    return nullptr;
}

}  // namespace

bool ParseTileStyle(const std::string& name, int32_t& style) {
    for (size_t i = 0; i < std::size(kStyles); ++i) {
        if (name == kStyles[i].name) {
            style = int32_t(i);
            return true;
        }
    }
    return false;
}

Image DrawTileSet(int32_t tileCount, int32_t columns, int32_t tileSize, uint32_t colour, bool walls, int32_t style) {
    const StyleLook& look = kStyles[size_t(std::clamp(style, 0, int32_t(std::size(kStyles)) - 1))];
    const int32_t rows = (tileCount + columns - 1) / columns;
    Image image(columns * tileSize, rows * tileSize);
    for (int32_t tile = 1; tile < tileCount; ++tile) {
        Image cell(tileSize, tileSize);
        const uint32_t seed = Hash(uint32_t(tile), uint32_t(style), 1);
        if (!walls) {
            for (int32_t y = 0; y < tileSize; ++y) {
                for (int32_t x = 0; x < tileSize; ++x) cell.Set(x, y, MaterialPixel(look, x, y, colour, seed));
            }
            if (look.material == Material::FLAT) DrawBlock(cell, colour);
        } else {
            const int32_t row = tile / columns;
            const Decoration* decoration = look.decorated ? DecorationOf(tile, columns) : nullptr;
            const WallShape shape = ShapeOf(tile, columns);
            DrawWallTile(cell, look, shape, colour, seed);
            if (decoration) {
                const int32_t part = decoration->part < 0 ? row - decoration->firstRow : decoration->part;
                DrawWindow(cell, decoration->span, part, row, colour);
            } else if (look.crack && row >= 2) {
                DrawMarks(cell, look, shape, seed, look.hollows && row % 2 == 1);
            }
        }
        image.Blit(cell, (tile % columns) * tileSize, (tile / columns) * tileSize);
    }
    return image;
}

}  // namespace gamedata
