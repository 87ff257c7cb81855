#pragma once

#include <cstdint>

// The global texture scale: images decoded for textures are halved until it is used up, so a game
// can trade detail for texture memory. Set by texture_global_scale; 1 by default.
int32_t Texture_GetGlobalScale();
void Texture_SetGlobalScale(int32_t scale);

// Halves an RGBA image in place while the remaining factor is at least 2 and both sides are at
// least 2: each output pixel is the per-channel average (rounded down) of the 2 x 2 block at twice
// its coordinates. A factor of 4 halves twice, 3 once. Width and height are updated.
void Image_HalveByFactor(uint8_t* pixels, int32_t* width, int32_t* height, int32_t factor);
