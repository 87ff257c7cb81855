// Sizes the window to the picture times the scale, centred on the display, and scales the GUI layer
// alike so that GUI coordinates stay those of the picture. A window larger than the display is
// placed at a negative position rather than moved inside it.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_scale(const Script& s) {
    const Value scale = s.Arg(0);
    s.Set(Global<"scale">, scale);
    s.Set(Global<"window_width">, s.Get(Global<"draw_width">).Real() * scale.Real());
    s.Set(Global<"window_height">, s.Get(Global<"draw_height">).Real() * scale.Real());
    const double width = s.Get(Global<"window_width">).Real();
    const double height = s.Get(Global<"window_height">).Real();
    s.Call<"window_set_rectangle">((s.Call<"display_get_width">().Real() - width) / 2,
                                   (s.Call<"display_get_height">().Real() - height) / 2, width, height);
    s.Call<"display_set_gui_maximise">(scale, scale, 0, 0);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_scale, GAME_FUNCTION(scr_change_setting_scale));

}  // namespace
