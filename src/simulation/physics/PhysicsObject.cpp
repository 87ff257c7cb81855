#include "simulation/physics/PhysicsObject.h"

#include <box2d/b2_body.h>

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    body->SetLinearVelocity(b2Vec2(vx, vy));
    body->SetAwake(true);
}

void CPhysicsObject::SetPosition(float x, float y) {
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees) {
    body->SetTransform(body->GetPosition(), Physics_Radians(degrees));
    body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    // The engine leaves a static body as it is and wakes the others only for a nonzero velocity.
    body->SetAngularVelocity(Physics_Radians(degreesPerSecond));
    body->SetAwake(true);
}
