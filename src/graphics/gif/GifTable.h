#pragma once

#include <cstdint>

// Animated GIFs that scripts record from surfaces: a GIF is opened at a size, takes frames read
// from surfaces (reduced to 256 colours by the fixed palette or the quantiser) and is written out
// whole into a buffer, which goes to a file or to the script. A GIF's handle is its slot in one
// table; the first free slot is reused. Main thread only.

// How much one GIF may claim. A frame's raster is width x height bytes, and frames pile up until
// the GIF is saved.
struct GifLimits {
    uint64_t frameBytes = uint64_t(64) << 20;
    uint64_t heldBytes = uint64_t(256) << 20;
};
extern GifLimits g_GifLimits;

// The largest side the format's 16-bit fields hold.
inline constexpr int32_t GIF_MAX_SIDE = 65535;

// Whether a GIF of that size can be made: each side 1 to GIF_MAX_SIDE, the frame within its limit.
bool Gif_SizeAllowed(int32_t width, int32_t height);

// The GIF's slot, or -1 for a size that Gif_SizeAllowed refuses or when no buffer can be made. The background index is
// the fixed-palette entry of the script colour.
int32_t Gif_Open(int32_t width, int32_t height, int32_t backgroundColour);

// Frame quality: 0 maps colours to the fixed palette; 1, 2 and 3 quantise from one pixel in 30, 10
// or every pixel; any other value as 2.
inline constexpr int32_t GIF_QUALITY_DEFAULT = 2;

// Adds the surface as a frame shown for `delay` hundredths of a second, the surface's pixel
// (x + column, y + row) at each place of the frame; places outside the surface stay background.
// 0 when the surface was read (a failed read-back adds nothing), -1 for a bad handle, a missing
// surface, a surface that is not rgba8 or a frame past the GIF's memory limit.
int32_t Gif_AddSurface(int32_t gif, int32_t surface, int32_t delay, int32_t x, int32_t y, int32_t quality);

// Writes the GIF into its buffer and frees the slot: the buffer's id, which the caller owns from
// then on (its position after the last byte), or -1 for a bad handle or a GIF that could not be
// written (the buffer then gone).
int32_t Gif_SaveBuffer(int32_t gif);

// Writes the GIF to the file in the save area and frees the slot and the buffer: 0, or -1 for a bad
// handle or when the GIF or the file could not be written.
int32_t Gif_Save(int32_t gif, const char* fileName);

// Discards every open GIF and its buffer (shutdown and tests).
void Gif_FreeAll();
