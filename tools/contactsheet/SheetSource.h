#pragma once

#include "gamedata/Images.h"

#include <cstdint>
#include <string>
#include <vector>

// What a contact sheet is made from: every sprite record of a data file with where each of its
// frames lies on a texture page, and the pages decoded.
namespace contactsheet {

// A frame's place on its page as the page entry gives it; a frame without an entry has page -1.
struct FramePlace {
    int32_t x = 0, y = 0, width = 0, height = 0;  // on the page
    int32_t xOffset = 0, yOffset = 0;             // where that rectangle starts in the frame
    int32_t cropWidth = 0, cropHeight = 0;        // its drawn size in the frame
    int32_t page = -1;
};

struct SpriteRecord {
    int32_t index = 0;
    std::string name;
    int32_t width = 0, height = 0;
    std::vector<FramePlace> frames;  // empty for a sprite that is not a bitmap (vector, skeleton)
};

struct SheetSource {
    std::vector<SpriteRecord> sprites;
    std::vector<gamedata::Image> pages;
};

// Reads the sprites and texture pages of a whole data file; false with the reason for a file that
// is damaged, holds a page in a format other than PNG or would claim more memory than any real game.
bool ReadSheetSource(std::vector<uint8_t>& file, SheetSource& source, std::string& error);

// One frame of a sprite at its own size: the page's rectangle placed (and stretched to its drawn
// size) where the entry says, clipped to the page and to the frame.
gamedata::Image DrawFrame(const SheetSource& source, const SpriteRecord& sprite, size_t frame);

}  // namespace contactsheet
