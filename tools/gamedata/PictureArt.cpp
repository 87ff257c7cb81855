#include "gamedata/PictureArt.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace gamedata {

namespace {

constexpr uint32_t kWhite = 0xffffffff, kInk = 0xff101018;

// The pictures, in the order of their names: '#' is the colour, '+' a lighter shade, '-' a darker
// one, '=' a much darker one, 'k' near black and '.' nothing.
constexpr const char* kKey[] = {
    "..###..", ".#+++#.", "#+...-#", "#+...-#", "#-...-#", ".#---#.", "..#-#..",
    "...#...", "...#...", "...##..", "...#-..", "...###.", "...#-..", "...#...",
};
constexpr const char* kSkull[] = {
    "..#####..", ".#+++###.", "#+######-", "#kk###kk-", "#kk###kk-",
    "####k###-", ".#######.", "..#.#.#..", "..#####..",
};
constexpr const char* kGem[] = {
    "..++++##..", ".+++++###.", "+++++#####", "-+++####=-",
    ".-++###==.", "..-+##==..", "...-#==...", "....-=....",
};
constexpr const char* kParachute[] = {
    "....#####....", "..##+++####..", ".#+++++#####.", "#++###+####-#", "=#=#=#=#=#=#=", "-...........-",
    ".-.........-.", "..-...-...-..", "...-..-..-...", "....-.-.-....", ".....=#=.....", ".....===.....",
};
constexpr const char* kArrow[] = {"=-......#.", "-########+", "=-......#."};
constexpr const char* kButton[] = {
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "....++++++++....", "...+########-...", "...+########-...",
    "..============..", ".=------------=.", "================", "................",
};
constexpr const char* kPressed[] = {
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "....++++++++....",
    "..============..", ".=------------=.", "================", "................",
};
constexpr const char* kCauldron[] = {
    "-##############-", "-#++###########-", "-#+############-", ".-#+##########-.",
    ".-#+##########-.", "..-#+########-..", "..-##########-..", "...-########-...",
    "....-######-....", "...=-=....=-=...", "...==......==...", "...==......==...",
};
constexpr const char* kClod[] = {
    "=++++++++++++++=", "+##############-", "+##-#####+####--", "+#######-######-",
    "+#+####=######+-", "+######-##-####-", "+##=##########=-", "+#####+#####-##-",
    "+#-###########+-", "+########=#####-", "+###+#####-####-", "+#######-####=#-",
    "+##=##+########-", "+#########+##-#-", "+##############-", "=--------------=",
};
constexpr const char* kPlant[] = {
    "........", "...+#...", "..+##-..", "...#-...", "+#.#-.#-", ".+##-#-.", "...#-...", "+#.#-...",
    ".+##-.#-", "...#-#-.", "...#-...", ".+##-...", "+#.#-...", "...#-.#-", "...##-#.", "..=##=..",
};
struct Picture {
    const char* const* rows;
    size_t count;
};
constexpr Picture kPictures[] = {
    {kKey, std::size(kKey)},       {kSkull, std::size(kSkull)},   {kGem, std::size(kGem)},
    {kParachute, std::size(kParachute)}, {kArrow, std::size(kArrow)}, {kButton, std::size(kButton)},
    {kPressed, std::size(kPressed)}, {kCauldron, std::size(kCauldron)},
    {kClod, std::size(kClod)},          {kPlant, std::size(kPlant)},
};
static_assert(std::size(kPictures) == std::size(kPictureNames));

uint32_t Shade(char mark, uint32_t colour) {
    switch (mark) {
        case '#': return colour;
        case '+': return Mix(colour, kWhite, 0.45);
        case '-': return Darker(colour);
        case '=': return Darker(Darker(colour));
        case 'k': return kInk;
        default: return 0;
    }
}

template <typename Names>
size_t IndexOf(const Names& names, const std::string& name) {
    return size_t(std::find(std::begin(names), std::end(names), std::string_view(name)) - std::begin(names));
}

}  // namespace

void DrawPicture(Image& image, uint32_t colour, const std::string& name) {
    const Picture& picture = kPictures[std::min(IndexOf(kPictureNames, name), std::size(kPictures) - 1)];
    const int32_t width = int32_t(std::string_view(picture.rows[0]).size()), height = int32_t(picture.count);
    const int32_t scale = std::max(1, std::min(image.width / width, image.height / height));
    const int32_t left = (image.width - width * scale) / 2, top = (image.height - height * scale) / 2;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (const uint32_t shade = Shade(picture.rows[y][x], colour)) image.Fill(left + x * scale, top + y * scale, scale, scale, shade);
        }
    }
}

void DrawArch(Image& image, uint32_t colour) {
    const double rx = image.width / 2.0, ry = image.height / 2.0;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            // The opening: the ellipse's upper half, and below its middle the full width between the posts.
            const double dx = (x + 0.5 - rx) / (rx - 2), dy = std::min(0.0, (y + 0.5 - ry) / (ry - 2));
            const double distance = std::hypot(dx, dy);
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
    const int32_t from = side % 2 == 0 ? 0 : (upright ? h : w) / 2, length = (upright ? h : w) / 2;
    const auto fill = [&](int32_t along, int32_t alongLength, int32_t at, int32_t atLength, uint32_t shade) {
        upright ? image.Fill(at, along, atLength, alongLength, shade) : image.Fill(along, at, alongLength, atLength, shade);
    };
    fill(from, length, mid, across, Darker(Darker(colour)));
    fill(side % 2 == 0 ? 0 : (upright ? h : w) - 2, 2, mid + 1, across - 2, kInk);
}

void DrawGrowth(Image& image, uint32_t colour, int32_t frame, int32_t frames, const std::string& way) {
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
