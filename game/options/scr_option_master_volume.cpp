// The master-volume slider.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 7 is master_volume in kSettings, which starts at 50 where the other volumes start at
// 100.
constexpr ScriptBody scr_set_option_master_volume = SetOption<7>;
constexpr ScriptBody scr_get_option_master_volume = GetOption<7>;

GAME_SCRIPT_ASSET(scr_option_master_volume, GAME_FUNCTION(scr_set_option_master_volume), GAME_FUNCTION(scr_get_option_master_volume));

}  // namespace
