#pragma once

#include <cstdint>

// JPEG decoding through libjpeg: grey becomes opaque RGB, colour comes out as RGB with alpha 255,
// and four-component images pass through as they are.

// A new RGBA block (the caller frees it), or null when the header cannot be read, the image is
// larger than its data could hold, or libjpeg stops on damaged data (its message then goes to the
// debug console). `scale` is not used.
uint8_t* ReadJPEG(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool scale);

// The output size from the header; true when the header is read.
bool JPEG_GetSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height);
