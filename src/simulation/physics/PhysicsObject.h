#pragma once

#include <box2d/b2_math.h>

#include <box2d/b2_body.h>

class CInstance;

// An instance's part in its room's physics world: the engine body that moves it, and where that
// body was before the last world step. The instance holds it while physics is enabled for it.
class CPhysicsObject {
public:
    explicit CPhysicsObject(b2Body* engineBody) : body(engineBody) {}

    // Each of these wakes the body, so that a sleeping body takes the new state at the next step.
    // Velocities in metres per second.
    void SetLinearVelocity(float vx, float vy);
    // Metres; the angle is kept.
    void SetPosition(float x, float y);
    // The body's angle becomes the degrees in radians; its position is kept.
    void SetRotation(float degrees);
    // Degrees per second; a static body keeps its angular velocity of 0.
    void SetAngularVelocity(float degreesPerSecond);

    b2Body* body;  // first member: the owner of everything the body does
    // Room pixels: where the instance sits from the body's origin before the body's rotation.
    float offsetX = 0, offsetY = 0;
    b2Vec2 previousPosition{0, 0};  // metres, kept by the world step
};

// Degrees to radians as room values convert them: in single precision, with pi as a float.
inline constexpr float PHYSICS_PI = 3.1415927f;
inline float Physics_Radians(float degrees) { return degrees * PHYSICS_PI / 180.0f; }
inline float Physics_Degrees(float radians) { return radians * 180.0f / PHYSICS_PI; }

// The instance that a body moves; null for a body that moves none.
inline CInstance* Physics_InstanceOf(b2Body* body) {
    return reinterpret_cast<CInstance*>(body->GetUserData().pointer);
}
