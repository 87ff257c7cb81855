/*
 * Binds fixture definitions to instances as Box2D fixtures and decides which fixtures may meet.
 * BindFixture checks the definition, takes a collision category for the instance's object, creates
 * a body if the instance has none, adds the engine fixtures and then refreshes the filters.
 * Categories come from a table of 32 entries in the world, each with one bit and a mask that grows
 * as partner objects take entries. The contact filter compares those bits and masks while the
 * engine looks for contacts.
 */
#include "simulation/physics/PhysicsFixture.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include "core/objects/EventLists.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The objects that have a collision event with the object, or it with them.
std::vector<int32_t> CollisionPartners(int32_t objectIndex) {
    // Each key packs two object indices, one in each 32-bit half, and a negative half is no
    // partner. For the pair 5 and 7, object 5 gets 7 and object 7 gets 5. A pair of 5 with itself
    // adds 5 once, because the second test skips equal halves.
    std::vector<int32_t> partners;
    CollisionPairSet().ForEach([&](const auto& element) {
        const auto high = int32_t(uint64_t(element.key) >> 32), low = int32_t(uint32_t(element.key));
        if (high == objectIndex && low >= 0) partners.push_back(low);
        if (low == objectIndex && high >= 0 && high != low) partners.push_back(high);
    });
    return partners;
}

const char* ObjectName(const CInstance* instance) {
    return instance->object && instance->object->name ? instance->object->name : "";
}

// Density outranks the kinematic flag: a definition with a density above 0 makes a dynamic body
// even when it is marked kinematic.
b2BodyType BodyKind(const CPhysicsFixture& definition) {
    if (definition.definition.density > 0) return b2_dynamicBody;
    return definition.kinematic ? b2_kinematicBody : b2_staticBody;
}

// Rotates a vector about the origin by an angle in radians; (1, 0) turned by a quarter turn
// becomes (0, 1).
b2Vec2 Turned(b2Vec2 v, float angle) {
    if (v.x == 0 && v.y == 0) return v;
    const float c = std::cos(angle), s = std::sin(angle);
    return b2Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// What the engine would stop the program on is reported here instead.
bool BindableMaterial(const CPhysicsFixture& definition, const CInstance* instance) {
    const std::string subject = std::string("the density and damping of the fixture for ") + ObjectName(instance);
    if (!Physics_Accepts(PhysicsRefusal::Negative, "physics_fixture_bind", subject.c_str(),
                         {definition.definition.density, definition.linearDamping, definition.angularDamping}))
        return false;
    return Physics_Finite("physics_fixture_bind", {instance->x, instance->y, instance->imageAngle,
                                                   definition.definition.friction, definition.definition.restitution});
}

}  // namespace

// A fixture without a PhysicsFilter falls back to Box2D's own 16-bit rule, so both sides need one
// before the 32-bit categories count.
bool CPhysicsContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const PhysicsFilter* filterA = Physics_FilterOf(a);
    const PhysicsFilter* filterB = Physics_FilterOf(b);
    if (!filterA || !filterB) return b2ContactFilter::ShouldCollide(a, b);
    return PhysicsFilter::Meet(*filterA, *filterB);
}

// Answers an index into categories_, or -1 when the object has no collision partners or the table
// is full. A repeated call for the same owner finds its existing entry, so its bit stays the same.
int32_t CPhysicsWorld::AssignCollisionCategory(int32_t objectIndex) {
    const std::vector<int32_t> partners = CollisionPartners(objectIndex);
    if (partners.empty()) return -1;
    // A child that adds no pairings of its own shares its parent's category.
    CObjectClass* owner = Object_FindByIndex(objectIndex);
    // The climb goes on while the parent has as many partners as the object itself. With 3
    // partners for the child, 3 for its parent and 2 for its grandparent, the parent owns the
    // category.
    while (owner && owner->parent && CollisionPartners(owner->parent->index).size() == partners.size())
        owner = owner->parent;
    const int32_t ownerIndex = owner ? owner->index : objectIndex;
    int32_t entry = -1;
    for (int32_t i = 0; i < 32 && entry < 0; i++)
        if (categories_[i].object == ownerIndex) entry = i;
    // An object of -1 marks a free entry. The bit follows from the position, so entry 3 gets bit
    // 8, and no two entries share one.
    for (int32_t i = 0; i < 32 && entry < 0; i++) {
        if (categories_[i].object != -1) continue;
        categories_[i] = {ownerIndex, 1u << i, 0};
        entry = i;
    }
    if (entry < 0) {
        const CObjectClass* object = Object_FindByIndex(objectIndex);
        Error_Report("Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                     "collision overheads where possible.",
                     object && object->name ? object->name : "");
        return -1;
    }
    // Both masks are updated because a meeting needs consent from both sides. If object 5 holds
    // entry 0 and its partner 7 holds entry 1, their masks gain 2 and 1. A partner without an
    // entry is passed over.
    for (int32_t partner : partners) {
        for (PhysicsCategory& other : categories_) {
            if (other.object != partner) continue;
            categories_[entry].mask |= other.bit;
            other.mask |= categories_[entry].bit;
        }
    }
    return entry;
}

// Offsets are in room units. Answers the id of the new fixture within the physics object, or -1
// when the definition is refused.
int32_t CPhysicsWorld::BindFixture(CPhysicsFixture& definition, CInstance* instance, float ox, float oy,
                                   bool keepOffset) {
    if (!definition.HasShape()) {
        Error_Report("No fixture shape data present for %s\n", ObjectName(instance));
        return -1;
    }
    // These checks come before the category and the body, so a refused binding uses up no table
    // entry and leaves no empty body behind.
    if (!definition.FinaliseShape(ObjectName(instance)) || !BindableMaterial(definition, instance) ||
        !Physics_Finite("physics_fixture_bind", {ox, oy}))
        return -1;
    const int32_t entry = AssignCollisionCategory(instance->objectIndex);
    // The group comes from the definition, while category and mask come from the table. Without an
    // entry both are 0, and the fixture then meets others only through a shared positive group.
    PhysicsFilter filter = definition.filter;
    filter.category = entry >= 0 ? categories_[entry].bit : 0;
    filter.mask = entry >= 0 ? categories_[entry].mask : 0;
    const b2BodyType kind = BodyKind(definition);
    // With the y axis down, a positive engine angle turns clockwise on screen, so the image angle
    // changes sign.
    const float angle = -Physics_Radians(instance->imageAngle);
    const b2Vec2 offset(ox * scale_, oy * scale_);

    CPhysicsObject* object = instance->physicsObject;
    b2Vec2 shift = Turned(offset, angle);
    if (object) {
        // A body that already carries fixtures keeps its type; the definition chooses it again
        // only when the body has none.
        if (!object->body->GetFixtureList()) object->body->SetType(kind);
    } else {
        b2BodyDef body;
        body.type = kind;
        body.angle = angle;
        body.linearDamping = definition.linearDamping;
        body.angularDamping = definition.angularDamping;
        body.awake = definition.awake;
        body.userData.pointer = reinterpret_cast<uintptr_t>(instance);
        const b2Vec2 at(instance->x * scale_, instance->y * scale_);
        // With keepOffset the body moves back by the offset and the shape sits on its origin;
        // otherwise the body stays at the instance and the shape moves. For an instance at (100,
        // 50), scale 0.1, angle 0 and offset (20, 0), the body goes to (8, 5) or (10, 5).
        body.position = keepOffset ? at - shift : at;
        object = new CPhysicsObject(world_.CreateBody(&body), this);
        if (keepOffset) {
            object->offsetX = ox;
            object->offsetY = oy;
            shift.SetZero();
        }
        object->category = entry;
        object->previousPosition = body.position;
        instance->physicsObject = object;
    }
    // Working on a copy keeps the pointer to the temporary shape out of the lasting definition.
    // CreateFixture clones the shape, so the temporary can be freed on return.
    b2FixtureDef made = definition.definition;
    const std::unique_ptr<b2Shape> shape = definition.ShapeAt(shift, false);
    made.shape = shape.get();
    b2Fixture* fixture = object->body->CreateFixture(&made);
    b2Fixture* twin = nullptr;
    // A Box2D chain collides on one side, so a second fixture running the other way makes the line
    // solid from both.
    if (definition.Kind() == PhysicsShapeKind::Chain) {
        const std::unique_ptr<b2Shape> reversed = definition.ShapeAt(shift, true);
        made.shape = reversed.get();
        twin = object->body->CreateFixture(&made);
    }
    const int32_t id = object->AddFixture(fixture, twin, filter);
    // This runs after AddFixture so that the new fixture is covered along with older ones whose
    // masks have just grown.
    RefreshFilters();
    return id;
}

// Masks grow as objects take categories: every bound fixture takes its category's latest.
void CPhysicsWorld::RefreshFilters() {
    for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = Physics_InstanceOf(body);
        CPhysicsObject* object = instance ? instance->physicsObject : nullptr;
        if (!object || object->body != body || object->category < 0) continue;
        const PhysicsCategory& category = categories_[object->category];
        for (auto& [id, bound] : object->fixtures) {
            // Refilter makes the engine reconsider a fixture's contacts and pairs, so fixtures
            // whose bits are already current are skipped.
            if (bound.filter.category == category.bit && bound.filter.mask == category.mask) continue;
            bound.filter.category = category.bit;
            bound.filter.mask = category.mask;
            for (b2Fixture* fixture : {bound.fixture, bound.twin})
                if (fixture) fixture->Refilter();
        }
    }
}

// Tests the instance's fixtures as if its body stood at the given place, without moving it.
// Position and angle are in metres and radians, since they form an engine transform directly.
// Collision filters play no part.
bool CPhysicsWorld::TestOverlap(CInstance* instance, float x, float y, float angle, CInstance* other) {
    CPhysicsObject* object = instance ? instance->physicsObject : nullptr;
    CPhysicsObject* otherObject = other ? other->physicsObject : nullptr;
    if (!object || !otherObject || !object->body || !otherObject->body) return false;
    if (!Physics_Finite("physics_test_overlap", {x, y, angle})) return false;
    const b2Transform at(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& otherAt = otherObject->body->GetTransform();
    for (b2Fixture* mine = object->body->GetFixtureList(); mine; mine = mine->GetNext())
        for (b2Fixture* theirs = otherObject->body->GetFixtureList(); theirs; theirs = theirs->GetNext())
            if (b2TestOverlap(mine->GetShape(), 0, theirs->GetShape(), 0, at, otherAt)) return true;
    return false;
}
