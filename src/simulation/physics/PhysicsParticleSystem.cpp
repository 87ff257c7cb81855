#include "simulation/physics/PhysicsParticleSystem.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

namespace {

// However the settings stand, a world never holds more particles than this, so that one script
// value cannot claim all memory.
constexpr int32_t kMostParticles = 1 << 22;
// A group's grid over its shape's box is refused above this many points, so that a thin shape
// with a vast box cannot hold the step for minutes while its points are tried.
constexpr double kMostGridPoints = double(1 << 24);

// The box of a shape's outline: a polygon's without the skin the engine keeps around it.
b2AABB OutlineBox(const b2Shape& shape) {
    b2AABB box;
    if (shape.GetType() != b2Shape::e_polygon) {
        b2Transform identity;
        identity.SetIdentity();
        shape.ComputeAABB(&box, identity, 0);
        return box;
    }
    const auto& polygon = static_cast<const b2PolygonShape&>(shape);
    box.lowerBound = box.upperBound = polygon.m_count > 0 ? polygon.m_vertices[0] : b2Vec2(0, 0);
    for (int32 i = 1; i < polygon.m_count; i++) {
        box.lowerBound = b2Min(box.lowerBound, polygon.m_vertices[i]);
        box.upperBound = b2Max(box.upperBound, polygon.m_vertices[i]);
    }
    return box;
}

}  // namespace

template <class Renumber>
void CPhysicsParticleSystem::RenumberSprings(Renumber&& to) {
    std::erase_if(springs_, [&](Spring& spring) {
        spring.a = to(spring.a);
        spring.b = to(spring.b);
        return spring.a < 0 || spring.b < 0;
    });
}

CPhysicsParticleSystem::CPhysicsParticleSystem() = default;
CPhysicsParticleSystem::~CPhysicsParticleSystem() = default;

bool CPhysicsParticleSystem::Full() const {
    const int32_t count = Count();
    return count >= kMostParticles || (maxCount > 0 && count >= maxCount);
}

void CPhysicsParticleSystem::Append(const PhysicsParticleDef& definition, PhysicsParticleGroup* group) {
    positions_.push_back(definition.position);
    velocities_.push_back(definition.velocity);
    colours_.push_back(definition.colour);
    flags_.push_back(definition.flags);
    categories_.push_back(definition.category);
    groups_.push_back(group);
    locals_.emplace_back(0.0f, 0.0f);
}

int32_t CPhysicsParticleSystem::CreateParticle(const PhysicsParticleDef& definition) {
    if (Full()) return -1;
    Append(definition, nullptr);
    return Count() - 1;
}

PhysicsParticleGroup* CPhysicsParticleSystem::CreateGroup(const PhysicsParticleGroupDef& definition,
                                                          const b2Shape& shape) {
    // The grid starts at the corner of the shape's box, its cells' centres half a diameter in, so
    // that a box of whole diameters is filled edge to edge and every particle stands for one cell
    // of the shape's area.
    const float diameter = 2 * radius;
    const b2AABB box = OutlineBox(shape);
    b2Transform identity;
    identity.SetIdentity();
    const b2Vec2 size = box.upperBound - box.lowerBound;
    const double columns = std::max(std::floor(double(size.x) / diameter - 0.5) + 1, 0.0);
    const double rows = std::max(std::floor(double(size.y) / diameter - 0.5) + 1, 0.0);
    if (!(columns * rows <= kMostGridPoints)) return nullptr;

    auto owned = std::make_unique<PhysicsParticleGroup>();
    PhysicsParticleGroup* group = owned.get();
    group->first = group->last = Count();
    group->flags = definition.groupFlags;
    group->position = definition.position;
    group->angle = definition.angle;
    group->strength = definition.strength;
    ownedGroups_.push_back(std::move(owned));

    const b2Rot turn(definition.angle);
    PhysicsParticleDef particle;
    particle.flags = definition.flags;
    particle.colour = definition.colour;
    particle.category = definition.category;
    for (double row = 0; row < rows && !Full(); row++) {
        for (double column = 0; column < columns && !Full(); column++) {
            const b2Vec2 local(box.lowerBound.x + float((column + 0.5) * diameter),
                               box.lowerBound.y + float((row + 0.5) * diameter));
            if (!shape.TestPoint(identity, local)) continue;
            const b2Vec2 arm = b2Mul(turn, local);
            particle.position = definition.position + arm;
            particle.velocity = definition.linearVelocity + b2Cross(definition.angularVelocity, arm);
            Append(particle, group);
            locals_.back() = local;
        }
    }
    group->last = Count();
    MakeSprings(*group);
    return group;
}

int32_t CPhysicsParticleSystem::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform) {
    int32_t marked = 0;
    for (int32_t i = 0; i < Count(); i++) {
        uint32_t& flags = flags_[size_t(i)];
        if ((flags & PHYSICS_PARTICLE_ZOMBIE) || !shape.TestPoint(transform, positions_[size_t(i)])) continue;
        flags |= PHYSICS_PARTICLE_ZOMBIE;
        marked++;
    }
    return marked;
}

void CPhysicsParticleSystem::ForgetGroup(PhysicsParticleGroup* group) {
    std::erase_if(ownedGroups_, [group](const auto& owned) { return owned.get() == group; });
}

void CPhysicsParticleSystem::DestroyGroup(PhysicsParticleGroup* group) {
    for (int32_t i = group->first; i < group->last; i++) {
        flags_[size_t(i)] |= PHYSICS_PARTICLE_ZOMBIE;
        groups_[size_t(i)] = nullptr;
    }
    ForgetGroup(group);
}

void CPhysicsParticleSystem::JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b) {
    const int32_t joined = b->Count();
    // An empty group's place is only where its particles were: an empty a starts where b is.
    if (a->Count() == 0) a->first = a->last = b->first;
    if (joined > 0) {
        // Turns [low, high) so that [middle, high) comes first: b's run lands right after a's
        // whether it lay after a or before it. Every other group lies wholly inside one part or
        // outside both.
        const bool after = b->first >= a->last;
        const int32_t low = after ? a->last : b->first;
        const int32_t middle = after ? b->first : b->last;
        const int32_t high = after ? b->last : a->last;
        ForEachArray([&](auto& array) {
            std::rotate(array.begin() + low, array.begin() + middle, array.begin() + high);
        });
        RenumberSprings([&](int32_t i) {
            return i < low || i >= high ? i : i < middle ? i + (high - middle) : i - (middle - low);
        });
        for (const auto& owned : ownedGroups_) {
            PhysicsParticleGroup& group = *owned;
            if (group.Count() == 0 || &group == a || &group == b) continue;
            const int32_t shift = group.first < low      ? 0
                                  : group.first < middle ? high - middle
                                  : group.first < high   ? low - middle
                                                         : 0;
            group.first += shift;
            group.last += shift;
        }
        if (after) {
            a->last += joined;
        } else {
            a->first -= joined;
        }
        for (int32_t i = a->last - joined; i < a->last; i++) groups_[size_t(i)] = a;
        // b's members' places were kept in b's frame: the joined group's shape (held by a rigid
        // group, pulled back to by elastic members) is its members' places as they are now.
        HoldMembers(*a);
    }
    ForgetGroup(b);
}

void CPhysicsParticleSystem::SetGroupFlags(PhysicsParticleGroup* group, uint32_t flags) {
    const bool turnsRigid = (flags & PHYSICS_GROUP_RIGID) && !(group->flags & PHYSICS_GROUP_RIGID);
    group->flags = flags;
    if (turnsRigid) HoldMembers(*group);
}

PhysicsParticleGroupState CPhysicsParticleSystem::GroupState(const PhysicsParticleGroup& group) const {
    PhysicsParticleGroupState state;
    const int32_t count = group.Count();
    if (count <= 0) return state;
    const float mass = ParticleMass();
    b2Vec2 centre(0, 0), velocity(0, 0);
    for (int32_t i = group.first; i < group.last; i++) {
        centre += positions_[size_t(i)];
        velocity += velocities_[size_t(i)];
    }
    // Every particle weighs the same, so the mass-weighted means are plain means.
    centre *= 1.0f / float(count);
    velocity *= 1.0f / float(count);
    float inertia = 0, momentum = 0;
    for (int32_t i = group.first; i < group.last; i++) {
        const b2Vec2 arm = positions_[size_t(i)] - centre;
        inertia += mass * b2Dot(arm, arm);
        momentum += mass * b2Cross(arm, velocities_[size_t(i)] - velocity);
    }
    state.mass = mass * float(count);
    state.inertia = inertia;
    state.centre = centre;
    state.velocity = velocity;
    state.angularVelocity = inertia > 0 ? momentum / inertia : 0;
    return state;
}

void CPhysicsParticleSystem::Step(b2World& world, float dt) {
    RemoveZombies();
    if (dt <= 0) return;
    Move(world.GetGravity(), dt);
    MoveRigidGroups(dt);
    FindPairs();
    ApplyPairBehaviours(dt);
    HoldSprings();
    HoldElasticShapes();
    KeepSpacing();
    StopAtBarriers();
    CollideWithFixtures(world, dt);
    KeepToMoves(dt);
    FitRigidGroups();
}

void CPhysicsParticleSystem::RemoveZombies() {
    const int32_t count = Count();
    if (std::none_of(flags_.begin(), flags_.end(), [](uint32_t f) { return f & PHYSICS_PARTICLE_ZOMBIE; })) return;
    // newIndex_[i]: the survivors before old index i, which is where old index i goes if it stays.
    newIndex_.resize(size_t(count) + 1);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; i++) {
        newIndex_[size_t(i)] = kept;
        if (!(flags_[size_t(i)] & PHYSICS_PARTICLE_ZOMBIE)) kept++;
    }
    newIndex_[size_t(count)] = kept;
    ForEachArray([&](auto& array) {
        for (int32_t i = 0; i < count; i++)
            if (newIndex_[size_t(i) + 1] != newIndex_[size_t(i)]) array[size_t(newIndex_[size_t(i)])] = array[size_t(i)];
        array.resize(size_t(kept));
    });
    for (const auto& group : ownedGroups_) {
        group->first = newIndex_[size_t(group->first)];
        group->last = newIndex_[size_t(group->last)];
    }
    RenumberSprings([&](int32_t i) {
        return newIndex_[size_t(i) + 1] == newIndex_[size_t(i)] ? -1 : newIndex_[size_t(i)];
    });
}

void CPhysicsParticleSystem::Move(b2Vec2 gravity, float dt) {
    stepStart_.assign(positions_.begin(), positions_.end());
    const b2Vec2 pull = (gravityScale * dt) * gravity;
    const float keep = std::max(0.0f, 1.0f - damping * dt);
    const int32_t count = Count();
    for (int32_t i = 0; i < count; i++) {
        b2Vec2& velocity = velocities_[size_t(i)];
        if (flags_[size_t(i)] & PHYSICS_PARTICLE_WALL) {
            velocity.SetZero();
            continue;
        }
        velocity = keep * (velocity + pull);
        if (!InRigidGroup(i)) positions_[size_t(i)] += dt * velocity;
    }
}

// A particle leaves the step no faster than it moved in it: what held it back (particles under
// it, a surface) takes the speed with it, so that a resting pile holds no speed, while pushes
// that part crowded particles add none. Rigid groups keep their members' speeds themselves.
void CPhysicsParticleSystem::KeepToMoves(float dt) {
    const float perSecond = 1 / dt;
    const int32_t count = Count();
    for (int32_t i = 0; i < count; i++) {
        if (InRigidGroup(i)) continue;
        const b2Vec2 moved = perSecond * (positions_[size_t(i)] - stepStart_[size_t(i)]);
        b2Vec2& velocity = velocities_[size_t(i)];
        if (moved.LengthSquared() < velocity.LengthSquared()) velocity = moved;
    }
}
