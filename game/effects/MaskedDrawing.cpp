/*
 * Sets up the two device states of a masked draw. Callers draw their mask shape between the two
 * calls and the fill after the second.
 */
#include "effects/MaskedDrawing.h"

namespace game {

namespace {

// The device's blend factors.
enum BlendFactor { kDestinationAlpha = 7, kInverseDestinationAlpha = 8 };

}  // namespace

void MaskedDrawing_BeginMask(const Code& code, const Value& width, const Value& height) {
    // The alpha test could discard the rectangle's alpha 0 pixels, so it goes off before the mask
    // area is erased.
    code.Call<"gpu_set_alphatestenable">(false);
    code.Call<"gpu_set_blendmode">(0);
    code.Call<"gpu_set_blendenable">(false);
    code.Call<"gpu_set_colorwriteenable">(false, false, false, true);
    code.Call<"draw_set_alpha">(0);
    code.Call<"draw_rectangle">(0, 0, width, height, false);
    code.Call<"draw_set_alpha">(1);
}

void MaskedDrawing_BeginFill(const Code& code) {
    code.Call<"gpu_set_blendenable">(true);
    code.Call<"gpu_set_colorwriteenable">(true, true, true, true);
    code.Call<"gpu_set_blendmode_ext">(kDestinationAlpha, kInverseDestinationAlpha);
    code.Call<"gpu_set_alphatestenable">(true);
}

}  // namespace game
