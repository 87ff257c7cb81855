// The window-scale row, which counts the scales from 0.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

constexpr ScriptBody scr_set_option_screen_scale = SetOption<1, 1>;
constexpr ScriptBody scr_get_option_screen_scale = GetOption<1, 1>;

GAME_SCRIPT_ASSET(scr_option_screen_scale, GAME_FUNCTION(scr_set_option_screen_scale),
                  GAME_FUNCTION(scr_get_option_screen_scale));

}  // namespace
