#include "IntroLogo.h"

#include <algorithm>
#include <cmath>

// The logo's story in four seconds: a quill sweeps in from the top right while a gold ring draws
// itself around it, the two letters pop in one after the other to the sting's first notes, and a
// glint crosses the finished logo. Every shape is worked out per art pixel from the time alone, so
// any frame can be drawn on its own and every build encodes the same clip.
namespace videofixture {

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr Rgb kSkyTop{16, 12, 34}, kSkyBottom{38, 22, 62};
constexpr Rgb kGold{236, 188, 76}, kGoldDark{168, 112, 40}, kFlash{255, 250, 230};
constexpr Rgb kFeather{244, 236, 214}, kFeatherShade{196, 184, 168}, kShaft{150, 120, 96}, kInk{30, 22, 52};
constexpr Rgb kShadow{8, 6, 20};

// Where the ring and the quill sit: the ring's centre and radii, the quill's nib and crown.
constexpr double kRingX = 120, kRingY = 56, kRingOuter = 31, kRingInner = 27;
constexpr double kNibX = 106, kNibY = 78, kCrownX = 137, kCrownY = 31;

// 5 x 7 letters, a row a string.
constexpr const char* kLetterQ[7] = {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"};
constexpr const char* kLetterB[7] = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};
constexpr int kLetterScale = 4, kLetterTop = 95;
constexpr int kLetterLeft[2] = {120 - 5 * kLetterScale - 3, 120 + 3};
constexpr double kLetterAt[2] = {1.30, 1.50};  // when each letter pops in, with the sting's notes

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// Slow at both ends.
double Ease(double v) {
    v = Clamp01(v);
    return v * v * (3 - 2 * v);
}
Rgb Mix(Rgb a, Rgb b, double f) {
    f = Clamp01(f);
    const auto channel = [f](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * f)); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// The quill's colour at art pixel (x, y) when its nib lies `shift` pixels from its resting place;
// false where the quill is not.
bool Quill(double x, double y, double shiftX, double shiftY, Rgb* colour) {
    const double ax = x - (kNibX + shiftX), ay = y - (kNibY + shiftY);
    const double dx = kCrownX - kNibX, dy = kCrownY - kNibY, length = std::hypot(dx, dy);
    const double along = (ax * dx + ay * dy) / (length * length);  // 0 at the nib, 1 at the crown
    const double across = (ax * dy - ay * dx) / length;            // left of the shaft is negative
    if (along < 0 || along > 1) return false;
    if (along < 0.16) {
        if (std::fabs(across) > 0.3 + 1.4 * along / 0.16) return false;
        *colour = along < 0.07 ? kInk : kGoldDark;
        return true;
    }
    const double rise = std::pow(std::sin(kPi * (along - 0.16) / 0.84), 0.6);
    const double left = 9 * rise, right = 5 * rise;
    if (across < -left || across > right) return false;
    if (std::fabs(across) < 0.75) {
        *colour = kShaft;
        return true;
    }
    // Barbs: every few pixels along the vane a shaded groove, slanting back toward the crown.
    const int groove = int(std::floor(along * length + std::fabs(across) * 0.8));
    *colour = groove % 5 == 0 || across > 0 ? kFeatherShade : kFeather;
    return true;
}

// Whether art pixel (x, y) is inked by a letter drawn at `left`, the shadow one pixel down-right.
bool Letter(const char* const rows[7], int left, int x, int y, bool* shadow) {
    const auto inked = [&](int px, int py) {
        const int col = (px - left) / kLetterScale, row = (py - kLetterTop) / kLetterScale;
        return px >= left && py >= kLetterTop && col < 5 && row < 7 && rows[row][col] == '#';
    };
    *shadow = !inked(x, y) && inked(x - 1, y - 1);
    return inked(x, y);
}

}  // namespace

void IntroLogo_Paint(double t, std::vector<Rgb>* art) {
    art->assign(size_t(kArtWidth) * kArtHeight, kSkyTop);
    const double arrive = Ease((t - 0.15) / 0.8);
    const double shiftX = (1 - arrive) * 90, shiftY = (1 - arrive) * -70;
    // The ring closes clockwise from the top as the quill lands.
    const double sweep = 2 * kPi * Ease((t - 0.35) / 0.85);
    // The glint: a slanted band crossing from left to right.
    const double glint = -40 + 340 * Clamp01((t - 2.0) / 0.9);
    for (int y = 0; y < kArtHeight; ++y) {
        // The sky darkens in whole bands, as a palette would.
        const Rgb sky = Mix(kSkyTop, kSkyBottom, std::floor(y / double(kArtHeight) * 6) / 5);
        for (int x = 0; x < kArtWidth; ++x) {
            Rgb c = sky;
            bool logo = false;
            const double cx = x + 0.5 - kRingX, cy = y + 0.5 - kRingY, r = std::hypot(cx, cy);
            double angle = std::atan2(cx, -cy);  // 0 at the top, growing clockwise
            if (angle < 0) angle += 2 * kPi;
            if (r >= kRingInner && r <= kRingOuter && angle < sweep) {
                c = r > kRingOuter - 1 ? kGoldDark : kGold;
                logo = true;
            }
            Rgb quill;
            if (Quill(x + 0.5, y + 0.5, shiftX, shiftY, &quill)) {
                c = quill;
                logo = true;
            }
            for (int i = 0; i < 2; ++i) {
                const double age = t - kLetterAt[i];
                if (age < 0) continue;
                bool shadow = false;
                if (Letter(i == 0 ? kLetterQ : kLetterB, kLetterLeft[i], x, y, &shadow)) {
                    c = age < 0.12 ? kFlash : Mix(kFlash, kGold, (age - 0.12) / 0.2);
                    logo = true;
                } else if (shadow) {
                    c = kShadow;
                }
            }
            if (logo && std::fabs(x + y * 0.5 - glint) < 3) c = Mix(c, kFlash, 0.6);
            (*art)[size_t(y) * kArtWidth + x] = c;
        }
    }
}

float IntroLogo_Sting(double t) {
    // A rising arpeggio of bell tones: two notes with the letters, two more to finish, over a low
    // note that swells while the quill lands.
    struct Note {
        double at, hertz, gain;
    };
    static const Note kNotes[] = {
        {1.30, 523.25, 0.20}, {1.50, 659.26, 0.20}, {1.62, 783.99, 0.18}, {1.74, 1046.50, 0.20},
    };
    double sample = 0;
    for (const Note& n : kNotes) {
        const double age = t - n.at;
        if (age < 0) continue;
        const double envelope = std::min(1.0, age * 200) * std::exp(-age * 3.5);
        const double phase = 2 * kPi * n.hertz * age;
        sample += n.gain * envelope * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase));
    }
    const double swell = std::sin(kPi * Clamp01((t - 0.2) / 1.6));
    sample += 0.10 * swell * swell * std::sin(2 * kPi * 130.81 * t);
    return float(std::clamp(sample, -1.0, 1.0));
}

}  // namespace videofixture
