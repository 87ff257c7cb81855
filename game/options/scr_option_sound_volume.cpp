// The effects-volume slider.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 9 is sound_volume, which sits between music at 8 and ambient at 10 in kSettings.
constexpr ScriptBody scr_set_option_sound_volume = SetOption<9>;
constexpr ScriptBody scr_get_option_sound_volume = GetOption<9>;

GAME_SCRIPT_ASSET(scr_option_sound_volume, GAME_FUNCTION(scr_set_option_sound_volume), GAME_FUNCTION(scr_get_option_sound_volume));

}  // namespace
