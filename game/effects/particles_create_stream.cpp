// Starts a lasting emitter of the type in one of the particle controller's systems and records it
// in the caller's emitter list, through which the caller moves and ends its emitters.
#include "effects/ParticleEmitters.h"

namespace {

using namespace game;

Value particles_create_stream(const Script& s) {
    const ParticleEmitterRecord record = ParticleEmitters_Create(s);
    s.Call<"part_emitter_stream">(record.system, record.emitter, s.Arg(0), s.Arg(2));
    Value entry;
    int i = 0;
    for (const Value* field : {&record.system, &record.emitter, &record.width, &record.height, &record.shape,
                               &record.distribution}) {
        entry.SetAt(i++, *field);
    }
    s.Call<"ds_list_add">(s.Get(Var<"list_emitters">), entry);
    return Value();
}

GAME_SCRIPT_ASSET(particles_create_stream, GAME_FUNCTION(particles_create_stream));

}  // namespace
