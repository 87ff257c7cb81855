// Windowed (1), borderless (2) or fullscreen (3); any other mode is taken as windowed. The two
// display-filling modes first size the window at the fullscreen scale, then ask for the mode, and
// confine the mouse; the windowed mode keeps the scale the window has.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_display_mode(const Script& s) {
    const Value mode = s.Arg(0);
    const bool fullscreen = Equal(mode, Value(3));
    const bool fillsDisplay = fullscreen || Equal(mode, Value(2));
    if (fillsDisplay) s.CallScript<"scr_change_setting_scale">(s.CallScript<"scr_get_fullscreen_scale">());
    s.Call<"window_set_fullscreen">(fullscreen);
    s.Call<"window_set_showborder">(!fillsDisplay);
    s.Set(Global<"mouse_lock">, fillsDisplay);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_display_mode, GAME_FUNCTION(scr_change_setting_display_mode));

}  // namespace
