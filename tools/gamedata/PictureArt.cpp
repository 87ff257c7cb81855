/*
 * Each drawer works out its shape from the image's own width and height, so one recipe suits many
 * sizes. The arch and the swirl test every pixel against an ellipse set in the frame, while the
 * turret and the growing block are put together from filled rectangles. Pixels outside a shape are
 * left as they were.
 */
#include "gamedata/PictureArt.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace gamedata {

namespace {

constexpr uint32_t kWhite = 0xffffffff, kInk = 0xff101018;

// Compares by content through the string view, and gives the number of names when none matches.
template <typename Names>
size_t IndexOf(const Names& names, const std::string& name) {
    return size_t(std::find(std::begin(names), std::end(names), std::string_view(name)) - std::begin(names));
}

}  // namespace

void DrawArch(Image& image, uint32_t colour) {
    const double rx = image.width / 2.0, ry = image.height / 2.0;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            // The opening: the ellipse's upper half, and below its middle the full width between the posts.
            const double dx = (x + 0.5 - rx) / (rx - 2), dy = std::min(0.0, (y + 0.5 - ry) / (ry - 2));
            const double distance = std::hypot(dx, dy);
            // The last two rows are never opened, so they stay as a sill. At width 32 the divisor
            // is 14: column 1 lies at 1.04 and is post, column 2 at 0.96 and is open.
            if (distance < 1 && y < image.height - 2) continue;
            const bool rim = distance < 1.25 && y < image.height - 2;
            image.Set(x, y, rim ? Mix(colour, kWhite, 0.4) : y >= image.height - 2 ? Darker(colour) : colour);
        }
    }
}

void DrawSwirl(Image& image, uint32_t colour) {
    const double rx = image.width / 2.0, ry = image.height / 2.0;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry, distance = std::hypot(dx, dy);
            if (distance > 1) continue;
            // Three arms, since the angle counts three times; a whole multiple also keeps the
            // stripes unbroken where atan2 jumps from pi to -pi.
            const double stripe = 0.5 + 0.5 * std::sin(3 * std::atan2(dy, dx) + 9 * distance);
            image.Set(x, y, Mix(Mix(colour, kWhite, 0.45 * stripe), Darker(colour), distance * 0.5));
        }
    }
}

void DrawTurret(Image& image, uint32_t colour, const std::string& facing) {
    // 0 up, 1 down, 2 left, 3 right.
    const size_t side = std::max<size_t>(IndexOf(kTurretFacings, facing), 1) - 1;
    const int32_t w = image.width, h = image.height;
    DrawBlock(image, Darker(colour));
    image.Fill(2, 2, w - 4, h - 4, colour);
    image.Fill(3, 3, w - 6, 1, Mix(colour, kWhite, 0.35));
    // The barrel, a third of the block wide, from the middle to the side it faces.
    const bool upright = side < 2;
    const int32_t across = std::max(2, (upright ? w : h) / 3);
    const int32_t mid = ((upright ? w : h) - across) / 2;
    // Up and left start at 0, down and right at the middle. Facing right in a 32 x 32 block, the
    // barrel fills x 16 to 31 and y 11 to 20.
    const int32_t from = side % 2 == 0 ? 0 : (upright ? h : w) / 2, length = (upright ? h : w) / 2;
    const auto fill = [&](int32_t along, int32_t alongLength, int32_t at, int32_t atLength, uint32_t shade) {
        upright ? image.Fill(at, along, atLength, alongLength, shade) : image.Fill(along, at, alongLength, atLength, shade);
    };
    fill(from, length, mid, across, Darker(Darker(colour)));
    fill(side % 2 == 0 ? 0 : (upright ? h : w) - 2, 2, mid + 1, across - 2, kInk);
}

void DrawGrowth(Image& image, uint32_t colour, int32_t frame, int32_t frames, const std::string& way) {
    // A shrink is the growth played backwards. With 4 frames at 32 pixels a growth measures 8, 16,
    // 24, 32; the sides never fall below 2.
    const int32_t step = way == "shrink" ? frames - 1 - frame : frame;
    const double size = double(step + 1) / std::max(frames, 1);
    const int32_t w = std::max(2, int32_t(std::lround(image.width * size))), h = std::max(2, int32_t(std::lround(image.height * size)));
    Image block(w, h);
    DrawBlock(block, colour);
    block.Fill(1, 1, w - 2, 1, Mix(colour, kWhite, 0.35));
    block.Fill(1, 1, 1, h - 2, Mix(colour, kWhite, 0.35));
    image.Blit(block, (image.width - w) / 2, (image.height - h) / 2);
}

}  // namespace gamedata
