// The heat-haze setting's accessors, which no row uses.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

constexpr ScriptBody scr_set_option_heat_haze = SetOption<5>;
constexpr ScriptBody scr_get_option_heat_haze = GetOption<5>;

GAME_SCRIPT_ASSET(scr_option_heat_haze, GAME_FUNCTION(scr_set_option_heat_haze), GAME_FUNCTION(scr_get_option_heat_haze));

}  // namespace
