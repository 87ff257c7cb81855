// The throw-indicator size slider.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 17 is throw_indicator_size, a number starting at 100; the index is its position in
// kSettings, counted from 0.
constexpr ScriptBody scr_set_option_throw_indicator_size = SetOption<17>;
constexpr ScriptBody scr_get_option_throw_indicator_size = GetOption<17>;

GAME_SCRIPT_ASSET(scr_option_throw_indicator_size, GAME_FUNCTION(scr_set_option_throw_indicator_size), GAME_FUNCTION(scr_get_option_throw_indicator_size));

}  // namespace
