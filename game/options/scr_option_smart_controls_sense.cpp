// The smart-controls sensitivity slider.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 16 is smart_controls_sensitivity in kSettings; the shorter name used here matches its
// apply script, scr_change_setting_smart_controls_sense, not the stored name.
constexpr ScriptBody scr_set_option_smart_controls_sense = SetOption<16>;
constexpr ScriptBody scr_get_option_smart_controls_sense = GetOption<16>;

GAME_SCRIPT_ASSET(scr_option_smart_controls_sense, GAME_FUNCTION(scr_set_option_smart_controls_sense), GAME_FUNCTION(scr_get_option_smart_controls_sense));

}  // namespace
