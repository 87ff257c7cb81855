// Centres every emitter that the caller recorded on (x, y), each keeping its own region's size,
// shape and distribution.
#include "effects/ParticleEmitters.h"

namespace {

using namespace game;

Value particles_update(const Script& s) {
    const Value emitters = s.Get(Var<"list_emitters">);
    for (int i = 0; i < s.Call<"ds_list_size">(emitters).Real(); ++i) {
        const Value e = s.Call<"ds_list_find_value">(emitters, i);
        ParticleEmitters_Place(s, {e.At(0), e.At(1), e.At(2), e.At(3), e.At(4), e.At(5)}, s.Real(0), s.Real(1));
    }
    return Value();
}

GAME_SCRIPT_ASSET(particles_update, GAME_FUNCTION(particles_update));

}  // namespace
