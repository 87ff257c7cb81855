#include "gamedata/Images.h"

#include "gamedata/SceneArt.h"
#include "gamedata/Decorations.h"
#include "gamedata/HubArt.h"
#include "gamedata/LevelSelectArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace gamedata {

namespace {

constexpr uint32_t kWhite = 0xffffffff;
constexpr int32_t kGlyphWidth = 3, kGlyphHeight = 5;

// A 3 x 5 pixel font: five octal digits per glyph, one per row from the top, the high bit of each
// the leftmost pixel. Enough to label frames and tiles without a font file.
constexpr uint16_t kDigits[10] = {075557, 026227, 071747, 071717, 055711, 074717, 074757, 071111, 075757, 075717};
constexpr uint16_t kLetters[26] = {025755, 065656, 034443, 065556, 074647, 074644, 034553, 055755, 072227,
                                   011152, 055655, 044447, 057755, 065555, 025552, 065644, 025563, 065655,
                                   034216, 072222, 055557, 055552, 055775, 055255, 055222, 071247};

// The signs of the keys that the key glyphs name, the arrows up and down, and chevrons for left and
// right, which three pixels across show better than arrows.
constexpr std::pair<char32_t, uint16_t> kSigns[] = {
    {U';', 002024}, {U'=', 007070}, {U',', 000024}, {U'-', 000700}, {U'.', 000002}, {U'/', 011244},
    {U'`', 042000}, {U'[', 064446}, {U'\\', 044211}, {U']', 031113}, {U'\'', 022000}, {U'+', 002720},
    {U'*', 005250}, {U'?', 061202}, {U'\u2191', 027222}, {U'\u2193', 022272}, {U'\u2190', 012421}, {U'\u2192', 042124},
};

uint16_t GlyphBits(char32_t c) {
    if (c >= U'0' && c <= U'9') return kDigits[c - U'0'];
    if (c >= U'a' && c <= U'z') c -= U'a' - U'A';
    if (c >= U'A' && c <= U'Z') return kLetters[c - U'A'];
    for (const auto& [sign, bits] : kSigns) {
        if (sign == c) return bits;
    }
    return 0;
}

// The characters of UTF-8 text; a malformed sequence becomes U+FFFD, which the font does not have.
std::u32string Characters(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : (lead & 0xf8) == 0xf0 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 0 ? 0 : lead & (0x7f >> length);
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            c = c << 6 | (next & 0x3f);
        }
        out.push_back(valid ? c : U'\ufffd');
        i += valid ? length : 1;
    }
    return out;
}

}  // namespace

void DrawText(Image& image, int32_t x, int32_t y, const std::string& text, int32_t scale, uint32_t colour) {
    for (char32_t c : Characters(text)) {
        const uint16_t bits = GlyphBits(c);
        for (int32_t row = 0; row < kGlyphHeight; ++row) {
            for (int32_t column = 0; column < kGlyphWidth; ++column) {
                if (bits >> (3 * (kGlyphHeight - 1 - row) + (kGlyphWidth - 1 - column)) & 1) {
                    image.Fill(x + column * scale, y + row * scale, scale, scale, colour);
                }
            }
        }
        x += (kGlyphWidth + 1) * scale;
    }
}

int32_t TextWidth(const std::string& text, int32_t scale) {
    const int32_t count = int32_t(Characters(text).size());
    return count == 0 ? 0 : (count * (kGlyphWidth + 1) - 1) * scale;
}

namespace {

// Text centred in the image at the largest whole scale that fits (at least 1).
void DrawTextCentred(Image& image, const std::string& text, uint32_t colour) {
    const int32_t unitWidth = std::max(TextWidth(text, 1), 1);
    const int32_t scale = std::max(1, std::min(image.width / unitWidth, image.height / kGlyphHeight));
    DrawText(image, (image.width - TextWidth(text, scale)) / 2, (image.height - kGlyphHeight * scale) / 2, text, scale,
             colour);
}

}  // namespace

uint32_t Darker(uint32_t colour) {
    uint32_t out = colour & 0xff000000;
    for (int shift = 0; shift < 24; shift += 8) out |= ((colour >> shift & 0xff) * 3 / 4) << shift;
    return out;
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double channel = (a >> shift & 0xff) * (1 - t) + (b >> shift & 0xff) * t;
        out |= uint32_t(std::lround(std::clamp(channel, 0.0, 255.0))) << shift;
    }
    return out;
}

namespace {

// A colour halfway to white.
uint32_t Lighter(uint32_t colour) {
    uint32_t out = colour & 0xff000000;
    for (int shift = 0; shift < 24; shift += 8) out |= ((colour >> shift & 0xff) + 255) / 2 << shift;
    return out;
}

// A potion flask, 8 x 10, in layers drawn one over the other and tinted apart: the glass outline,
// the liquid filling the lower body, and a gleam on the liquid. '#' marks the glass, 'o' the liquid,
// '*' the gleam (which lies on the liquid). The rainbow layer is the liquid in its own colours, a
// band of each row, for drawing untinted.
constexpr const char* kFlaskLayers[] = {"glass", "liquid", "highlight", "rainbow"};
constexpr uint32_t kRainbow[] = {0xffff4040, 0xfff0e040, 0xff40e060, 0xff40a0ff};
constexpr const char* kFlask[] = {
    "..####..", "..#..#..", "..#..#..", ".##..##.", "#......#",
    "#oooooo#", "#o*oooo#", "#o*oooo#", "#oooooo#", ".######.",
};
constexpr int32_t kFlaskWidth = 8, kFlaskHeight = 10;

void DrawFlask(Image& image, uint32_t colour, const std::string& layer) {
    const bool rainbow = layer == "rainbow";
    const char mark = layer == "glass" ? '#' : layer == "liquid" || rainbow ? 'o' : '*';
    const int32_t left = (image.width - kFlaskWidth) / 2, top = (image.height - kFlaskHeight) / 2;
    for (int32_t y = 0; y < kFlaskHeight; ++y) {
        for (int32_t x = 0; x < kFlaskWidth; ++x) {
            const char cell = kFlask[y][x];
            if (cell != mark && !(mark == 'o' && cell == '*')) continue;
            image.Set(left + x, top + y, rainbow ? kRainbow[(y - 5) % std::size(kRainbow)] : colour);
        }
    }
}

// A burst ring that grows with the frames from over a quarter of the image's size to fill it on the
// last one. The outer band is the ring itself; the inner band, just inside it, is the overlay drawn
// over the ring in a second colour.
constexpr const char* kBurstBands[] = {"outer", "inner"};
constexpr double kBurstBand = 2;

void DrawBurst(Image& image, uint32_t colour, int32_t frame, int32_t frames, const std::string& band) {
    const double radius = std::min(image.width, image.height) / 2.0 * (frame + 2) / (std::max(frames, 1) + 1);
    const double outer = band == "outer" ? radius : radius - kBurstBand;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const double distance = std::hypot(x + 0.5 - image.width / 2.0, y + 0.5 - image.height / 2.0);
            if (distance <= outer && distance > outer - kBurstBand) image.Set(x, y, colour);
        }
    }
}

}  // namespace

// A block of the colour with a darker border a pixel wide.
void DrawBlock(Image& image, uint32_t colour) {
    image.Fill(0, 0, image.width, image.height, Darker(colour));
    image.Fill(1, 1, image.width - 2, image.height - 2, colour);
}

namespace {

// A spike: a triangle with its base on one edge and its point at the middle of the opposite one,
// pointing the way the text names (up when it names none).
constexpr const char* kSpikeDirections[] = {"", "up", "down", "left", "right"};

void DrawSpike(Image& image, uint32_t colour, const std::string& direction) {
    const bool sideways = direction == "left" || direction == "right";
    // The spike's width along its base and its length from the base to the point.
    const int32_t across = sideways ? image.height : image.width, along = sideways ? image.width : image.height;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const int32_t a = sideways ? y : x;
            const int32_t depth = direction == "down" ? image.height - 1 - y : direction == "left" ? x
                                : direction == "right" ? image.width - 1 - x : y;
            const double half = double(across) * (depth + 1) / (2.0 * along);
            if (std::fabs(a + 0.5 - across / 2.0) <= half) image.Set(x, y, colour);
        }
    }
}

// Distance from the image's centre in shares of its half sizes, and the angle of the point.
struct Polar {
    double distance, angle;
};

Polar PolarOf(const Image& image, int32_t x, int32_t y) {
    const double dx = (x + 0.5 - image.width / 2.0) / (image.width / 2.0);
    const double dy = (y + 0.5 - image.height / 2.0) / (image.height / 2.0);
    return {std::sqrt(dx * dx + dy * dy), std::atan2(dy, dx)};
}

constexpr double kTurn = 6.283185307179586;

// A ball of molten stuff. In flight a round ball with a lighter heart whose bright spot turns
// about it from frame to frame; landing it squashes flat onto its bottom edge, frame by frame.
constexpr const char* kBallStates[] = {"fly", "land"};

void DrawBall(Image& image, uint32_t colour, int32_t frame, int32_t frames, const std::string& state) {
    const bool landing = state == "land";
    const double squash = landing ? 1.0 - 0.5 * (frame + 1) / std::max(frames, 1) : 1.0;
    const double rx = image.width / 2.0 * (landing ? 1.0 + 0.25 * (frame + 1) / std::max(frames, 1) : 1.0);
    const double ry = image.height / 2.0 * squash, cy = image.height - ry;
    const double spot = kTurn * frame / std::max(frames, 1);
    const double sx = image.width / 2.0 + rx * 0.4 * std::cos(spot), sy = cy + ry * 0.4 * std::sin(spot);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const double dx = (x + 0.5 - image.width / 2.0) / rx, dy = (y + 0.5 - cy) / ry;
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (distance > 1.0) continue;
            uint32_t shade = distance > 0.75 ? Darker(colour) : distance < 0.4 ? Lighter(colour) : colour;
            if (!landing && std::hypot(x + 0.5 - sx, y + 0.5 - sy) < 1.0) shade = kWhite;
            image.Set(x, y, shade);
        }
    }
}

// A saw blade: a disc with eight notches cut into its rim and a dark hub, turned a little further
// on each frame so that it spins through one tooth over the frames.
void DrawSaw(Image& image, uint32_t colour, int32_t frame, int32_t frames) {
    constexpr int32_t kTeeth = 8;
    const double turn = kTurn / kTeeth * frame / std::max(frames, 1);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const Polar p = PolarOf(image, x, y);
            if (p.distance > 1.0) continue;
            // Each tooth slopes from the notch's floor up to its tip.
            const double share = std::fmod((p.angle + kTurn + turn) * kTeeth / kTurn, 1.0);
            if (p.distance > 0.65 + 0.35 * share) continue;
            image.Set(x, y, p.distance < 0.25 ? Darker(Darker(colour)) : p.distance > 0.55 ? Lighter(colour) : colour);
        }
    }
}

// A bubble: a translucent disc inside a rim of the colour. At rest the rim is thin; closing, the rim
// grows inward frame by frame until the bubble is shut; opening goes the other way back to rest.
constexpr const char* kBubbleStates[] = {"rest", "close", "open"};

void DrawBubble(Image& image, uint32_t colour, int32_t frame, int32_t frames, const std::string& state) {
    constexpr double kRestRim = 0.2;
    const double progress = frames > 1 ? double(frame) / (frames - 1) : 1.0;
    const double rim = state == "close" ? kRestRim + (1 - kRestRim) * progress
                     : state == "open"  ? 1 - (1 - kRestRim) * progress
                                        : kRestRim;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const Polar p = PolarOf(image, x, y);
            if (p.distance > 1.0) continue;
            const bool shell = p.distance >= 1 - rim - 1e-9;
            image.Set(x, y, shell ? (p.distance > 0.9 ? Lighter(colour) : colour) : (colour & 0xffffff) | 0x60000000);
        }
    }
}

// The sides a menu arrow points to.
constexpr const char* kArrowSides[] = {"left", "right"};

// A menu button's plate: a dark rim with rounded corners, a bright line under its top, a face
// banded from light to the colour over a shaded lip, and for the pointing shapes the end on that
// side cut to an arrow tip. The button's label is drawn over it.
constexpr const char* kPlateShapes[] = {"plate", "right", "left"};

void DrawPlate(Image& image, uint32_t colour, const std::string& shape) {
    const int32_t half = image.height / 2;
    for (int32_t y = 0; y < image.height; ++y) {
        // The tip narrows the row by how far it lies from the middle.
        const int32_t cut = shape == "plate" ? 0 : std::abs(y - half + (y >= half ? 1 : 0)) / 2;
        const int32_t left = shape == "left" ? cut : 0, right = image.width - (shape == "right" ? cut : 0);
        const bool edge = y == 0 || y == image.height - 1;
        // The face steps in four bands from its lit top to the colour, over a shaded lip.
        const double band = std::clamp((y - 2) * 4 / std::max(image.height - 5, 1), 0, 3) / 3.0;
        const uint32_t face = y == 1 ? Mix(colour, kWhite, 0.65) : y >= image.height - 3 ? Darker(colour) : Mix(Lighter(colour), colour, band);
        for (int32_t x = left; x < right; ++x) {
            // A square end has its corners rounded off.
            const bool corner = edge && ((x == left && shape != "left") || (x == right - 1 && shape != "right"));
            if (corner) continue;
            const bool rim = edge || x == left || x == right - 1;
            image.Set(x, y, rim ? Darker(Darker(Darker(colour))) : face);
        }
    }
}

}  // namespace

void Image::Set(int32_t x, int32_t y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
    p[3] = uint8_t(colour >> 24);
}

void Image::Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    for (int32_t row = std::max(y, 0); row < std::min(y + h, height); ++row) {
        for (int32_t column = std::max(x, 0); column < std::min(x + w, width); ++column) Set(column, row, colour);
    }
}

void Image::Blit(const Image& other, int32_t x, int32_t y) {
    for (int32_t row = 0; row < other.height; ++row) {
        std::copy_n(&other.rgba[size_t(row) * size_t(other.width) * 4], size_t(other.width) * 4,
                    &rgba[((size_t(y) + size_t(row)) * size_t(width) + size_t(x)) * 4]);
    }
}

uint32_t ColourOfName(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return 0xff000000 | (hash & 0xffffff) | 0x404040;
}

// #RRGGBB is opaque; #RRGGBBAA carries its own alpha, for translucent shapes.
bool ParseColour(const std::string& text, uint32_t& colour) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#' ||
        !std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); })) {
        return false;
    }
    const uint32_t rgb = uint32_t(std::stoul(text.substr(1, 6), nullptr, 16));
    const uint32_t alpha = text.size() == 9 ? uint32_t(std::stoul(text.substr(7), nullptr, 16)) : 0xff;
    colour = alpha << 24 | rgb;
    return true;
}

bool ParseRecipe(const std::string& name, Recipe& recipe) {
    static constexpr std::pair<const char*, Recipe> kRecipes[] = {
        {"blank", Recipe::BLANK},   {"box", Recipe::BOX},       {"block", Recipe::BLOCK},   {"spike", Recipe::SPIKE},
        {"circle", Recipe::CIRCLE}, {"glow", Recipe::GLOW},     {"flask", Recipe::FLASK},   {"burst", Recipe::BURST},
        {"solid", Recipe::SOLID},   {"bricks", Recipe::BRICKS}, {"fog", Recipe::FOG},       {"label", Recipe::LABEL},
        {"ring", Recipe::RING},     {"art", Recipe::ART},       {"ball", Recipe::BALL},     {"saw", Recipe::SAW},
        {"bubble", Recipe::BUBBLE}, {"key", Recipe::KEY},       {"button", Recipe::BUTTON}, {"pointer", Recipe::POINTER},
        {"uibutton", Recipe::UI_BUTTON},
        {"plate", Recipe::PLATE},
        {"decor", Recipe::DECOR},
        {"levelselect", Recipe::LEVEL_SELECT},
        {"arrow", Recipe::ARROW},   {"rule", Recipe::RULE},     {"hub", Recipe::HUB},
        {"scene", Recipe::SCENE},
    };
    for (const auto& [text, value] : kRecipes) {
        if (name == text) {
            recipe = value;
            return true;
        }
    }
    return false;
}

namespace {

constexpr int32_t kBrickWidth = 32, kBrickHeight = 16;

// Courses of bricks with a darker joint, every other course shifted by half a brick.
void DrawBricks(Image& image, uint32_t colour) {
    image.Fill(0, 0, image.width, image.height, Darker(colour));
    for (int32_t y = 0; y < image.height; y += kBrickHeight) {
        const int32_t shift = (y / kBrickHeight) % 2 ? kBrickWidth / 2 : 0;
        for (int32_t x = -shift; x < image.width; x += kBrickWidth) {
            image.Fill(std::max(x, 0) + 1, y + 1, x + kBrickWidth - std::max(x, 0) - 1, kBrickHeight - 1, colour);
        }
    }
}

// A horizontal band over the lower half, half transparent at its middle and fading out at both
// edges, its top edge waving slowly along the width.
void DrawFog(Image& image, uint32_t colour) {
    const double middle = image.height * 0.75, half = image.height * 0.2;
    for (int32_t x = 0; x < image.width; ++x) {
        const double wave = half * 0.2 * std::sin(x * 6.283185307179586 / std::max(image.width, 1) * 3);
        for (int32_t y = 0; y < image.height; ++y) {
            const double distance = std::fabs(y - middle - wave) / half;
            if (distance >= 1) continue;
            const uint32_t alpha = uint32_t(std::lround(128 * (1 - distance * distance)));
            image.Set(x, y, (colour & 0xffffff) | alpha << 24);
        }
    }
}

// A ring three quarters of the way out whose alpha fades to nothing on both sides of its middle
// line; later frames are thicker.
void DrawRing(Image& image, uint32_t colour, int32_t frame, int32_t frames) {
    const double middle = 0.75, half = 0.1 + 0.1 * frame / std::max(frames, 1);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const double dx = (x + 0.5 - image.width / 2.0) / (image.width / 2.0);
            const double dy = (y + 0.5 - image.height / 2.0) / (image.height / 2.0);
            const double off = std::fabs(std::sqrt(dx * dx + dy * dy) - middle) / half;
            if (off >= 1) continue;
            image.Set(x, y, (colour & 0xffffff) | uint32_t(std::lround(255 * (1 - off * off))) << 24);
        }
    }
}

constexpr int32_t kCapHeight = 16;

// A label's scale on a key cap or pad button: a lone character is drawn twice as large.
int32_t LabelScale(const std::string& text) { return Characters(text).size() == 1 ? 2 : 1; }

// Dark text on a light face, white text on a dark one.
uint32_t LabelColour(uint32_t face) {
    const uint32_t luma = ((face >> 16 & 0xff) * 299 + (face >> 8 & 0xff) * 587 + (face & 0xff) * 114) / 1000;
    return luma > 140 ? 0xff202028 : kWhite;
}

// A key cap seen from the front: a dark outline with its corners cut, the face in the colour, a
// darker lip along the bottom for the key's depth, and the label centred on the face.
void DrawKeyCap(Image& image, uint32_t colour, const std::string& label) {
    constexpr int32_t kLip = 3;
    const uint32_t outline = Darker(Darker(Darker(colour)));
    image.Fill(1, 0, image.width - 2, image.height, outline);
    image.Fill(0, 1, image.width, image.height - 2, outline);
    image.Fill(1, 1, image.width - 2, image.height - 2, Darker(colour));
    image.Fill(1, 1, image.width - 2, image.height - 2 - kLip, colour);
    const int32_t scale = LabelScale(label), faceHeight = image.height - 2 - kLip;
    DrawText(image, (image.width - TextWidth(label, scale)) / 2, 1 + (faceHeight - kGlyphHeight * scale) / 2, label, scale,
             LabelColour(colour));
}

// A pad button: a disc, or a pill for a longer label, in the colour with a darker rim, the label
// centred on it.
void DrawPadButton(Image& image, uint32_t colour, const std::string& label) {
    const double radius = std::min(image.width, image.height) / 2.0;
    const uint32_t rim = Darker(Darker(colour));
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            // The distance from the segment joining the centres of the two round ends.
            const double cx = std::clamp(x + 0.5, radius, image.width - radius), dy = y + 0.5 - image.height / 2.0;
            const double distance = std::hypot(x + 0.5 - cx, dy);
            if (distance <= radius) image.Set(x, y, distance > radius - 1.25 ? rim : colour);
        }
    }
    const int32_t scale = LabelScale(label);
    DrawText(image, (image.width - TextWidth(label, scale)) / 2, (image.height - kGlyphHeight * scale) / 2, label, scale,
             LabelColour(colour));
}

// The game's mouse pointer: an arrow with its tip at the top-left pixel, 'o' in the colour inside a
// dark outline 'X'.
constexpr const char* kPointer[] = {
    "X.........", "XX........", "XoX.......", "XooX......", "XoooX.....", "XooooX....", "XoooooX...", "XooooooX..",
    "XoooooooX.", "XooooooooX", "XoooooXXXX", "XooXooX...", "XoX.XooX..", "XX..XooX..", "X....XooX.", ".....XXXX.",
};

void DrawPointer(Image& image, uint32_t colour) {
    for (int32_t y = 0; y < int32_t(std::size(kPointer)); ++y) {
        for (int32_t x = 0; kPointer[y][x] != '\0'; ++x) {
            if (kPointer[y][x] != '.') image.Set(x, y, kPointer[y][x] == 'X' ? 0xff101018 : colour);
        }
    }
}

}  // namespace

int32_t CapWidth(Recipe recipe, const std::string& text) {
    const int32_t margin = recipe == Recipe::BUTTON ? 10 : 6;
    return std::max(kCapHeight, TextWidth(text, LabelScale(text)) + margin);
}

bool HasGlyphs(const std::string& text) {
    const std::u32string characters = Characters(text);
    // A blank separates words; text of blanks alone would draw nothing.
    return std::any_of(characters.begin(), characters.end(), [](char32_t c) { return GlyphBits(c) != 0; }) &&
           std::all_of(characters.begin(), characters.end(), [](char32_t c) { return c == U' ' || GlyphBits(c) != 0; });
}

const char* RecipeTextFault(Recipe recipe, const std::string& text) {
    const struct {
        Recipe recipe;
        const char* const* names;
        size_t count;
        const char* fault;
    } kNamed[] = {
        {Recipe::FLASK, kFlaskLayers, std::size(kFlaskLayers), "its layer: glass, liquid, highlight or rainbow"},
        {Recipe::BURST, kBurstBands, std::size(kBurstBands), "its band: outer or inner"},
        {Recipe::SPIKE, kSpikeDirections, std::size(kSpikeDirections), "its direction: up, down, left or right"},
        {Recipe::BALL, kBallStates, std::size(kBallStates), "its state: fly or land"},
        {Recipe::BUBBLE, kBubbleStates, std::size(kBubbleStates), "its state: rest, close or open"},
        {Recipe::PLATE, kPlateShapes, std::size(kPlateShapes), "its shape: plate, right or left"},
        {Recipe::DECOR, kDecorations, std::size(kDecorations), "the decoration it shows, such as torch, lamp or sign"},
        {Recipe::LEVEL_SELECT, kLevelSelectParts, std::size(kLevelSelectParts), "the level-select piece it shows, such as frame, lock or medal"},
        {Recipe::ARROW, kArrowSides, std::size(kArrowSides), "its side: left or right"},
        {Recipe::SCENE, kScenePieces, std::size(kScenePieces), "its piece: moon or tower"},
        {Recipe::HUB, kHubPieces, std::size(kHubPieces), "the hub piece it shows, such as gate, lock or machine"},
    };
    for (const auto& named : kNamed) {
        if (named.recipe != recipe) continue;
        const char* const* end = named.names + named.count;
        return std::find(named.names, end, text) == end ? named.fault : nullptr;
    }
    return nullptr;
}

namespace {

// A demo screen's button in its three looks, each an outline a pixel wide: frame 0 idle, frame 1
// under the pointer (faintly filled), frame 2 locked (filled, with a tick at its left end, as an
// achievement that is already unlocked).
void DrawUiButton(Image& image, uint32_t colour, int32_t frame) {
    const uint32_t rgb = colour & 0xffffff;
    if (frame == 1) image.Fill(1, 1, image.width - 2, image.height - 2, 0x30000000 | rgb);
    if (frame == 2) {
        image.Fill(1, 1, image.width - 2, image.height - 2, 0x70000000 | (Darker(colour) & 0xffffff));
        // The tick: a short stroke down to the right, then a long one up to the right.
        const int32_t left = 8, base = image.height / 2 + 4;
        for (int32_t step = 0; step < 4; ++step) image.Fill(left + step, base - 4 + step, 2, 2, Lighter(colour));
        for (int32_t step = 0; step < 8; ++step) image.Fill(left + 4 + step, base - step, 2, 2, Lighter(colour));
    }
    image.Fill(0, 0, image.width, 1, colour);
    image.Fill(0, image.height - 1, image.width, 1, colour);
    image.Fill(0, 0, 1, image.height, colour);
    image.Fill(image.width - 1, 0, 1, image.height, colour);
}

// The three looks of a small menu control: frame 0 dimmed (it can do nothing now), 1 in the
// colour, 2 white (it has the focus).
uint32_t MenuControlLook(uint32_t colour, int32_t frame) {
    return frame == 0 ? Darker(Darker(colour)) : frame == 1 ? colour : kWhite;
}

// A menu arrow, a triangle pointing to its side across the whole image, in a menu control's look.
void DrawArrow(Image& image, uint32_t colour, const std::string& side, int32_t frame) {
    const uint32_t look = MenuControlLook(colour, frame);
    const double half = image.height / 2.0;
    for (int32_t column = 0; column < image.width; ++column) {
        // The triangle narrows towards its tip, at the far end of its side.
        const int32_t fromTip = side == "left" ? column : image.width - 1 - column;
        const double reach = half * (fromTip + 1) / image.width;
        for (int32_t y = 0; y < image.height; ++y) {
            if (std::fabs(y + 0.5 - half) < reach) image.Set(column, y, look);
        }
    }
}

}  // namespace

Image DrawRecipe(Recipe recipe, int32_t width, int32_t height, uint32_t colour, int32_t frame, int32_t frames,
                 const std::string& text) {
    Image image(width, height);
    switch (recipe) {
        case Recipe::BLANK:
            break;
        case Recipe::BOX:
            // An outline a pixel wide: zones and triggers that show where they are.
            image.Fill(0, 0, width, 1, colour);
            image.Fill(0, height - 1, width, 1, colour);
            image.Fill(0, 0, 1, height, colour);
            image.Fill(width - 1, 0, 1, height, colour);
            break;
        case Recipe::BLOCK:
            DrawBlock(image, colour);
            break;
        case Recipe::SPIKE:
            DrawSpike(image, colour, text);
            break;
        case Recipe::CIRCLE:
        case Recipe::GLOW:
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const double dx = (x + 0.5 - width / 2.0) / (width / 2.0), dy = (y + 0.5 - height / 2.0) / (height / 2.0);
                    const double distance = std::sqrt(dx * dx + dy * dy);
                    if (distance > 1.0) continue;
                    // A light fades from its centre to nothing at the rim.
                    const uint32_t alpha =
                        recipe == Recipe::GLOW ? uint32_t(std::lround(255 * (1.0 - distance))) : colour >> 24;
                    image.Set(x, y, (colour & 0xffffff) | alpha << 24);
                }
            }
            break;
        case Recipe::FLASK:
            DrawFlask(image, colour, text);
            break;
        case Recipe::BURST:
            DrawBurst(image, colour, frame, frames, text);
            break;
        case Recipe::SOLID:
            image.Fill(0, 0, width, height, colour);
            break;
        case Recipe::BRICKS:
            DrawBricks(image, colour);
            break;
        case Recipe::FOG:
            DrawFog(image, colour);
            break;
        case Recipe::LABEL:
            DrawBlock(image, colour);
            DrawTextCentred(image, text, kWhite);
            break;
        case Recipe::RING:
            DrawRing(image, colour, frame, frames);
            break;
        case Recipe::ART:
            // Drawn by hand in its art files, which the sprite loader reads; nothing to draw here.
            break;
        case Recipe::BALL:
            DrawBall(image, colour, frame, frames, text);
            break;
        case Recipe::SAW:
            DrawSaw(image, colour, frame, frames);
            break;
        case Recipe::BUBBLE:
            DrawBubble(image, colour, frame, frames, text);
            break;
        case Recipe::KEY:
            DrawKeyCap(image, colour, text);
            break;
        case Recipe::BUTTON:
            DrawPadButton(image, colour, text);
            break;
        case Recipe::POINTER:
            DrawPointer(image, colour);
            break;
        case Recipe::UI_BUTTON:
            DrawUiButton(image, colour, frame);
            break;
        case Recipe::PLATE:
            DrawPlate(image, colour, text);
            break;
        case Recipe::DECOR:
            DrawDecoration(image, colour, text, frame, frames);
            break;
        case Recipe::LEVEL_SELECT:
            DrawLevelSelectPart(image, colour, text);
            break;
        case Recipe::ARROW:
            DrawArrow(image, colour, text, frame);
            break;
            break;
        case Recipe::SCENE:
            DrawScenePiece(image, colour, text);
            break;
        case Recipe::RULE:
            // A divider: a line along the bottom row, under whatever stands above it.
            image.Fill(0, height - 1, width, 1, colour);
            break;
        case Recipe::HUB:
            DrawHubPiece(image, colour, text, frame, frames);
            break;
    }
    return image;
}

}  // namespace gamedata
