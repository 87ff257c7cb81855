// The level-name-box row.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 20 is show_level_name_box, the last row of kSettings, so a row inserted anywhere before
// it shifts this index.
constexpr ScriptBody scr_set_option_show_level_name_box = SetOption<20>;
constexpr ScriptBody scr_get_option_show_level_name_box = GetOption<20>;

GAME_SCRIPT_ASSET(scr_option_show_level_name_box, GAME_FUNCTION(scr_set_option_show_level_name_box), GAME_FUNCTION(scr_get_option_show_level_name_box));

}  // namespace
