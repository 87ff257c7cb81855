#pragma once

#include "simulation/physics/PhysicsFixture.h"
#include "simulation/physics/PhysicsRefusals.h"

#include <box2d/b2_body.h>
#include <box2d/b2_math.h>

#include <cstdint>
#include <map>

class CInstance;
class CPhysicsWorld;

// One binding of a fixture definition to a body: its engine fixture, and for a chain the same chain
// running the other way (the engine's chains stop bodies on one side only). Both fixtures' user
// data point at the filter.
struct PhysicsBoundFixture {
    b2Fixture* fixture = nullptr;
    b2Fixture* twin = nullptr;
    PhysicsFilter filter;
};

// An instance's part in its room's physics world: the engine body that moves it, and where that
// body was before the last world step. The instance holds it while physics is enabled for it.
class CPhysicsObject {
public:
    CPhysicsObject(b2Body* engineBody, CPhysicsWorld* bodyWorld) : body(engineBody), world(bodyWorld) {}

    // Each of these wakes the body, so that a sleeping body takes the new state at the next step.
    // Velocities in metres per second; a static body given a speed becomes kinematic.
    void SetLinearVelocity(float vx, float vy);
    // Metres; the angle is kept.
    void SetPosition(float x, float y);
    // The body's angle becomes the degrees in radians; its position is kept.
    void SetRotation(float degrees);
    // Degrees per second; a static body keeps its angular velocity of 0.
    void SetAngularVelocity(float degreesPerSecond);
    // False, with a report, for mass data the engine cannot take.
    bool SetMassData(float mass, float centreX, float centreY, float inertia);
    // Forces and impulses move dynamic bodies only; false, with a report, for a value that is not a
    // finite number. Local ones take the point and the vector in body coordinates.
    bool ApplyForce(b2Vec2 point, b2Vec2 force, bool local);
    bool ApplyImpulse(b2Vec2 point, b2Vec2 impulse, bool local);
    bool ApplyTorque(float torque);
    bool ApplyAngularImpulse(float impulse);

    // Takes the next bound-fixture id for the engine fixture (and its twin).
    int32_t AddFixture(b2Fixture* fixture, b2Fixture* twin, const PhysicsFilter& filter);
    // False for an id not bound on this body.
    bool RemoveFixture(CPhysicsWorld& world, int32_t id);
    PhysicsBoundFixture* FindFixture(int32_t id);
    // 0 for an id not bound on this body; writes to such an id are ignored. A density that is not
    // a finite number of 0 or more, or a friction or restitution that is not finite, is refused
    // with a report.
    float GetDensity(int32_t id);
    float GetFriction(int32_t id);
    float GetRestitution(int32_t id);
    bool SetDensity(int32_t id, float density);
    bool SetFriction(int32_t id, float friction);
    bool SetRestitution(int32_t id, float restitution);
    // Outlines of the body's circles and polygons and lines of its revolute, prismatic, distance
    // and pulley joints in the current draw colour, engine lengths times the factor (1 / scale);
    // edges and chains are not drawn.
    void DrawDebug(float factor) const;
    // The body goes from its world with its joints, and the fixtures are forgotten.
    void Destroy();

    b2Body* body;  // first member: the owner of everything the body does
    CPhysicsWorld* world;  // the body's; null once the body is gone
    // Room pixels: where the instance sits from the body's origin before the body's rotation.
    float offsetX = 0, offsetY = 0;
    b2Vec2 previousPosition{0, 0};  // metres, kept by the world step
    int32_t category = -1;          // the world's collision category of the instance's object
    // Bound fixtures by id; the nodes stay where they are, so that fixtures can point at them.
    std::map<int32_t, PhysicsBoundFixture> fixtures;
    int32_t nextFixtureId = 0;
};

// Degrees to radians as room values convert them: in single precision, with pi as a float.
inline constexpr float PHYSICS_PI = 3.1415927f;
inline float Physics_Radians(float degrees) { return degrees * PHYSICS_PI / 180.0f; }
inline float Physics_Degrees(float radians) { return radians * 180.0f / PHYSICS_PI; }

// The instance that a body moves; null for a body that moves none.
inline CInstance* Physics_InstanceOf(b2Body* body) {
    return reinterpret_cast<CInstance*>(body->GetUserData().pointer);
}
// The filter of an engine fixture bound by the runner; null for one made otherwise.
inline const PhysicsFilter* Physics_FilterOf(b2Fixture* fixture) {
    return reinterpret_cast<const PhysicsFilter*>(fixture->GetUserData().pointer);
}
