// The display-mode row, which counts the modes from 0. A display-filling mode sizes the window at
// the fullscreen scale, so the scale setting is then stored from the window's scale to agree.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

Value scr_set_option_display_mode(const Script& s) {
    s.CallScript<"scr_change_setting">(0, s.Real(0) + 1);
    s.CallScript<"scr_save_settings">();
    s.CallScript<"scr_set_option_screen_scale">(s.Get(Global<"scale">).Real() - 1);
    return Value();
}

constexpr ScriptBody scr_get_option_display_mode = GetOption<0, 1>;

GAME_SCRIPT_ASSET(scr_option_display_mode, GAME_FUNCTION(scr_set_option_display_mode),
                  GAME_FUNCTION(scr_get_option_display_mode));

}  // namespace
