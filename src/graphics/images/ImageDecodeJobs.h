#pragma once

#include <cstdint>

// Decoding on the job manager's workers, for images that load in the background. Each job calls
// its callback once on the worker with a new RGBA block that the callback owns, or with null and
// -1 x -1 on failure. The data must stay valid until then.
using ImageDecodeCallback = void (*)(uint8_t* pixels, int32_t width, int32_t height, uint64_t userValue);

// False when the data, length or callback is missing or the job manager refused the job. `flag`:
// halve by the global texture scale (only PNG acts on it).
bool PNG_DecodeAsync(const uint8_t* data, int32_t length, ImageDecodeCallback callback, uint64_t userValue,
                     int32_t taskToken, uint8_t flag);
bool QOI_DecodeAsync(const uint8_t* data, int32_t length, ImageDecodeCallback callback, uint64_t userValue,
                     int32_t taskToken, uint8_t flag);
bool GIF_DecodeAsync(const uint8_t* data, int32_t length, ImageDecodeCallback callback, uint64_t userValue,
                     int32_t taskToken, uint8_t flag);
bool JPEG_DecodeAsync(const uint8_t* data, int32_t length, ImageDecodeCallback callback, uint64_t userValue,
                      int32_t taskToken, uint8_t flag);

// The encoded image kinds, told apart by their first four bytes (read as a little-endian word):
// the PNG signature, "qoif"/"qoz2", "GIF8", and FF D8 FF for JPEG.
enum class ImageKind { Unknown, Png, Qoi, Gif, Jpeg };
ImageKind Image_KindOf(uint32_t magic);

// Decodes at once on the calling thread, choosing the decoder by the first bytes as the jobs' callers
// do (PNG, "qoif"/"qoz2", "GIF8", JPEG). A new RGBA block, or null for an unknown start or a failed
// decode.
uint8_t* Image_DecodeNow(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool scale);
