#include "simulation/physics/PhysicsParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of a spring's stretch, and of an elastic member's way back to its place in the
// group's shape, made up each step by a group of strength 1.
constexpr float kSpringStiffness = 0.25f;
constexpr float kElasticStiffness = 0.25f;
// Springs join particles that start no farther apart than this many diameters: the neighbours
// along the rows and columns of the group's grid and across its diagonals.
constexpr float kSpringReach = 1.5f;

float Stiffness(float base, float strength) { return std::clamp(base * strength, 0.0f, 1.0f); }

}  // namespace

// A new group's grid is filled row by row in its own frame (rising local y), so the search over
// the members that follow a particle ends at the first one more than a reach further down.
void CPhysicsParticleSystem::MakeSprings(const PhysicsParticleGroup& group) {
    const float reach = kSpringReach * 2 * radius;
    for (int32_t a = group.first; a < group.last; a++) {
        if (!(flags_[size_t(a)] & PHYSICS_PARTICLE_SPRING)) continue;
        for (int32_t b = a + 1; b < group.last; b++) {
            if (locals_[size_t(b)].y - locals_[size_t(a)].y > reach) break;
            if (!(flags_[size_t(b)] & PHYSICS_PARTICLE_SPRING)) continue;
            const float length = b2Distance(positions_[size_t(a)], positions_[size_t(b)]);
            if (length < reach) springs_.push_back({a, b, length});
        }
    }
}

// Each spring takes back a share of its stretch or squeeze, shared between its ends by how
// freely each moves.
void CPhysicsParticleSystem::HoldSprings() {
    for (const Spring& spring : springs_) {
        const size_t a = size_t(spring.a), b = size_t(spring.b);
        const bool wallA = flags_[a] & PHYSICS_PARTICLE_WALL, wallB = flags_[b] & PHYSICS_PARTICLE_WALL;
        if (wallA && wallB) continue;
        const b2Vec2 apart = positions_[b] - positions_[a];
        const float distance = apart.Length();
        if (distance <= b2_epsilon) continue;
        const PhysicsParticleGroup* group = groups_[a];
        const float stiffness = Stiffness(kSpringStiffness, group ? group->strength : 1.0f);
        const b2Vec2 change = (stiffness * (distance - spring.length) / distance) * apart;
        const float shareA = wallA ? 0.0f : wallB ? 1.0f : 0.5f;
        positions_[a] += shareA * change;
        positions_[b] -= (1 - shareA) * change;
    }
}

bool CPhysicsParticleSystem::FitGroup(const PhysicsParticleGroup& group, Fit& fit) const {
    const float share = 1.0f / float(group.Count());
    fit.centre.SetZero();
    fit.localCentre.SetZero();
    for (int32_t i = group.first; i < group.last; i++) {
        fit.centre += share * positions_[size_t(i)];
        fit.localCentre += share * locals_[size_t(i)];
    }
    float cosine = 0, sine = 0;
    for (int32_t i = group.first; i < group.last; i++) {
        const b2Vec2 from = locals_[size_t(i)] - fit.localCentre, to = positions_[size_t(i)] - fit.centre;
        cosine += b2Dot(from, to);
        sine += b2Cross(from, to);
    }
    fit.angle = cosine != 0 || sine != 0 ? std::atan2(sine, cosine) : 0.0f;
    return cosine != 0 || sine != 0;
}

// The shape a group had when made (its members' places in its frame), placed and turned as its
// members now best fit it, is where elastic members are pulled back to: a squashed group springs
// back to its shape, wherever it has moved and however it has turned.
void CPhysicsParticleSystem::HoldElasticShapes() {
    for (const auto& owned : ownedGroups_) {
        const PhysicsParticleGroup& group = *owned;
        if (group.Count() <= 0 || (group.flags & PHYSICS_GROUP_RIGID)) continue;
        const bool elastic = std::any_of(flags_.begin() + group.first, flags_.begin() + group.last,
                                         [](uint32_t flags) { return flags & PHYSICS_PARTICLE_ELASTIC; });
        if (!elastic) continue;
        Fit fit;
        FitGroup(group, fit);
        const b2Rot turn(fit.angle);
        const float stiffness = Stiffness(kElasticStiffness, group.strength);
        for (int32_t i = group.first; i < group.last; i++) {
            const uint32_t flags = flags_[size_t(i)];
            if (!(flags & PHYSICS_PARTICLE_ELASTIC) || (flags & PHYSICS_PARTICLE_WALL)) continue;
            const b2Vec2 goal = fit.centre + b2Mul(turn, locals_[size_t(i)] - fit.localCentre);
            positions_[size_t(i)] += stiffness * (goal - positions_[size_t(i)]);
        }
    }
}
