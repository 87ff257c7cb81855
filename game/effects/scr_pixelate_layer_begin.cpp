// A pixelated layer's begin script: what the view has drawn so far goes aside into a pooled
// surface, and the view's surface is cleared, so that the layer is drawn alone.
#include "effects/PixelatedLayer.h"

namespace {

using namespace game;

Value scr_pixelate_layer_begin(const Script& s) {
    const Value width = s.Get(Global<"window_width">), height = s.Get(Global<"window_height">);
    if (!PixelatedLayer_InView(s)) return Value();
    const Value saved = s.CallScript<"scr_surface_claim">(width, height);
    s.Set(Global<"pixelate_layer_temp_surface">, saved);
    PixelatedLayer_Clear(s, saved);
    s.Call<"gpu_push_state">();
    s.CallScript<"gpu_blend">(1);
    s.Call<"surface_copy">(saved, 0, 0, PixelatedLayer_ViewSurface(s));
    s.Call<"gpu_pop_state">();
    PixelatedLayer_Clear(s, PixelatedLayer_ViewSurface(s));
    return Value();
}

GAME_SCRIPT_ASSET(scr_pixelate_layer_begin, GAME_FUNCTION(scr_pixelate_layer_begin));

}  // namespace
