// The row that skips the level-clear screen.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

constexpr ScriptBody scr_set_option_skip_level_clear = SetOption<18>;
constexpr ScriptBody scr_get_option_skip_level_clear = GetOption<18>;

GAME_SCRIPT_ASSET(scr_option_skip_level_clear, GAME_FUNCTION(scr_set_option_skip_level_clear), GAME_FUNCTION(scr_get_option_skip_level_clear));

}  // namespace
