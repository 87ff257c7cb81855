// Emits particles of the type once, through an emitter that goes at once; the particles live on in
// the system until their life ends.
#include "effects/ParticleEmitters.h"

namespace {

using namespace game;

Value particles_create_burst(const Script& s) {
    const ParticleEmitterRecord record = ParticleEmitters_Create(s);
    s.Call<"part_emitter_burst">(record.system, record.emitter, s.Arg(0), s.Arg(2));
    s.Call<"part_emitter_destroy">(record.system, record.emitter);
    return Value();
}

GAME_SCRIPT_ASSET(particles_create_burst, GAME_FUNCTION(particles_create_burst));

}  // namespace
