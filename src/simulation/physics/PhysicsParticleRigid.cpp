#include "simulation/physics/PhysicsParticleSystem.h"

#include <cmath>

void CPhysicsParticleSystem::HoldMembers(const PhysicsParticleGroup& group) {
    const b2Transform frame(group.position, b2Rot(group.angle));
    for (int32_t i = group.first; i < group.last; i++) locals_[size_t(i)] = b2MulT(frame, positions_[size_t(i)]);
}

void CPhysicsParticleSystem::PlaceMembers(const PhysicsParticleGroup& group, b2Vec2 velocity, float angularVelocity,
                                          b2Vec2 centre) {
    const b2Transform frame(group.position, b2Rot(group.angle));
    for (int32_t i = group.first; i < group.last; i++) {
        // A wall never moves, in a rigid group or not.
        if (flags_[size_t(i)] & PHYSICS_PARTICLE_WALL) continue;
        b2Vec2& position = positions_[size_t(i)];
        position = b2Mul(frame, locals_[size_t(i)]);
        velocities_[size_t(i)] = velocity + b2Cross(angularVelocity, position - centre);
    }
}

// The group's momentum and angular momentum about its centre, members' pushes of the last step
// included, move and turn it as one body for the whole step.
void CPhysicsParticleSystem::MoveRigidGroups(float dt) {
    for (const auto& owned : ownedGroups_) {
        PhysicsParticleGroup& group = *owned;
        if (!(group.flags & PHYSICS_GROUP_RIGID) || group.Count() <= 0) continue;
        const PhysicsParticleGroupState state = GroupState(group);
        const b2Vec2 centre = state.centre + dt * state.velocity;
        // The frame's origin keeps its place from the centre as the group turns about it.
        const b2Vec2 arm = group.position - state.centre;
        group.angle += dt * state.angularVelocity;
        group.position = centre + b2Mul(b2Rot(dt * state.angularVelocity), arm);
        PlaceMembers(group, state.velocity, state.angularVelocity, centre);
    }
}

// After the pushes of spacing and fixtures, each rigid group takes the place and turn that best
// fit its members, and its members their places in that frame again, with the velocities of one
// body of the momentum and angular momentum they have.
void CPhysicsParticleSystem::FitRigidGroups() {
    for (const auto& owned : ownedGroups_) {
        PhysicsParticleGroup& group = *owned;
        if (!(group.flags & PHYSICS_GROUP_RIGID) || group.Count() <= 0) continue;
        Fit fit;
        // The fit turns the frame by the least angle from where it was.
        if (FitGroup(group, fit)) group.angle += std::remainder(fit.angle - group.angle, 2 * b2_pi);
        group.position = fit.centre - b2Mul(b2Rot(group.angle), fit.localCentre);
        const PhysicsParticleGroupState state = GroupState(group);
        PlaceMembers(group, state.velocity, state.angularVelocity, state.centre);
    }
}
