#include "simulation/physics/PhysicsParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// Pressure: a particle whose neighbours' weights sum past this presses them away, by this share
// of a diameter per step for each unit of weight past it. A group's square grid weighs just under
// it, so that a new block keeps its shape; particles pressed closer than the grid under a load
// press back, the inner ones alike on every side, so that only the edges give and a pool levels
// out. Past the most, a crowd presses no harder, so that particles made on top of each other
// part without bursting apart. Particles of static pressure press from a lighter weight: a deep
// pool of them holds itself up at the grid's spacing.
constexpr float kLeastPressingWeight = 1.6f;
constexpr float kLeastStaticPressingWeight = 1.0f;
constexpr float kMostPressure = 1.0f;
constexpr float kPressureStrength = 0.05f;
// The share of two viscous neighbours' difference in velocity that they even out each step at
// full weight.
constexpr float kViscosity = 0.25f;
// The share of the gap past touching that two tensile neighbours close each step.
constexpr float kTension = 0.2f;
// The share of two colour-mixing neighbours' difference in colour that each takes from the
// other each step at full weight.
constexpr float kColourMixing = 0.25f;

bool Presses(uint32_t flags) { return !(flags & (PHYSICS_PARTICLE_POWDER | PHYSICS_PARTICLE_WALL)); }

uint8_t Toward(uint8_t from, uint8_t to, float share) {
    return uint8_t(std::lround(float(from) + share * (float(to) - float(from))));
}

}  // namespace

// The pairs' pushes change velocities, and the places by what the changed velocities would have
// moved them this step, so that the step's move holds them.
void CPhysicsParticleSystem::ApplyPairBehaviours(float dt) {
    const int32_t count = Count();
    pressures_.assign(size_t(count), 0.0f);
    for (const Pair& pair : pairs_) {
        pressures_[size_t(pair.a)] += pair.weight;
        pressures_[size_t(pair.b)] += pair.weight;
    }
    for (int32_t i = 0; i < count; i++) {
        float& pressure = pressures_[size_t(i)];
        const uint32_t flags = flags_[size_t(i)];
        const float least = flags & PHYSICS_PARTICLE_STATIC_PRESSURE ? kLeastStaticPressingWeight : kLeastPressingWeight;
        pressure = Presses(flags) ? std::clamp(pressure - least, 0.0f, kMostPressure) : 0.0f;
    }
    const float diameter = 2 * radius;
    const float push = kPressureStrength * diameter / dt;
    for (const Pair& pair : pairs_) {
        const size_t a = size_t(pair.a), b = size_t(pair.b);
        const uint32_t flagsA = flags_[a], flagsB = flags_[b];
        const bool wallA = flagsA & PHYSICS_PARTICLE_WALL, wallB = flagsB & PHYSICS_PARTICLE_WALL;
        if (wallA && wallB) continue;
        if (groups_[a] && groups_[a] == groups_[b] && (groups_[a]->flags & PHYSICS_GROUP_RIGID)) continue;
        const float shareA = wallA ? 0.0f : wallB ? 1.0f : 0.5f;
        const float shareB = 1 - shareA;
        b2Vec2 change(0, 0);  // given to b, taken from a
        const float pressure = pressures_[a] + pressures_[b];
        if (pressure > 0) change += (push * pressure * pair.weight) * pair.normal;
        if ((flagsA | flagsB) & PHYSICS_PARTICLE_VISCOUS)
            change += (kViscosity * pair.weight) * (velocities_[a] - velocities_[b]);
        if (flagsA & flagsB & PHYSICS_PARTICLE_TENSILE) {
            const float gap = b2Distance(positions_[a], positions_[b]) - diameter;
            if (gap > 0) change -= (kTension * gap / dt) * pair.normal;
        }
        if (change.x != 0 || change.y != 0) {
            velocities_[a] -= shareA * change;
            velocities_[b] += shareB * change;
            positions_[a] -= (dt * shareA) * change;
            positions_[b] += (dt * shareB) * change;
        }
        if (flagsA & flagsB & PHYSICS_PARTICLE_COLOUR_MIXING) {
            const float share = kColourMixing * pair.weight;
            PhysicsParticleColour& ca = colours_[a];
            PhysicsParticleColour& cb = colours_[b];
            const PhysicsParticleColour was = ca;
            ca = {Toward(ca.r, cb.r, share), Toward(ca.g, cb.g, share), Toward(ca.b, cb.b, share),
                  Toward(ca.a, cb.a, share)};
            cb = {Toward(cb.r, was.r, share), Toward(cb.g, was.g, share), Toward(cb.b, was.b, share),
                  Toward(cb.a, was.a, share)};
        }
    }
}

// Two barrier particles within reach of each other span a segment that no other particle's move
// in the step may cross: one that would is held a radius short of it, on the side it came from,
// and loses its speed across it.
void CPhysicsParticleSystem::StopAtBarriers() {
    barriers_.clear();
    for (const Pair& pair : pairs_)
        if (flags_[size_t(pair.a)] & flags_[size_t(pair.b)] & PHYSICS_PARTICLE_BARRIER)
            barriers_.push_back({positions_[size_t(pair.a)], positions_[size_t(pair.b)]});
    if (barriers_.empty()) return;
    // Moves that come nowhere near any barrier are passed over at once.
    b2AABB all{barriers_[0].from, barriers_[0].from};
    for (const Barrier& barrier : barriers_) {
        all.lowerBound = b2Min(all.lowerBound, b2Min(barrier.from, barrier.to));
        all.upperBound = b2Max(all.upperBound, b2Max(barrier.from, barrier.to));
    }
    const int32_t count = Count();
    for (int32_t i = 0; i < count; i++) {
        if (flags_[size_t(i)] & (PHYSICS_PARTICLE_BARRIER | PHYSICS_PARTICLE_WALL)) continue;
        const b2Vec2 start = stepStart_[size_t(i)];
        b2Vec2& position = positions_[size_t(i)];
        const b2AABB move{b2Min(start, position), b2Max(start, position)};
        if (!b2TestOverlap(move, all)) continue;
        for (const Barrier& barrier : barriers_) {
            const b2Vec2 move = position - start, along = barrier.to - barrier.from;
            const float across = b2Cross(move, along);
            if (std::fabs(across) <= b2_epsilon) continue;
            // start + t × move meets from + u × along.
            const b2Vec2 offset = barrier.from - start;
            const float t = b2Cross(offset, along) / across, u = b2Cross(offset, move) / across;
            if (t < 0 || t > 1 || u < 0 || u > 1) continue;
            b2Vec2 normal = b2Cross(1.0f, along);
            normal.Normalize();
            if (b2Dot(normal, start - barrier.from) < 0) normal = -normal;
            position = start + t * move + radius * normal;
            b2Vec2& velocity = velocities_[size_t(i)];
            const float into = b2Dot(velocity, normal);
            if (into < 0) velocity -= into * normal;
        }
    }
}
