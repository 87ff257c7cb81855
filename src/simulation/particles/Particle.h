#pragma once

#include <cstdint>
#include <vector>

// One live particle. Positions are relative to its particle system; angles are degrees,
// counter-clockwise with y pointing down the screen.
struct CParticle {
    bool alive = false;
    int32_t type = -1;
    int32_t age = 0;
    int32_t life = 0;
    float x = 0, y = 0;
    float xprevious = 0, yprevious = 0;
    float speed = 0;
    float direction = 0;
    float angle = 0;
    int32_t colour = 0;
    float alpha = 0;
    float size = 0;
    int32_t frame = 0;
    int32_t seed = 0;  // 0-99,999: the phase of its wiggles
};

// An emitter's particles, oldest first. Particles are held by value: one emitter's list is one
// block, so a steady stream of births and deaths allocates nothing.
using ParticleList = std::vector<CParticle>;

// A new particle of the type at (x, y), its values drawn from the runner's random sequence. A
// type that does not exist leaves the record not alive, for the next life pass to remove.
void Particle_Init(CParticle* particle, float x, float y, int32_t type);
// The colour for the particle's age from its type's colour mode; at birth it may draw numbers.
void Particle_ComputeColour(CParticle* particle);

// The wiggles' triangle wave: -1 to 1 and back once every `period` steps of the phase counter.
// Inline: every live particle asks it four times a frame, each time with a constant period, which
// turns the remainder into a multiply.
inline float Particle_Wave(int32_t phase, int32_t period) {
    const float f = float(phase % period) * 4.0f / float(period);
    return (f > 2.0f ? 4.0f - f : f) - 1.0f;
}
