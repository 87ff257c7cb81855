#pragma once

#include <cstdint>

struct RValue;

// One read-back pixel of a surface format as a script value: a number for the packed formats
// (rgba8 as its 32-bit word, rgba4 widened to that layout, r8 and rg8 as their bytes), an array of
// four numbers for the float formats. Returns 1, 0 for a null pixel, -1 for a format it cannot
// convert (the result then stays the number 0).
int Graphics_PixelToValue(RValue& result, const uint8_t* pixel, int32_t format);
