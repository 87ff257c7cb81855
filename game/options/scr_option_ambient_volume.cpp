// The ambient-volume slider.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 10 is the ambient_volume row of kSettings; both accessors must name the same index to
// stay paired.
constexpr ScriptBody scr_set_option_ambient_volume = SetOption<10>;
constexpr ScriptBody scr_get_option_ambient_volume = GetOption<10>;

GAME_SCRIPT_ASSET(scr_option_ambient_volume, GAME_FUNCTION(scr_set_option_ambient_volume), GAME_FUNCTION(scr_get_option_ambient_volume));

}  // namespace
