/*
 * Turns script arguments into a particle emitter and a record of its region, which the placing
 * function uses both at creation and for later moves.
 */
#include "effects/ParticleEmitters.h"

#include "runtime/values/Double.h"

namespace game {

namespace {

constexpr int kEllipse = 1, kLinear = 0;

// Only undefined takes the fallback; a 0 that was passed is kept.
Value Or(const Value& argument, const Value& fallback) { return argument.IsUndefined() ? fallback : argument; }

}  // namespace

ParticleEmitterRecord ParticleEmitters_Create(const Script& s) {
    const Value x = Or(s.Arg(3), s.Get(BuiltinVar<"x">)), y = Or(s.Arg(4), s.Get(BuiltinVar<"y">));
    const Value system = s.GetOn(s.Get(Global<"particle_controller">), Var<"systems">).At(Double_TruncToInt32(s.Real(1)));
    const ParticleEmitterRecord record{system,        s.Call<"part_emitter_create">(system),
                                       Or(s.Arg(5), 0), Or(s.Arg(6), 0),
                                       Or(s.Arg(7), kEllipse), Or(s.Arg(8), kLinear)};
    ParticleEmitters_Place(s, record, x.Real(), y.Real());
    return record;
}

void ParticleEmitters_Place(const Code& code, const ParticleEmitterRecord& record, double x, double y) {
    // The record holds full sizes but the region call takes edges: width 40 centred on x 100 spans
    // 80 to 120, and width 0 leaves the single position 100.
    const double halfWidth = record.width.Real() / 2, halfHeight = record.height.Real() / 2;
    code.Call<"part_emitter_region">(record.system, record.emitter, x - halfWidth, x + halfWidth, y - halfHeight,
                                     y + halfHeight, record.shape, record.distribution);
}

}  // namespace game
