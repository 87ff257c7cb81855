// The death-counter row.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 14 is show_death_counter, a flag that starts off; scr_validate_setting turns a value
// offered for it into a boolean.
constexpr ScriptBody scr_set_option_show_death_counter = SetOption<14>;
constexpr ScriptBody scr_get_option_show_death_counter = GetOption<14>;

GAME_SCRIPT_ASSET(scr_option_show_death_counter, GAME_FUNCTION(scr_set_option_show_death_counter), GAME_FUNCTION(scr_get_option_show_death_counter));

}  // namespace
