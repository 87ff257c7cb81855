#pragma once

#include "common/GameCode.h"

namespace game {

// An emitter made for a caller of the emitter scripts: its system and id, and the region's size,
// shape and distribution, kept so that the region can be centred elsewhere later.
struct ParticleEmitterRecord {
    Value system, emitter, width, height, shape, distribution;
};

// Makes an emitter in the controller's system of the slot (argument 1) over the region the
// arguments give: centre (3, 4), width and height (5, 6), shape (7) and distribution (8), each
// undefined one taking its default: the caller's position, a point, an ellipse, linear.
ParticleEmitterRecord ParticleEmitters_Create(const Script& s);

// Centres the recorded emitter's region on (x, y), keeping its size, shape and distribution.
void ParticleEmitters_Place(const Code& code, const ParticleEmitterRecord& record, double x, double y);

}  // namespace game
