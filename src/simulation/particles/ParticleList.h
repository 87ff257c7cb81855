#pragma once

#include "simulation/particles/Particle.h"

#include <cstddef>
#include <cstdint>

// The passes a particle system runs over one emitter's list each step, in this order, and its
// drawing. Particles whose type no longer exists still age and die but do nothing else.

// Ages every particle; the dead ones spawn their death type, the living ones their step type
// (both into the system's first emitter, which may be this list: particles added during the pass
// are aged in it too), and the dead are removed at the end, the survivors keeping their order.
// Returns how many it removed.
size_t ParticleList_StepLife(int32_t system, ParticleList& list);
// Speed, direction, orientation and gravity, then the move with the wiggles.
void ParticleList_StepMotion(ParticleList& list);
// Size, colour and alpha for the new age.
void ParticleList_StepLooks(ParticleList& list);
// Draws particles first, first + step, ... up to but not including last (step 1 oldest first, -1
// newest first), offset by (x, y), each channel of their colour scaled by the given colour and
// their alpha by the given alpha. The blend render states are as they were afterwards.
void ParticleList_Draw(const ParticleList& list, int32_t first, int32_t last, int32_t step, float x, float y,
                       int32_t colour, float alpha);
