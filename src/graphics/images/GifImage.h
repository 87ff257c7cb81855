#pragma once

#include <cstdint>

// GIF decoding through giflib: the first image only, placed at its offset inside the logical
// screen and clipped to it, its transparent colour (from its graphic control extension) given
// alpha 0.

// A new RGBA block of the logical screen's size (the caller frees it), or null after
// "ReadGIF :: a GIF error occured\n" on the debug console. With `bleed`, transparent pixels take
// the average colour of their opaque neighbours so that filtering does not pull in black. `scale`
// is not used.
uint8_t* ReadGIF(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool scale, bool bleed);

// The logical screen's size; false when giflib cannot open the data.
bool GIF_GetSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height);
