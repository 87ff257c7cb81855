#pragma once

#include <box2d/b2_collision.h>
#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <vector>

class CPhysicsWorld;
class b2Contact;
class b2Fixture;

// The touching of one pair of fixtures within one frame: a copy of the engine's manifold for each
// sub-step in which they touched, with its normal and points in world units.
struct PhysicsContactRecord {
    static constexpr int32_t kMaxManifolds = 8;
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;  // null once that fixture is destroyed
    b2Fixture* fixtureB = nullptr;
    b2Manifold manifolds[kMaxManifolds];
    b2WorldManifold worldManifolds[kMaxManifolds];
};

// The contacts of a frame, one record per touching pair, drained last recorded first. The records
// are kept from frame to frame, so that a frame of contacts allocates nothing.
class CPhysicsContactStack {
public:
    void Add(b2Contact* contact);
    // The last record in use, which stays valid until the next Add; null when none is left.
    PhysicsContactRecord* Pop();
    void ForgetFixture(const b2Fixture* fixture);

private:
    std::vector<PhysicsContactRecord> records_;
    int32_t count_ = 0;
};

// Hands the engine's touching contacts to the world: sensors when they start to overlap, solid
// contacts after each sub-step that solved them.
class CRunnerContactListener : public b2ContactListener {
public:
    explicit CRunnerContactListener(CPhysicsWorld& world) : world_(world) {}
    void BeginContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CPhysicsWorld& world_;
};
