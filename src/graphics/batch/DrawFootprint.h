#pragma once

#include "platform/displaydevice/DisplayDevice.h"

#include <cstdint>

// Where on its target a batch draw through the built-in vertex shaders can change pixels, worked
// out on the CPU from its vertices under the current transform and viewport, so that the device
// rasterises only there. Each answer holds every pixel the draw could write, with a pixel to
// spare; false when it cannot be told.

// The pixels the `count` vertices of a built-in format cover.
bool DrawFootprint_Positions(const uint8_t* vertices, int32_t count, int32_t format, platform::D3D11_RECT* area);

// Narrows `area` to the pixels where a triangle list of the textured format samples texels that
// may differ from the rest of a texture: those in `known.changed`, a texel around them included
// for filtering.
bool DrawFootprint_Sampling(const uint8_t* vertices, int32_t count, const platform::KnownPixels& known,
                            platform::D3D11_RECT* area);
