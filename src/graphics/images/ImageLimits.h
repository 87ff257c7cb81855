#pragma once

#include <cstdint>

// What a decoder may claim for an image before it has decoded a single pixel. The sizes in an image
// header are the file's word, so a few hostile bytes could ask for gigabytes: every decoder checks
// the claimed size against what its own data could possibly hold before it allocates.

// The largest image any decoder produces: 2^28 pixels (16384 x 16384), a 1 GiB RGBA block, which is
// also the largest texture the device takes.
inline constexpr uint64_t IMAGE_MAX_PIXELS = uint64_t(1) << 28;

// True when a width x height image is non-empty, within IMAGE_MAX_PIXELS and needs at most
// `pixelsPerByte` pixels for each of the `length` encoded bytes (the format's best compression).
inline bool Image_SizeFits(int64_t width, int64_t height, uint64_t length, uint64_t pixelsPerByte) {
    if (width <= 0 || height <= 0 || width > int64_t(IMAGE_MAX_PIXELS) || height > int64_t(IMAGE_MAX_PIXELS))
        return false;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    return pixels <= IMAGE_MAX_PIXELS && pixels / pixelsPerByte <= length;
}

// A new RGBA block of width x height pixels from the memory manager, cleared; the caller owns it.
// The size must have passed Image_SizeFits.
uint8_t* Image_AllocPixels(int32_t width, int32_t height);
