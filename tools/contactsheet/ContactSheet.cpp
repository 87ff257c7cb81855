/*
 * Lays the sprites that have visible pixels out on one labelled sheet image. MakeContactSheet
 * draws each sprite's frames, sets wholly clear sprites aside by index and has MakeBlock measure
 * the rest. It then sorts the blocks, places them on shelves from left to right, and creates and
 * paints the image only if the total height is within the limit. Placing and painting are separate
 * passes joined by position: cell i belongs to block i.
 */
#include "contactsheet/ContactSheet.h"

#include <algorithm>
#include <tuple>

namespace contactsheet {

namespace {

// The largest side a small sprite is scaled up to, and the largest scale.
constexpr int32_t kScaledSide = 64, kLargestScale = 4;
constexpr int32_t kMargin = 8, kCellGap = 8, kFrameGap = 2;
// The label: the tool's pixel font at its own size (5 pixels high), then a gap.
constexpr int32_t kLabelHeight = 5 + 3;
constexpr uint32_t kSheetColour = 0xff1c1c24, kLabelColour = 0xffe8e8f0;
// Clear pixels show as a checkerboard of two greys, so that both dark and light art stands out.
constexpr uint32_t kCheckerColours[2] = {0xff3a3a46, 0xff4a4a58};
constexpr int32_t kCheckerSquare = 4;

struct Block {
    // Points at the caller's sprite record, which must outlive the block.
    const SpriteRecord* sprite;
    std::vector<gamedata::Image> frames;
    int32_t scale, perRow, width, height;
};

// Looks only at the alpha bytes. A sprite without frames also counts as blank, which keeps the
// frame count in MakeBlock at one or more, as its clamp needs.
bool HasInk(const std::vector<gamedata::Image>& frames) {
    for (const gamedata::Image& frame : frames) {
        for (size_t i = 3; i < frame.rgba.size(); i += 4) {
            if (frame.rgba[i] != 0) return true;
        }
    }
    return false;
}

// The label drops the prefix every sprite name shares; the font has no underscore.
std::string Label(const SpriteRecord& sprite) {
    // Sprite 12 named "spr_red_potion" is labelled "12 red-potion".
    std::string name = sprite.name.rfind("spr_", 0) == 0 ? sprite.name.substr(4) : sprite.name;
    std::replace(name.begin(), name.end(), '_', '-');
    return std::to_string(sprite.index) + " " + name;
}

Block MakeBlock(const SpriteRecord& sprite, std::vector<gamedata::Image> frames) {
    Block block{&sprite, std::move(frames), SheetScale(sprite.width, sprite.height), 1, 0, 0};
    const int32_t frameWidth = sprite.width * block.scale, frameHeight = sprite.height * block.scale;
    const int32_t room = kSheetWidth - 2 * kMargin;
    const auto count = int32_t(block.frames.size());
    // The last frame of a row has no gap after it, so the room is counted one gap larger: three
    // frames 64 wide take 3 * 66 - 2 = 194 pixels.
    block.perRow = std::clamp((room + kFrameGap) / (frameWidth + kFrameGap), 1, count);
    // Rounds up, so 10 frames at 4 a row take 13 / 4 = 3 rows.
    const int32_t rows = (count + block.perRow - 1) / block.perRow;
    block.width = std::min(room, std::max(gamedata::TextWidth(Label(sprite), 1),
                                          block.perRow * (frameWidth + kFrameGap) - kFrameGap));
    block.height = kLabelHeight + rows * (frameHeight + kFrameGap) - kFrameGap;
    return block;
}

// The frame scaled by whole pixels over the checkerboard, at (x, y) of the sheet.
void DrawScaled(gamedata::Image& sheet, const gamedata::Image& frame, int32_t scale, int32_t x, int32_t y) {
    for (int32_t row = 0; row < frame.height * scale; ++row) {
        for (int32_t column = 0; column < frame.width * scale; ++column) {
            const uint8_t* from = &frame.rgba[(size_t(row / scale) * size_t(frame.width) + size_t(column / scale)) * 4];
            // Counted in sheet pixels from the frame's corner, so the squares keep their size at
            // every scale.
            const uint32_t under = kCheckerColours[(row / kCheckerSquare + column / kCheckerSquare) % 2];
            uint8_t* to = &sheet.rgba[(size_t(y + row) * size_t(sheet.width) + size_t(x + column)) * 4];
            for (int channel = 0; channel < 3; ++channel) {
                const uint32_t back = under >> (16 - 8 * channel) & 0xff;
                // Blends by alpha, adding 127 to round to the nearest value: 200 at alpha 128 over
                // 58 gives 33093 / 255 = 129. Alpha 0 leaves the checkerboard exact, and 255 the
                // frame.
                to[channel] = uint8_t((from[channel] * from[3] + back * (255 - from[3]) + 127) / 255);
            }
            to[3] = 0xff;
        }
    }
}

}  // namespace

int32_t SheetScale(int32_t width, int32_t height) {
    // The 1 in the maximum prevents a division by zero. A 16 by 16 sprite gets 4, a 24 by 30 one
    // gets 2, and one 100 wide gets 0, raised to 1.
    return std::clamp(kScaledSide / std::max({width, height, 1}), 1, kLargestScale);
}

bool MakeContactSheet(const SheetSource& source, ContactSheet& sheet, std::string& error) {
    sheet = {};
    std::vector<Block> blocks;
    for (const SpriteRecord& sprite : source.sprites) {
        std::vector<gamedata::Image> frames;
        for (size_t f = 0; f < sprite.frames.size(); ++f) frames.push_back(DrawFrame(source, sprite, f));
        if (!HasInk(frames)) {
            sheet.blank.push_back(sprite.index);
            continue;
        }
        blocks.push_back(MakeBlock(sprite, std::move(frames)));
    }
    // Blocks of one height share a shelf, and inside it related sprites sit by their names.
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
        // The index settles equal names, so the layout does not depend on how the sort treats
        // ties.
        return std::tie(a.height, a.sprite->name, a.sprite->index) < std::tie(b.height, b.sprite->name, b.sprite->index);
    });
    int32_t x = kMargin, y = kMargin, shelf = 0;
    for (const Block& block : blocks) {
        if (x > kMargin && x + block.width > kSheetWidth - kMargin) {
            x = kMargin;
            y += shelf + kCellGap;
            shelf = 0;
            if (y > kLargestSheetHeight) break;  // refused below, before y can grow past any bound
        }
        sheet.cells.push_back({block.sprite->index, block.sprite->name, x, y, block.width, block.height, block.scale});
        x += block.width + kCellGap;
        shelf = std::max(shelf, block.height);
    }
    // After the early break y alone is over the limit, so this test refuses the sheet and the
    // painting loop never meets a block without a cell.
    if (y + shelf + kMargin > kLargestSheetHeight) {
        error = "the sheet would be " + std::to_string(y + shelf + kMargin) + " pixels high, more than " +
                std::to_string(kLargestSheetHeight);
        sheet = {};
        return false;
    }
    // Without blocks the height is 16, the two margins alone.
    sheet.image = gamedata::Image(kSheetWidth, y + shelf + kMargin);
    sheet.image.Fill(0, 0, sheet.image.width, sheet.image.height, kSheetColour);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        const SheetCell& cell = sheet.cells[i];
        gamedata::DrawText(sheet.image, cell.x, cell.y, Label(*block.sprite), 1, kLabelColour);
        const int32_t frameWidth = block.sprite->width * block.scale, frameHeight = block.sprite->height * block.scale;
        for (size_t f = 0; f < block.frames.size(); ++f) {
            // At four frames a row, frame 5 lands in column 1 of row 1.
            const auto column = int32_t(f) % block.perRow, row = int32_t(f) / block.perRow;
            DrawScaled(sheet.image, block.frames[f], block.scale, cell.x + column * (frameWidth + kFrameGap),
                       cell.y + kLabelHeight + row * (frameHeight + kFrameGap));
        }
    }
    return true;
}

}  // namespace contactsheet
