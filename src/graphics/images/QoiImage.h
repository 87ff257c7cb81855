#pragma once

#include <cstdint>

// The engine's own compressed image: "qoif" (a 12-byte header, then a stream of ops over a current
// pixel and a 64-entry colour index, ending at the last pixel) and "qoz2" (the same image wrapped in
// bzip2). Decoding checks every op against the data and the pixel count: a stream that ends early,
// or a run or header past the image, is damaged.

inline constexpr uint32_t QOI_MAGIC = 0x716F6966;       // "fioq" in file order
inline constexpr uint32_t QOI_BZIP2_MAGIC = 0x716F7A32;  // "2zoq"

// A new RGBA block (the caller frees it) with the size; null for damaged data, outputs then
// unchanged. `scale` is not used: these images are never halved.
uint8_t* QOI_Decode(const uint8_t* data, uint32_t length, int32_t* width, int32_t* height, bool scale);

// The 16-bit width and height at offsets 4 and 6, for either magic; false only for data shorter
// than the header.
bool QOI_GetSize(const uint8_t* data, uint32_t length, int32_t* width, int32_t* height);
