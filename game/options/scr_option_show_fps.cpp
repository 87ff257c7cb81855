// The frame-rate display's accessors, which no row uses.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

constexpr ScriptBody scr_set_option_show_fps = SetOption<6>;
constexpr ScriptBody scr_get_option_show_fps = GetOption<6>;

GAME_SCRIPT_ASSET(scr_option_show_fps, GAME_FUNCTION(scr_set_option_show_fps), GAME_FUNCTION(scr_get_option_show_fps));

}  // namespace
