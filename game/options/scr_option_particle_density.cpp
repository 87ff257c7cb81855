// The particle-density row.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 4 is particle_density, a number starting at 100, so scr_validate_setting does not round
// it as a whole one.
constexpr ScriptBody scr_set_option_particle_density = SetOption<4>;
constexpr ScriptBody scr_get_option_particle_density = GetOption<4>;

GAME_SCRIPT_ASSET(scr_option_particle_density, GAME_FUNCTION(scr_set_option_particle_density), GAME_FUNCTION(scr_get_option_particle_density));

}  // namespace
