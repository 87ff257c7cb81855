// The density, a percentage, sizes the debris queue: 100 fragments at 100 %. The game manager sizes
// it the same way when it is created.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_particle_density(const Script& s) {
    s.Set(Global<"particle_density">, s.Arg(0));
    s.Set(Global<"queue_fragments_size">, s.Call<"round">(100 * (s.Get(Global<"particle_density">).Real() / 100)));
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_particle_density, GAME_FUNCTION(scr_change_setting_particle_density));

}  // namespace
