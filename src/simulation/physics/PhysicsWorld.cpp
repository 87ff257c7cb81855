/*
 * Builds and tears down a room's engine world, converts lengths between room pixels and metres,
 * and answers questions about the contact whose events are running. Create tests the scale before
 * constructing and the gravity after, so a world it returns has passed both. The point queries
 * share currentContact_, which RaiseCollisionEvents sets around the events of a pair, so outside
 * those they find nothing. The destructor and DestroyBody both take joints out through the joint
 * table while the engine world still holds them.
 */
#include "simulation/physics/PhysicsWorld.h"

#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "simulation/physics/PhysicsObject.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>
#include <utility>

namespace {

const CInstance* InstanceOf(b2Fixture* fixture) { return Physics_InstanceOf(fixture->GetBody()); }

}  // namespace

namespace {

// An instance that goes takes its body with it.
void ReleaseBody(CInstance* instance) {
    CPhysicsObject* object = instance->physicsObject;
    object->Destroy();
    delete object;
}

}  // namespace

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed)
    : world_(b2Vec2(0, 10)), updateSpeed_(updateSpeed), scale_(scale) {
    Instance_PhysicsHooks.release = ReleaseBody;
    // The engine keeps bare pointers to these three members, so they must stay at one address
    // while it steps; the world is not copyable.
    world_.SetContactListener(&listener_);
    world_.SetContactFilter(&filter_);
    world_.SetDebugDraw(&debugRender_);
}

// Bodies are walked but not destroyed here, so GetNext stays valid. Joints can go last because
// world_, a member, outlives this function's body.
CPhysicsWorld::~CPhysicsWorld() {
    for (PhysicsParticleGroup*& group : groupSlots_) {
        if (group) particles_.DestroyGroup(group);
        group = nullptr;
    }
    for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = Physics_InstanceOf(body);
        CPhysicsObject* object = instance ? instance->physicsObject : nullptr;
        if (!object || object->body != body) continue;
        // The engine world frees the body with itself.
        instance->physicsObject = nullptr;
        delete object;
    }
    DeleteAllJoints();
}

// Goes through the constructor, so the pause flag, particle settings and collision categories
// start at their defaults. The caller owns the result.
CPhysicsWorld* CPhysicsWorld::CopyFrom(const CPhysicsWorld& source) {
    auto* world = new CPhysicsWorld(source.scale_, source.updateSpeed_);
    world->iterations_ = source.iterations_;
    world->world_.SetGravity(source.world_.GetGravity());
    return world;
}

bool CPhysicsWorld::ValidScale(float scale) {
    // Every length is divided by the scale on its way back to the room.
    return Physics_Accepts(PhysicsRefusal::NotPositive, "physics_world_create", "the pixels-to-metres scale", {scale});
}

// Bodies keep their metres: one at 10 m shows at pixel 100 under scale 0.1 and at pixel 50 once
// the scale is 0.2.
bool CPhysicsWorld::SetScale(float scale) {
    if (!ValidScale(scale)) return false;
    scale_ = scale;
    return true;
}

CPhysicsWorld* CPhysicsWorld::Create(float scale, int32_t updateSpeed, float gravityX, float gravityY) {
    if (!ValidScale(scale)) return nullptr;
    auto* world = new CPhysicsWorld(scale, updateSpeed);
    if (world->SetGravity(gravityX, gravityY)) return world;
    delete world;
    return nullptr;
}

// The object must still have a body. Joints go first, because the engine destroys a body's joints
// with it and the table's records would then point at freed ones.
void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
    DeleteJointsOf(object->body);
    // A collision event may destroy a body whose contacts of this frame are still to be raised.
    for (b2Fixture* fixture = object->body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        ForgetFixture(fixture);
    world_.DestroyBody(object->body);
    object->body = nullptr;
    object->world = nullptr;
}

void CPhysicsWorld::DrawDebug(uint32_t flags) {
    // Script bits differ from the engine's, so each is translated: 5 asks for shapes (1) and
    // centres of mass (4).
    static constexpr std::pair<uint32_t, uint32> kFlags[] = {{1, b2Draw::e_shapeBit},
                                                              {2, b2Draw::e_jointBit},
                                                              {4, b2Draw::e_centerOfMassBit},
                                                              {8, b2Draw::e_aabbBit},
                                                              {64, b2Draw::e_pairBit}};
    uint32 draw = 0;
    for (const auto& [script, engine] : kFlags)
        if (flags & script) draw |= engine;
    debugRender_.SetFlags(draw);
    world_.DebugDraw();
    // The engine's debug data holds no particles: they are drawn with the shapes.
    if (draw & b2Draw::e_shapeBit)
        debugRender_.DrawParticles(particles_.Positions(), particles_.radius, particles_.Colours(), particles_.Count());
    debugRender_.SetFlags(0);
}

bool CPhysicsWorld::SetGravity(float x, float y) {
    if (!Physics_Finite("physics_world_gravity", {x, y})) return false;
    world_.SetGravity(b2Vec2(x, y));
    // Without a pull nothing has to start falling, so sleeping bodies are left asleep.
    if (x == 0 && y == 0) return true;
    // A new pull reaches bodies that went to sleep under the old one.
    for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
    return true;
}

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const {
    const PhysicsContactRecord* contact = currentContact_;
    if (!instance || !contact || !contact->fixtureA || !contact->fixtureB) return 0;
    if (InstanceOf(contact->fixtureA) != instance && InstanceOf(contact->fixtureB) != instance) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < contact->manifoldCount; i++) count += contact->manifolds[i].pointCount;
    return count;
}

// Points are numbered through the manifolds in order: with manifolds of 2 and 1 points, n = 2
// passes the first and gives manifold 1, point 0.
int32_t CPhysicsWorld::FindPoint(const CInstance* instance, int32_t n, int32_t* pointInManifold) const {
    if (n < 0 || n >= GetCollisionPointCount(instance)) return -1;
    const PhysicsContactRecord& contact = *currentContact_;
    int32_t before = 0;
    for (int32_t i = 0; i < contact.manifoldCount; i++) {
        const int32_t points = contact.manifolds[i].pointCount;
        if (n < before + points) {
            *pointInManifold = n - before;
            return i;
        }
        before += points;
    }
    return -1;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t n, float* x, float* y) const {
    int32_t point = 0;
    const int32_t manifold = FindPoint(instance, n, &point);
    if (manifold < 0) return false;
    const b2Vec2& at = currentContact_->worldManifolds[manifold].points[point];
    *x = at.x * (1.0f / scale_);
    *y = at.y * (1.0f / scale_);
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t n, float* x, float* y) const {
    int32_t point = 0;
    const int32_t manifold = FindPoint(instance, n, &point);
    if (manifold < 0) return false;
    // One normal serves all points of a manifold, and it is not turned round for the instance
    // asking: both partners read the same vector.
    const b2Vec2& normal = currentContact_->worldManifolds[manifold].normal;
    *x = normal.x;
    *y = normal.y;
    return true;
}
