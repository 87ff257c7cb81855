// The game-timer row.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 12 is show_game_timer, the first gameplay row of kSettings; the level timer is the
// separate setting 13.
constexpr ScriptBody scr_set_option_show_game_timer = SetOption<12>;
constexpr ScriptBody scr_get_option_show_game_timer = GetOption<12>;

GAME_SCRIPT_ASSET(scr_option_show_game_timer, GAME_FUNCTION(scr_set_option_show_game_timer), GAME_FUNCTION(scr_get_option_show_game_timer));

}  // namespace
