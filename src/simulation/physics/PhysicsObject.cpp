/*
 * Carries out an instance's physics operations on its engine body: placing it, pushing it, keeping
 * its fixtures and drawing its outline. Numbers are checked before they reach the engine in the
 * mass, force and fixture methods, where false means a refused value and not an operation that had
 * no effect. Bound fixtures live in a map by id, and the engine fixtures' user data point into its
 * entries, so an entry has to outlive its engine fixtures. After Destroy the body is null, and the
 * methods that move or push it must not be called.
 */
#include "simulation/physics/PhysicsObject.h"

#include "runtime/diagnostics/ErrorReport.h"
#include "simulation/physics/PhysicsJointEngine.h"
#include "simulation/physics/PhysicsWorld.h"

#include "graphics/drawing/ShapeDraw.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>

namespace {

void Line(b2Vec2 from, b2Vec2 to, float factor) {
    GR_Draw_Line(from.x * factor, from.y * factor, to.x * factor, to.y * factor);
}

// A joint of the body, from the body's side: a cross of 4 pixels on a revolute anchor, a prismatic
// anchor to the body's origin, a distance joint's two anchors, a pulley's rope from this body's
// anchor over its ground anchor to the other.
void DrawJoint(const CPhysicsJoint& record, b2Body* body, float factor) {
    using enum PhysicsJointKind;
    const b2Vec2 anchor = record.joint->GetAnchorA();
    switch (record.kind) {
    case Revolute: {
        // The 2 pixel arms are added after scaling, so the cross keeps its size at any factor.
        const float x = anchor.x * factor, y = anchor.y * factor;
        GR_Draw_Line(x - 2, y - 2, x + 2, y + 2);
        GR_Draw_Line(x - 2, y + 2, x + 2, y - 2);
        break;
    }
    case Prismatic:
        // The line ends at the body being drawn, so each of the joint's two bodies adds its own
        // line from the same anchor.
        Line(anchor, body->GetPosition(), factor);
        break;
    case Distance:
        Line(anchor, record.joint->GetAnchorB(), factor);
        break;
    case Pulley:
        Physics_OnJoint<Pulley>(record, [&](b2PulleyJoint* pulley) {
            // The body may be either end of the pulley, so its side is found first. The second
            // body draws from anchor B to ground anchor B, then the line between the ground
            // anchors.
            const bool first = pulley->GetBodyA() == body;
            Line(first ? anchor : pulley->GetAnchorB(), first ? pulley->GetGroundAnchorA() : pulley->GetGroundAnchorB(),
                 factor);
            Line(pulley->GetGroundAnchorA(), pulley->GetGroundAnchorB(), factor);
        });
        break;
    // Gear, wheel, weld, friction and rope joints draw nothing.
    default:
        break;
    }
}

}  // namespace

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    // The engine ignores a velocity given to a static body, so the type has to change first. A
    // zero velocity leaves a static body static, and a body made kinematic here does not turn back
    // when it is later stopped.
    if (vx * vx + vy * vy > 0 && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
    body->SetLinearVelocity(b2Vec2(vx, vy));
    body->SetAwake(true);
}

void CPhysicsObject::SetPosition(float x, float y) {
    // The engine sets position and angle together, so the present angle is passed back. The body
    // jumps without sweeping the space between, and its velocity is unchanged.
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

bool CPhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia) {
    constexpr const char* kFunction = "physics_mass_properties";
    if (!Physics_Finite(kFunction, {mass, centreX, centreY, inertia})) return false;
    // Only a dynamic body that turns keeps the inertia.
    if (body->GetType() == b2_dynamicBody && !body->IsFixedRotation() &&
        !Physics_Accepts(PhysicsRefusal::InertiaTooSmall, kFunction, "the inertia", {mass, centreX, centreY, inertia}))
        return false;
    // The engine takes the inertia about the body's origin and subtracts mass times the squared
    // distance to the centre. With mass 2 and centre (3, 0) that is 18, so an inertia of 20 leaves
    // 2 about the centre. Mass data set here lasts until the engine next works the mass out from
    // the fixtures, as SetDensity makes it do.
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    body->SetMassData(&data);
    return true;
}

bool CPhysicsObject::ApplyForce(b2Vec2 point, b2Vec2 force, bool local) {
    const char* function = local ? "physics_apply_local_force" : "physics_apply_force";
    if (!Physics_Finite(function, {point.x, point.y, force.x, force.y})) return false;
    // A body that forces cannot move is no error, so the answer is true. The finite check comes
    // first, so a bad number is reported for such a body too.
    if (body->GetType() != b2_dynamicBody) return true;
    if (local) {
        // The point is rotated and shifted, the force only rotated. For a body at (10, 5) turned
        // by 90 degrees, the local point (1, 0) becomes (10, 6) and the local force (1, 0) becomes
        // (0, 1).
        point = body->GetWorldPoint(point);
        force = body->GetWorldVector(force);
    }
    body->ApplyForce(force, point, true);
    return true;
}

bool CPhysicsObject::ApplyImpulse(b2Vec2 point, b2Vec2 impulse, bool local) {
    const char* function = local ? "physics_apply_local_impulse" : "physics_apply_impulse";
    if (!Physics_Finite(function, {point.x, point.y, impulse.x, impulse.y})) return false;
    if (body->GetType() != b2_dynamicBody) return true;
    if (local) {
        point = body->GetWorldPoint(point);
        impulse = body->GetWorldVector(impulse);
    }
    // An impulse changes the velocity at once, where a force acts over the next step: 6 through
    // the centre of a body of mass 2 adds 3 metres per second.
    body->ApplyLinearImpulse(impulse, point, true);
    return true;
}

bool CPhysicsObject::ApplyTorque(float torque) {
    if (!Physics_Finite("physics_apply_torque", {torque})) return false;
    if (body->GetType() == b2_dynamicBody) body->ApplyTorque(torque, true);
    return true;
}

bool CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (!Physics_Finite("physics_apply_angular_impulse", {impulse})) return false;
    if (body->GetType() == b2_dynamicBody) body->ApplyAngularImpulse(impulse, true);
    return true;
}

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture, b2Fixture* twin, const PhysicsFilter& filter) {
    // Ids count up from 0 on each body, and a removed one is not handed out again.
    const int32_t id = nextFixtureId++;
    PhysicsBoundFixture& bound = fixtures[id];
    // The filter must be in the map before its address is taken: the engine fixtures point at the
    // map's copy, not at the caller's argument.
    bound = {fixture, twin, filter};
    for (b2Fixture* made : {fixture, twin})
        if (made) made->GetUserData().pointer = reinterpret_cast<uintptr_t>(&bound.filter);
    return id;
}

PhysicsBoundFixture* CPhysicsObject::FindFixture(int32_t id) {
    const auto found = fixtures.find(id);
    return found == fixtures.end() ? nullptr : &found->second;
}

bool CPhysicsObject::RemoveFixture(CPhysicsWorld& world, int32_t id) {
    PhysicsBoundFixture* bound = FindFixture(id);
    if (!bound) return false;
    for (b2Fixture* fixture : {bound->fixture, bound->twin}) {
        if (!fixture) continue;
        // The world has to forget the fixture while the pointer is still valid, since
        // DestroyFixture frees it.
        world.ForgetFixture(fixture);
        body->DestroyFixture(fixture);
    }
    // Erased last, because the engine ends the fixture's contacts while destroying it, and the
    // filter must still be there for anything that looks it up then.
    fixtures.erase(id);
    return true;
}

float CPhysicsObject::GetDensity(int32_t id) {
    const PhysicsBoundFixture* bound = FindFixture(id);
    // Reading the first fixture is enough, as the setters give the twin the same value. It is used
    // without a null test, so a binding must always have one.
    return bound ? bound->fixture->GetDensity() : 0;
}
float CPhysicsObject::GetFriction(int32_t id) {
    const PhysicsBoundFixture* bound = FindFixture(id);
    return bound ? bound->fixture->GetFriction() : 0;
}
float CPhysicsObject::GetRestitution(int32_t id) {
    const PhysicsBoundFixture* bound = FindFixture(id);
    return bound ? bound->fixture->GetRestitution() : 0;
}

bool CPhysicsObject::SetDensity(int32_t id, float density) {
    if (!Physics_Accepts(PhysicsRefusal::Negative, "physics_set_density", "the density", {density})) return false;
    PhysicsBoundFixture* bound = FindFixture(id);
    // True for an unknown id, because false is kept for a refused density.
    if (!bound) return true;
    for (b2Fixture* fixture : {bound->fixture, bound->twin})
        if (fixture) fixture->SetDensity(density);
    // A new density does not change the body's mass until the engine adds the fixtures up again.
    body->ResetMassData();
    return true;
}
bool CPhysicsObject::SetFriction(int32_t id, float friction) {
    if (!Physics_Finite("physics_set_friction", {friction})) return false;
    // Contacts that already exist keep the friction they were made with; the new value counts for
    // later ones. Restitution behaves the same way.
    if (PhysicsBoundFixture* bound = FindFixture(id))
        for (b2Fixture* fixture : {bound->fixture, bound->twin})
            if (fixture) fixture->SetFriction(friction);
    return true;
}
bool CPhysicsObject::SetRestitution(int32_t id, float restitution) {
    if (!Physics_Finite("physics_set_restitution", {restitution})) return false;
    if (PhysicsBoundFixture* bound = FindFixture(id))
        for (b2Fixture* fixture : {bound->fixture, bound->twin})
            if (fixture) fixture->SetRestitution(restitution);
    return true;
}

void CPhysicsObject::DrawDebug(float factor) const {
    if (!body) return;
    const b2Transform& at = body->GetTransform();
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const auto* circle = static_cast<const b2CircleShape*>(shape);
            // Shapes are stored in body coordinates, so the centre goes through the body's
            // transform before it is scaled.
            const b2Vec2 centre = b2Mul(at, circle->m_p);
            const float r = circle->m_radius;
            GR_Draw_Ellipse((centre.x - r) * factor, (centre.y - r) * factor, (centre.x + r) * factor,
                            (centre.y + r) * factor, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            for (int32_t i = 0; i < polygon->m_count; i++) {
                const b2Vec2 a = b2Mul(at, polygon->m_vertices[i]);
                // The remainder closes the outline: with 4 vertices, the last edge runs from 3
                // back to 0.
                const b2Vec2 b = b2Mul(at, polygon->m_vertices[(i + 1) % polygon->m_count]);
                GR_Draw_Line(a.x * factor, a.y * factor, b.x * factor, b.y * factor);
            }
        }
    }
    for (const b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next)
        if (const CPhysicsJoint* record = PhysicsJoint_FindByEngineJoint(edge->joint)) DrawJoint(*record, body, factor);
}

void CPhysicsObject::Destroy() {
    // The body goes first, as its engine fixtures point at the filters in the map until then.
    // Clearing both pointers makes a second call skip the world.
    if (world && body) world->DestroyBody(this);
    body = nullptr;
    world = nullptr;
    fixtures.clear();
}
