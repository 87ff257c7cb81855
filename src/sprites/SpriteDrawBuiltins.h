#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

class CInstance;

// The sprite-drawing builtins (draw_self, the draw_sprite family) and the draw-state setters that
// share their registration block.
extern const std::span<const BuiltinFunctionRecord> SpriteDraw_Builtins;

// Entries that compiled game code calls in place of the builtins, with plain arguments. self may
// be null where the code has no instance.
void Graphics_DrawSelf(CInstance* self);
// A negative sub-image stands for self's image_index, truncated.
void Graphics_DrawSprite(CInstance* self, int32_t sprite, float subImage, float x, float y);
void Graphics_DrawSpriteExt(CInstance* self, int32_t sprite, float subImage, float x, float y, float xScale,
                            float yScale, float angle, int32_t colour, float alpha);
void Graphics_DrawSetFont(int32_t font);
void Graphics_DrawSetHAlign(int32_t value);
void Graphics_DrawSetVAlign(int32_t value);
bool Graphics_SurfaceSetTarget(int32_t surface);
inline int32_t Graphics_ColourGetRed(int32_t colour) { return colour & 0xFF; }
inline int32_t Graphics_ColourGetGreen(int32_t colour) { return (colour >> 8) & 0xFF; }
inline int32_t Graphics_ColourGetBlue(int32_t colour) { return (colour >> 16) & 0xFF; }
// Unmasked, as compiled code has always combined the components; wrapping in 32 bits.
inline int32_t Graphics_MakeColourRGB(int32_t red, int32_t green, int32_t blue) {
    return int32_t((uint32_t(blue) << 16) + uint32_t(green) * 256u + uint32_t(red));
}
