#pragma once

#include "contactsheet/SheetSource.h"

#include <cstdint>
#include <string>
#include <vector>

// A developer's contact sheet of every drawn sprite of a data file: one picture with each sprite's
// frames side by side, scaled by a whole number so that small sprites can be looked at, under a
// label with the sprite's index and name.
namespace contactsheet {

// The sheet is this wide; one taller than the limit would claim more memory than a viewer shows.
inline constexpr int32_t kSheetWidth = 2048, kLargestSheetHeight = 32768;

// Where one sprite lies on the sheet: the block of its label and frames.
struct SheetCell {
    int32_t sprite = 0;
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t scale = 1;
};

struct ContactSheet {
    gamedata::Image image;
    std::vector<SheetCell> cells;
    // Sprites with nothing to show: no frame, or every pixel of every frame clear.
    std::vector<int32_t> blank;
};

// The whole scale a sprite of that size is shown at: small sprites larger, none smaller.
int32_t SheetScale(int32_t width, int32_t height);

// False with the reason when the sheet would be taller than kLargestSheetHeight.
bool MakeContactSheet(const SheetSource& source, ContactSheet& sheet, std::string& error);

}  // namespace contactsheet
