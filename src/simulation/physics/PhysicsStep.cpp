#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"

#include <box2d/b2_fixture.h>

#include <cmath>

namespace {

constexpr int32_t kEndOfPath = 8;  // subtype of the Other event

// An instance whose events may still run: neither destroyed nor waiting to be.
bool Live(const CInstance* instance) {
    return instance && !(instance->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_ROLLBACK_DESTROYED));
}

}  // namespace

void CPhysicsWorld::Step(int32_t fps, bool pathFollowers) {
    if (fps <= 0) return;
    if (pathFollowers) MovePathFollowers();
    if (paused_) return;
    KeepPreviousPositions();
    RefreshJointStiffness();
    if (updateSpeed_ > 0) {
        const float dt = 1.0f / float(updateSpeed_);
        for (float r = float(updateSpeed_) / float(fps); r > 0; r -= 1) {
            const float step = r > 1 ? dt : r * dt;
            world_.Step(step, iterations_, iterations_);
            particles_.Step(world_, step);
        }
    }
    world_.ClearForces();
    WriteBack();
    RaiseCollisionEvents();
}

// Path followers move along their paths as they do without a world; a body that the engine does
// not move by itself follows its instance there.
void CPhysicsWorld::MovePathFollowers() {
    if (!Run_Room) return;
    for (CInstance* instance = Run_Room->activeList.head; instance;) {
        CInstance* next = instance->roomLink.next;
        if (instance->GetPathState()) {
            if (instance->StepPath()) Event_Perform(instance, instance, EVENT_OTHER, kEndOfPath);
            CPhysicsObject* object = instance->physicsObject;
            if (object && object->body && object->body->GetType() != b2_dynamicBody)
                object->SetPosition(instance->x * scale_, instance->y * scale_);
        }
        instance = next;
    }
}

// The bodies of destroyed instances go before the engine steps; the others remember where they
// were.
void CPhysicsWorld::KeepPreviousPositions() {
    for (b2Body* body = world_.GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        CInstance* instance = Physics_InstanceOf(body);
        if (instance && (instance->instanceFlags & INSTANCE_FLAG_DESTROYED) && instance->physicsObject) {
            instance->ReleasePhysicsLink();
        } else if (instance && instance->physicsObject) {
            instance->physicsObject->previousPosition = body->GetPosition();
        }
        body = next;
    }
}

void CPhysicsWorld::WriteBack() {
    const float toPixels = 1.0f / scale_;
    for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = Physics_InstanceOf(body);
        if (!instance || !instance->physicsObject) continue;
        const CPhysicsObject& object = *instance->physicsObject;
        const float angle = body->GetAngle();
        float ox = object.offsetX, oy = object.offsetY;
        if (ox != 0 || oy != 0) {
            const float c = std::cos(angle), s = std::sin(angle);
            const float turnedX = ox * c - oy * s;
            oy = ox * s + oy * c;
            ox = turnedX;
        }
        instance->x = body->GetPosition().x * toPixels + ox;
        instance->y = body->GetPosition().y * toPixels + oy;
        instance->SetImageAngle(-Physics_Degrees(angle));
        instance->instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        instance->QueueCollisionUpdate();
    }
}

// Events run after every sub-step, so that they may make and destroy bodies; a fixture destroyed
// meanwhile leaves its record without it, and the record is passed over.
void CPhysicsWorld::RaiseCollisionEvents() {
    while (const PhysicsContactRecord* record = contacts_.Pop()) {
        if (!record->fixtureA || !record->fixtureB) continue;
        CInstance* a = Physics_InstanceOf(record->fixtureA->GetBody());
        CInstance* b = Physics_InstanceOf(record->fixtureB->GetBody());
        currentContact_ = record;
        if (Live(a) && Live(b)) {
            Event_Perform(a, b, EVENT_COLLISION, b->objectIndex);
            Event_Perform(b, a, EVENT_COLLISION, a->objectIndex);
        }
        currentContact_ = nullptr;
    }
}
