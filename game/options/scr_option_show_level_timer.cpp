// The level-timer row.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 13 is show_level_timer, a flag that starts off and is stored apart from the game timer's
// 12.
constexpr ScriptBody scr_set_option_show_level_timer = SetOption<13>;
constexpr ScriptBody scr_get_option_show_level_timer = GetOption<13>;

GAME_SCRIPT_ASSET(scr_option_show_level_timer, GAME_FUNCTION(scr_set_option_show_level_timer), GAME_FUNCTION(scr_get_option_show_level_timer));

}  // namespace
