// A pixelated layer's end script: the layer, drawn alone into the view's surface, is resampled at
// the drawing resolution, the view's earlier content is put back and the resampled layer drawn
// over it with the blending the view was drawing with.
#include "effects/PixelatedLayer.h"

namespace {

using namespace game;

Value scr_pixelate_layer_end(const Script& s) {
    const Value width = s.Get(Global<"draw_width">), height = s.Get(Global<"draw_height">);
    const Value saved = s.Get(Global<"pixelate_layer_temp_surface">);
    const Value x = s.Get(Global<"cam_x_corner">), y = s.Get(Global<"cam_y_corner">);
    if (!PixelatedLayer_InView(s)) return Value();
    s.Call<"gpu_push_state">();
    s.CallScript<"gpu_blend">(1);
    const Value resampled = s.CallScript<"scr_surface_claim">(width, height);
    const Value view = PixelatedLayer_ViewSurface(s);
    s.Call<"surface_set_target">(resampled);
    s.Call<"draw_clear_alpha">(0, 0);
    s.Call<"draw_surface_stretched">(view, 0, 0, width, height);
    s.Call<"surface_reset_target">();
    PixelatedLayer_Clear(s, view);
    s.Call<"surface_copy">(view, 0, 0, saved);
    s.Call<"gpu_pop_state">();
    s.Call<"draw_surface">(resampled, x, y);
    s.CallScript<"scr_surface_unclaim">(saved);
    s.CallScript<"scr_surface_unclaim">(resampled);
    return Value();
}

GAME_SCRIPT_ASSET(scr_pixelate_layer_end, GAME_FUNCTION(scr_pixelate_layer_end));

}  // namespace
