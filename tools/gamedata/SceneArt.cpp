#include "gamedata/SceneArt.h"

#include <algorithm>
#include <cmath>

namespace gamedata {

namespace {

constexpr uint32_t kWhite = 0xffffffff;

void Disc(Image& image, double cx, double cy, double r, uint32_t colour) {
    for (int32_t y = int32_t(cy - r) - 1; y <= int32_t(cy + r) + 1; ++y) {
        for (int32_t x = int32_t(cx - r) - 1; x <= int32_t(cx + r) + 1; ++x) {
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) image.Set(x, y, colour);
        }
    }
}

// Copies the opaque pixels of the other image to (x, y).
void Stamp(Image& image, const Image& other, int32_t x, int32_t y) {
    for (int32_t row = 0; row < other.height; ++row) {
        for (int32_t column = 0; column < other.width; ++column) {
            if (other.Alpha(column, row) == 0) continue;
            const uint8_t* p = &other.rgba[(size_t(row) * size_t(other.width) + size_t(column)) * 4];
            image.Set(x + column, y + row, uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
}

// Each pixel of the small image as a square `scale` pixels wide.
void Enlarge(Image& image, const Image& small, int32_t scale) {
    for (int32_t y = 0; y < small.height; ++y) {
        for (int32_t x = 0; x < small.width; ++x) {
            const uint8_t* p = &small.rgba[(size_t(y) * size_t(small.width) + size_t(x)) * 4];
            image.Fill(x * scale, y * scale, scale, scale, uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
}

uint32_t Scatter(uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16), n *= 9u, n ^= n >> 4, n *= 0x27d4eb2du;
    return n ^ (n >> 15);
}

// The picture at 160 x 90: a night sky with stars (a third of them dimmed in turn, frame by frame)
// and the moon over dark hills, the tower on the right with lit windows, and a meadow in front.
constexpr int32_t kSceneWidth = 160, kSceneHeight = 90, kGround = 72;

void DrawBackdrop(Image& scene, int32_t frame) {
    for (int32_t y = 0; y < kGround; ++y) scene.Fill(0, y, kSceneWidth, 1, Mix(0xff0a0e26, 0xff3a2c5a, double(y) / kGround));
    for (uint32_t star = 0; star < 60; ++star) {
        const uint32_t h = Scatter(star + 1);
        scene.Set(int32_t(h % kSceneWidth), int32_t(h / kSceneWidth % 50), (star + uint32_t(frame)) % 3 ? 0xffc8c8e0 : 0xff6a6a90);
    }
    Disc(scene, 132, 16, 8, 0xfff0e8c8);
    Disc(scene, 129, 14, 2, 0xffd8d0b0);
    Disc(scene, 135, 19, 1.5, 0xffd8d0b0);
    for (int32_t x = 0; x < kSceneWidth; ++x) {
        const int32_t hill = int32_t(58 + 5 * std::sin(x * 0.05) + 3 * std::sin(x * 0.13 + 1));
        scene.Fill(x, hill, 1, kGround - hill, 0xff1c1a36);
    }
    // The tower: grey courses, a pointed roof and lit windows.
    constexpr int32_t kLeft = 104, kRight = 120, kTop = 20;
    for (int32_t y = kTop; y < kGround; ++y) scene.Fill(kLeft, y, kRight - kLeft, 1, y % 4 == 3 ? 0xff3a4050 : 0xff4c5464);
    for (int32_t row = 0; row < 12; ++row) {
        const int32_t half = 1 + row * 9 / 11;
        scene.Fill((kLeft + kRight) / 2 - half, kTop - 12 + row, 2 * half, 1, row % 3 == 2 ? 0xff58283a : 0xff6a3040);
    }
    for (const auto& [x, y] : {std::pair{110, 28}, std::pair{108, 42}, std::pair{114, 54}}) scene.Fill(x, y, 2, 4, 0xffffd070);
    scene.Fill(0, kGround, kSceneWidth, kSceneHeight - kGround, 0xff1e3a26);
    scene.Fill(0, kGround, kSceneWidth, 1, 0xff4f9a3a);
    for (uint32_t blade = 0; blade < 40; ++blade) {
        const uint32_t h = Scatter(blade + 100);
        scene.Set(int32_t(h % kSceneWidth), kGround - 1, 0xff3f7a34);
        scene.Set(int32_t(h / 7 % kSceneWidth), kGround + 2 + int32_t(h % 14), 0xff2a5030);
    }
}

// The hero on the meadow holding up a glowing flask; from frame to frame the flask's glow swells
// and shrinks.
void DrawHero(Image& scene, int32_t frame) {
    constexpr uint32_t kPotion = 0xffb040e0;
    constexpr int32_t kHeroX = 36, kHeroY = kGround - 23;
    Image hero(16, 24);
    DrawFigure(hero, 0xff3070e0, "idle", 0);
    Stamp(scene, hero, kHeroX, kHeroY);
    const int32_t flaskX = kHeroX + 13, flaskY = kHeroY + 11;
    Disc(scene, flaskX + 2, flaskY + 3, 4 + frame % 2, Mix(kPotion, 0xff1e3a26, 0.6));
    scene.Fill(flaskX + 1, flaskY, 2, 2, 0xffd8e8f0);
    scene.Fill(flaskX, flaskY + 2, 4, 4, kPotion);
    scene.Set(flaskX + 1, flaskY + 3, kWhite);
}

}  // namespace

void DrawIntroScene(Image& image, int32_t frame) {
    Image scene(kSceneWidth, kSceneHeight);
    DrawBackdrop(scene, frame);
    DrawHero(scene, frame);
    const int32_t scale = std::max(1, std::min(image.width / kSceneWidth, image.height / kSceneHeight));
    Enlarge(image, scene, scale);
}

namespace {

constexpr uint32_t kWindowLight = 0xffffd070, kDoorway = 0xff14101c;

void DrawMoon(Image& image, uint32_t colour) {
    const double r = std::min(image.width, image.height) / 2.0 - 1, cx = image.width / 2.0, cy = image.height / 2.0;
    Disc(image, cx, cy, r, Mix(colour, kWhite, 0.5));
    Disc(image, cx + r * 0.06, cy + r * 0.06, r * 0.94, colour);
    // Craters, placed in shares of the radius so that any size keeps the same face.
    constexpr struct {
        double dx, dy, size;
    } kCraters[] = {{-0.35, -0.2, 0.22}, {0.3, 0.25, 0.28}, {0.1, -0.45, 0.12}, {-0.2, 0.45, 0.15}, {0.5, -0.15, 0.1}};
    for (const auto& crater : kCraters) {
        Disc(image, cx + crater.dx * r, cy + crater.dy * r, crater.size * r, Darker(colour));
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
        const int32_t half = std::max(1, (y + 1) * w / 2 / roof);
        image.Fill(w / 2 - half, y, 2 * half, 1, y % 4 == 3 ? roofShade : roofColour);
    }
    for (int32_t y = roof; y < h; ++y) {
        const int32_t course = (y - roof) / kCourse;
        const bool joint = (y - roof) % kCourse == kCourse - 1;
        image.Fill(wallLeft, y, wallRight - wallLeft, 1, joint ? Darker(colour) : colour);
        if (joint) continue;
        for (int32_t x = wallLeft + (course % 2 ? kStone / 2 : 0); x < wallRight; x += kStone) image.Set(x, y, Darker(colour));
        image.Set(wallLeft, y, Mix(colour, kWhite, 0.3));
    }
    const int32_t windowWidth = std::max(2, w / 8), windowHeight = 2 * windowWidth;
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
