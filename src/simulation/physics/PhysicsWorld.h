#pragma once

#include <box2d/b2_collision.h>
#include <box2d/b2_world.h>

#include <cstdint>

class CInstance;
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

// A room's physics world: the engine world, and what the room needs around it to convert between
// room pixels and the engine's metres and to tell collision events where their contact touched.
class CPhysicsWorld {
public:
    // Scale: world metres per room pixel. Update speed: engine steps per second.
    CPhysicsWorld(float scale, int32_t updateSpeed);
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // Engine units per second squared, unconverted.
    void SetGravity(float x, float y);

    b2World& Engine() { return world_; }
    float Scale() const { return scale_; }

    // The contact whose collision events are running: how many of its points involve the
    // instance, and point n in room pixels or the contact's unit normal. Outside such an event the
    // count is 0 and there is no point.
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPoint(const CInstance* instance, int32_t n, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t n, float* x, float* y) const;

private:
    // The dispatched contact's manifold holding point n, and n's place in it; -1 when the
    // instance takes no part in the contact or there is no point n.
    int32_t FindPoint(const CInstance* instance, int32_t n, int32_t* pointInManifold) const;

    const PhysicsContactRecord* currentContact_ = nullptr;
    b2World world_;
    int32_t updateSpeed_;  // engine steps per second
    float scale_;
};
