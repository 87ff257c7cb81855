#pragma once

#include <cstddef>
#include <cstdint>

// The conversion of a decoded YUY2 frame into the 32-bit pixels a surface takes.

// Converts `height` rows of `width` pixels, rows `stride` bytes apart in the sample, into
// width x height pixels of 4 bytes each (memory order: the Z, Y, X bytes of the integer formula,
// then 0xFF). Stops where fewer than four bytes of the sample remain; the pixels not reached keep
// their value. `pixels` holds width x height x 4 bytes.
void Video_ConvertYUY2(const uint8_t* sample, size_t length, int32_t width, int32_t height, int32_t stride,
                       uint8_t* pixels);
