// The screen-shake row.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 3 is screenshake in kSettings, the first row there that has no entry in kBounds.
constexpr ScriptBody scr_set_option_screenshake = SetOption<3>;
constexpr ScriptBody scr_get_option_screenshake = GetOption<3>;

GAME_SCRIPT_ASSET(scr_option_screenshake, GAME_FUNCTION(scr_set_option_screenshake), GAME_FUNCTION(scr_get_option_screenshake));

}  // namespace
