/*
 * Binds fixture definitions to instances in a Box2D world and checks the bodies, contacts,
 * categories and reports that come of it. A definition is created in a table of its own, given a
 * shape and material, and then bound; the first binding makes the instance's body and later ones
 * add fixtures to it. Instance positions are in pixels and the engine's in metres, at 0.1 metres
 * per pixel, so most expected numbers are a conversion between the two. Stepping the world moves
 * the bodies and carries the instances along. Values that the engine can't take must be refused
 * with a report before they reach it.
 */
#include "core/GameWorld.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/ReportCapture.h"
#include "runtime/instances/Instance.h"
#include "simulation/physics/PhysicsFixture.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The values are the objects' indices in the list given to Load, and they also index instances_,
// so all three orders must agree.
enum : int32_t { kObjectA, kObjectB, kObjectC, kChildOfA };

// obj_a and obj_b have collision events with each other, obj_c has none, and obj_a_child adds none
// to its parent's; one instance of each in a room whose world is 0.1 metres per pixel.
class PhysicsFixtureTest : public world::GameWorld {
public:
    // The room is loaded and started first, because the instances to bind must exist before any
    // test runs.
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("obj_a", {{4, kObjectB, 0}}), world::ObjectOf("obj_b", {{4, kObjectA, 1}}),
                          world::ObjectOf("obj_c"), world::ObjectOf("obj_a_child", {}, kObjectA)},
                         {world::RoomOf({kObjectA, kObjectB, kObjectC, kChildOfA})}));
        Start();
        // Instance() relies on the active list holding the instances in the order in which the
        // room names them.
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            instances_.push_back(instance);
        ASSERT_EQ(instances_.size(), 4u);
        world_ = std::make_unique<CPhysicsWorld>(0.1f, 60);
        calls.clear();
    }
    // The world goes first, while the instances tied to its bodies still exist; the definitions
    // have a table of their own and must be deleted separately.
    void TearDown() override {
        world_.reset();
        PhysicsFixture_DeleteAll();
        GameWorld::TearDown();
    }

    CInstance* Instance(int32_t object) const { return instances_[object]; }
    // A box of the half size in metres, of the density.
    CPhysicsFixture* Box(float half, float density) {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        EXPECT_TRUE(fixture->SetBoxShape(half, half));
        fixture->definition.density = density;
        return fixture;
    }
    // The instance is moved before binding because the body is placed where the instance stands.
    // The answer is the id of the bound fixture, counted from 0 on each body, or a negative number
    // when the binding is refused.
    int32_t BindAt(CPhysicsFixture* fixture, int32_t object, float x, float y) {
        CInstance* instance = Instance(object);
        instance->x = x;
        instance->y = y;
        return world_->BindFixture(*fixture, instance, 0, 0, false);
    }
    // Null while the instance has no body, so a test can check that a refused binding made none.
    b2Body* BodyOf(int32_t object) const {
        return Instance(object)->physicsObject ? Instance(object)->physicsObject->body : nullptr;
    }
    // Each step is a sixtieth of a second: a body at 6 metres per second moves 0.1 metres, or one
    // pixel.
    void Frames(int count) {
        for (int i = 0; i < count; i++) world_->Step(60, false);
    }

    // In room order, indexed by object; the room owns them.
    std::vector<CInstance*> instances_;
    // A test can replace it to start a case without the bodies of the one before.
    std::unique_ptr<CPhysicsWorld> world_;
};

TEST_F(PhysicsFixtureTest, TheFirstBindingSetsTheBodyKind) {
    struct Case {
        float density;
        bool kinematic;
        b2BodyType kind;
    };
    // Any density makes the body dynamic, whatever the kinematic flag says; the flag counts only
    // at density 0, where it chooses kinematic over static.
    const Case cases[] = {
        {0, false, b2_staticBody}, {0.5f, false, b2_dynamicBody}, {0, true, b2_kinematicBody}, {0.5f, true, b2_dynamicBody}};
    for (const Case& c : cases) {
        // A new world leaves the instance without a body, so the binding below is a first one
        // again and answers id 0.
        world_ = std::make_unique<CPhysicsWorld>(0.1f, 60);
        CPhysicsFixture* first = Box(1, c.density);
        first->kinematic = c.kinematic;
        EXPECT_EQ(BindAt(first, kObjectC, 100, 100), 0);
        ASSERT_NE(BodyOf(kObjectC), nullptr);
        EXPECT_EQ(BodyOf(kObjectC)->GetType(), c.kind) << c.density << " " << c.kinematic;
        // A second definition adds a fixture and leaves the kind.
        EXPECT_EQ(world_->BindFixture(*Box(0.5f, c.density > 0 ? 0 : 1), Instance(kObjectC), 0, 0, false), 1);
        EXPECT_EQ(BodyOf(kObjectC)->GetType(), c.kind) << c.density << " " << c.kinematic;
    }
}

// A dynamic box dropped onto a static one that overlaps it from the start.
TEST_F(PhysicsFixtureTest, OnlyObjectsWithCollisionEventsCollide) {
    struct Case {
        const char* name;
        int32_t lower;
        int16_t group;
        int32_t contacts;
    };
    // Without a group, the collision events decide. A shared group overrides them, as Box2D's
    // filter does: a positive one makes the two collide, a negative one keeps them apart.
    const Case cases[] = {
        {"a collision event", kObjectB, 0, 1},
        {"no collision event", kObjectC, 0, 0},
        {"no collision event, a shared positive group", kObjectC, 1, 1},
        {"a collision event, a shared negative group", kObjectB, -1, 0},
    };
    for (const Case& c : cases) {
        world_ = std::make_unique<CPhysicsWorld>(0.1f, 60);
        CPhysicsFixture* falling = Box(1, 1);
        CPhysicsFixture* floor = Box(1, 0);
        // Both fixtures need the same group, since a group counts only between equal values; 0
        // means none.
        falling->filter.group = floor->filter.group = c.group;
        // Each box is 20 pixels high and the centres are 15 apart, so they overlap by 5 pixels and
        // a single frame is enough to make the contact.
        BindAt(falling, kObjectA, 100, 85);
        BindAt(floor, c.lower, 100, 100);
        Frames(1);
        EXPECT_EQ(world_->Engine().GetContactCount(), c.contacts) << c.name;
    }
}

TEST_F(PhysicsFixtureTest, CollisionCategories) {
    // Categories are given out on demand and then kept, so asking again gives the same number. An
    // object that adds no events shares its parent's category, and one with no events at all gets
    // -1.
    const int32_t a = world_->AssignCollisionCategory(kObjectA);
    EXPECT_EQ(world_->AssignCollisionCategory(kChildOfA), a) << "a child without pairings of its own";
    EXPECT_EQ(world_->AssignCollisionCategory(kObjectC), -1) << "an object without collision events";
    const int32_t b = world_->AssignCollisionCategory(kObjectB);
    EXPECT_NE(a, b);
    EXPECT_EQ(world_->AssignCollisionCategory(kObjectB), b) << "kept";
}

TEST_F(PhysicsFixtureTest, PolygonPointsRunClockwiseOnScreenAndNumberEightAtMost) {
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetPolygonShape();
    {
        // The capture has its own block, so that it ends before the second polygon is built.
        ReportCapture capture;
        EXPECT_TRUE(fixture->AddPoint(0, 0));
        EXPECT_TRUE(fixture->AddPoint(0, 1));
        // From (0, 0) down to (0, 1) and then right to (1, 1) is a left turn on a screen with y
        // down. The point is refused as it is added, not later at the binding.
        EXPECT_FALSE(fixture->AddPoint(1, 1)) << "anti-clockwise on screen";
        EXPECT_TRUE(world::Contains(
            capture.Lines(), "ERROR: The polygon shape for fixture " + std::to_string(fixture->id) +
                                 " is concave or ordered anti-clockwise"));
    }
    // Setting the shape again starts an empty point list; the octagon's eight points would not fit
    // after the two accepted above.
    fixture->SetPolygonShape();
    // The eight corners of an octagon, clockwise on screen (y down).
    for (int i = 0; i < 8; i++) {
        // With y down, a growing angle runs clockwise on screen, the order that AddPoint accepts.
        const float angle = float(i) * PHYSICS_PI / 4;
        EXPECT_TRUE(fixture->AddPoint(std::cos(angle), std::sin(angle))) << i;
    }
    // Eight is Box2D's own limit for a polygon's vertices.
    EXPECT_FALSE(fixture->AddPoint(0, 0)) << "a ninth point";
    fixture->definition.density = 1;
    EXPECT_EQ(BindAt(fixture, kObjectC, 100, 100), 0);
    EXPECT_EQ(BodyOf(kObjectC)->GetFixtureList()->GetShape()->GetType(), b2Shape::e_polygon);
}

TEST_F(PhysicsFixtureTest, AStaticBodyGivenASpeedBecomesKinematic) {
    BindAt(Box(1, 0), kObjectC, 100, 100);
    CPhysicsObject* object = Instance(kObjectC)->physicsObject;
    // A speed of zero asks for no movement, so the body stays static.
    object->SetLinearVelocity(0, 0);
    EXPECT_EQ(object->body->GetType(), b2_staticBody);
    // Box2D ignores a velocity set on a static body, so the kind has to change before the speed
    // can take hold.
    object->SetLinearVelocity(1, 0);
    EXPECT_EQ(object->body->GetType(), b2_kinematicBody);
    EXPECT_EQ(object->body->GetLinearVelocity(), b2Vec2(1, 0));
}

TEST_F(PhysicsFixtureTest, OffsetsMoveTheShapeOrKeepTheInstanceOffTheBody) {
    // Without gravity, the only movement is the velocity set below.
    world_->SetGravity(0, 0);
    CPhysicsFixture* circle = PhysicsFixture_Create();
    circle->SetCircleShape(0.5f);
    circle->definition.density = 1;
    CInstance* instance = Instance(kObjectC);
    instance->x = instance->y = 100;
    // With false as the last argument, the body stays at the instance, 100 pixels or 10 metres,
    // and the circle moves within it by 10 pixels, 1 metre.
    EXPECT_EQ(world_->BindFixture(*circle, instance, 10, 0, false), 0);
    b2Body* body = BodyOf(kObjectC);
    EXPECT_EQ(body->GetPosition(), b2Vec2(10, 10));
    EXPECT_EQ(static_cast<const b2CircleShape*>(body->GetFixtureList()->GetShape())->m_p, b2Vec2(1, 0));
    Frames(1);
    EXPECT_FLOAT_EQ(instance->x, 100);

    instance = Instance(kObjectA);
    instance->x = instance->y = 100;
    // With true, the circle stays centred on the body and the body is put 10 pixels left of the
    // instance, at 90 pixels or 9 metres. The same definition serves a second instance here.
    EXPECT_EQ(world_->BindFixture(*circle, instance, 10, 0, true), 0);
    body = BodyOf(kObjectA);
    EXPECT_EQ(body->GetPosition(), b2Vec2(9, 10));
    EXPECT_EQ(static_cast<const b2CircleShape*>(body->GetFixtureList()->GetShape())->m_p, b2Vec2(0, 0));
    // 6 metres per second for one frame is 0.1 metres, one pixel, and the instance must move by as
    // much while keeping its distance from the body.
    body->SetLinearVelocity(b2Vec2(6, 0));
    Frames(1);
    EXPECT_FLOAT_EQ(instance->x, 100 + 1) << "the instance follows 10 pixels right of the body";
}

// A closed chain stops bodies on both of its sides.
TEST_F(PhysicsFixtureTest, AClosedChainHoldsABoxInsideAndOutside) {
    CPhysicsFixture* chain = PhysicsFixture_Create();
    chain->SetChainShape(true);
    // The corners are 5 metres from the centre, so around (100, 100) the sides lie at 50 and 150
    // pixels. The last side comes from closing the chain, not from a fifth point.
    for (auto [x, y] : {std::pair{-5.0f, -5.0f}, {5, -5}, {5, 5}, {-5, 5}}) EXPECT_TRUE(chain->AddPoint(x, y));
    // obj_b has a collision event with the chain's object; obj_c shares a group with it.
    chain->filter.group = 1;
    ASSERT_EQ(BindAt(chain, kObjectA, 100, 100), 0);
    BindAt(Box(0.5f, 1), kObjectB, 100, 100);  // inside, 5 m above the bottom side
    CPhysicsFixture* outside = Box(0.5f, 1);
    outside->filter.group = 1;
    BindAt(outside, kObjectC, 100, 30);  // 2 m above the top side
    // Three seconds, enough for both boxes to fall and settle.
    Frames(180);
    // The box reaches 5 pixels below its centre, so it rests at 150 - 5 = 145, and the outer one
    // at 50 - 5 = 45.
    EXPECT_NEAR(Instance(kObjectB)->y, 145, 0.5) << "resting on the bottom side from inside";
    EXPECT_NEAR(Instance(kObjectC)->y, 45, 0.5) << "resting on the top side from outside";
}

TEST_F(PhysicsFixtureTest, RemovingABoundFixtureForgetsItsContacts) {
    const int32_t id = BindAt(Box(1, 1), kObjectA, 100, 85);
    BindAt(Box(1, 0), kObjectB, 100, 100);
    // The boxes overlap, so one frame gives the fixture a contact for the removal to forget.
    Frames(1);
    CPhysicsObject* object = Instance(kObjectA)->physicsObject;
    // An id that is not on this body is refused and leaves the fixture in place for the next line.
    EXPECT_FALSE(object->RemoveFixture(*world_, id + 1));
    EXPECT_TRUE(object->RemoveFixture(*world_, id));
    EXPECT_EQ(object->body->GetFixtureList(), nullptr);
    // The id is gone with its fixture, so its density reads 0.
    EXPECT_EQ(object->GetDensity(id), 0);
}

// Values that would stop the program inside the engine, or give it NaN to spread, are reported by
// name and the engine is never called with them.
TEST_F(PhysicsFixtureTest, WhatTheEngineCannotTakeIsReported) {
    struct Case {
        const char* name;
        // Takes the test as an argument so that a row can bind fixtures and reach the bodies.
        std::function<bool(PhysicsFixtureTest&)> attempt;  // false: refused
        const char* report;
    };
    // The answers of AddPoint are ignored here and in the chain below, because these shapes are
    // meant to fail at the binding, where the report is expected.
    auto polygon = [](std::vector<b2Vec2> points) {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        fixture->SetPolygonShape();
        for (const b2Vec2& point : points) fixture->AddPoint(point.x, point.y);
        fixture->definition.density = 1;
        return fixture;
    };
    auto chain = [](bool closed, std::vector<b2Vec2> points) {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        fixture->SetChainShape(closed);
        for (const b2Vec2& point : points) fixture->AddPoint(point.x, point.y);
        return fixture;
    };
    // Bindings go to obj_c, which must still have no body after every case; the rows that need a
    // live body use obj_a.
    auto bind = [](PhysicsFixtureTest& test, CPhysicsFixture* fixture) {
        return test.BindAt(fixture, kObjectC, 100, 100) >= 0;
    };
    // Starts from a box that would bind and spoils one value, so that value alone can be the
    // reason for the refusal. The change is captured by copy because the returned lambda outlives
    // this call.
    auto boxWith = [](std::function<void(CPhysicsFixture&)> change) {
        return [change](PhysicsFixtureTest& test) {
            CPhysicsFixture* box = test.Box(1, 1);
            change(*box);
            return test.BindAt(box, kObjectC, 100, 100) >= 0;
        };
    };
    // Makes obj_a's body on first use and then hands out the same one, so the bad calls all land
    // on a body that is stepped at the end.
    auto bodyOf = [](PhysicsFixtureTest& test) {
        if (!test.Instance(kObjectA)->physicsObject) test.BindAt(test.Box(1, 1), kObjectA, 100, 100);
        return test.Instance(kObjectA)->physicsObject;
    };
    // The welded polygon's corners lie about 0.001 metres apart, close enough for Box2D to merge
    // them into one, and 0.004 metres between chain points is under its limit of 0.005. Inertia is
    // given about the body's origin, so it must exceed mass times the squared distance of the
    // centre: with mass 1 and the centre at (2, 0) that share is 4, and 4 leaves nothing over. A
    // mass of 0 counts as 1, so 3 is too little as well.
    const Case cases[] = {
        {"collinear polygon", [&](auto& t) { return bind(t, polygon({{0, 0}, {1, 0}, {2, 0}})); }, "enclose an area"},
        {"welded polygon", [&](auto& t) { return bind(t, polygon({{0, 0}, {0.001f, 0}, {0.001f, 0.001f}})); },
         "enclose an area"},
        {"two-point polygon", [&](auto& t) { return bind(t, polygon({{0, 0}, {1, 0}})); },
         "Too few vertices in polygon shape fixture for obj_c"},
        {"one-point chain", [&](auto& t) { return bind(t, chain(false, {{0, 0}})); },
         "the chain shape for obj_c must have 2 or more points"},
        {"two-point loop", [&](auto& t) { return bind(t, chain(true, {{0, 0}, {1, 0}})); },
         "the chain shape for obj_c must have 3 or more points"},
        {"chain points too close", [&](auto& t) { return bind(t, chain(false, {{0, 0}, {0.004f, 0}, {1, 0}})); },
         "0.005 metres"},
        {"zero box", [](auto&) { return PhysicsFixture_Create()->SetBoxShape(0, 1); }, "physics_fixture_set_box_shape"},
        {"negative radius", [](auto&) { return PhysicsFixture_Create()->SetCircleShape(-1); },
         "physics_fixture_set_circle_shape"},
        {"NaN radius", [](auto&) { return PhysicsFixture_Create()->SetCircleShape(NAN); },
         "physics_fixture_set_circle_shape"},
        {"negative damping", boxWith([](CPhysicsFixture& f) { f.linearDamping = -1; }), "physics_fixture_bind"},
        {"NaN density", boxWith([](CPhysicsFixture& f) { f.definition.density = NAN; }), "physics_fixture_bind"},
        {"negative density", [](auto&) { return PhysicsFixture_Create()->SetDensity(-1); },
         "physics_fixture_set_density"},
        {"negative density of a bound fixture", [&](auto& t) { return bodyOf(t)->SetDensity(0, -2); },
         "physics_set_density"},
        {"inertia within the centre's share", [&](auto& t) { return bodyOf(t)->SetMassData(1, 2, 0, 4); },
         "physics_mass_properties"},
        {"inertia within the centre's share of the mass taken for 0",
         [&](auto& t) { return bodyOf(t)->SetMassData(0, 2, 0, 3); }, "physics_mass_properties"},
        {"NaN friction of a bound fixture", [&](auto& t) { return bodyOf(t)->SetFriction(0, NAN); },
         "physics_set_friction"},
        {"NaN force", [&](auto& t) { return bodyOf(t)->ApplyForce({0, 0}, {NAN, 0}, false); }, "physics_apply_force"},
        {"infinite impulse", [&](auto& t) { return bodyOf(t)->ApplyImpulse({0, 0}, {0, INFINITY}, true); },
         "physics_apply_local_impulse"},
        {"NaN torque", [&](auto& t) { return bodyOf(t)->ApplyTorque(NAN); }, "physics_apply_torque"},
        {"instance at NaN", [](auto& t) { return t.BindAt(t.Box(1, 1), kObjectC, NAN, 0) >= 0; },
         "physics_fixture_bind"},
        {"overlap test at NaN",
         [&](auto& t) {
             // Both instances need bodies, or the test would end for want of one before it looked
             // at the position.
             bodyOf(t);
             t.BindAt(t.Box(1, 1), kObjectB, 0, 0);
             t.world_->TestOverlap(t.Instance(kObjectA), NAN, 0, 0, t.Instance(kObjectB));
             // The overlap's answer is dropped; false only tells the loop that nothing was
             // accepted, and the report is what counts.
             return false;
         },
         "physics_test_overlap"},
    };
    for (const Case& c : cases) {
        // One capture for each case, so that a report from an earlier row can't satisfy a later
        // one.
        ReportCapture capture;
        EXPECT_FALSE(c.attempt(*this)) << c.name;
        const bool reported = std::any_of(capture.Lines().begin(), capture.Lines().end(), [&](const std::string& line) {
            return line.find(c.report) != std::string::npos;
        });
        EXPECT_TRUE(reported) << c.name;
        EXPECT_EQ(BodyOf(kObjectC), nullptr) << c.name << ": no body made";
    }
    // A NaN that had slipped into the body would spread to its position once the world is stepped.
    Frames(2);
    EXPECT_TRUE(std::isfinite(BodyOf(kObjectA)->GetPosition().y));
}

TEST_F(PhysicsFixtureTest, DefinitionsAreFoundByIdUntilDeleted) {
    CPhysicsFixture* first = PhysicsFixture_Create();
    // Copied now, because the pointer is not to be read after the deletion below.
    const int32_t firstId = first->id;
    const int32_t secondId = PhysicsFixture_Create()->id;
    EXPECT_EQ(secondId, firstId + 1);
    EXPECT_EQ(PhysicsFixture_Find(firstId), first);
    EXPECT_TRUE(PhysicsFixture_Delete(firstId));
    EXPECT_EQ(PhysicsFixture_Find(firstId), nullptr);
    EXPECT_FALSE(PhysicsFixture_Delete(firstId));
    EXPECT_EQ(PhysicsFixture_Create()->id, secondId + 1) << "ids are not used again";
}

TEST_F(PhysicsFixtureTest, MaterialOfABoundFixture) {
    const int32_t id = BindAt(Box(1, 1), kObjectA, 100, 100);
    CPhysicsObject* object = Instance(kObjectA)->physicsObject;
    // Two metres by two at density 1, so 4 kilograms, and 8 after the change. Box2D doesn't update
    // the mass when a fixture's density is set; it has to be recomputed for the body.
    const float mass = object->body->GetMass();
    EXPECT_TRUE(object->SetDensity(id, 2));
    EXPECT_TRUE(object->SetFriction(id, 0.7f));
    EXPECT_TRUE(object->SetRestitution(id, 0.3f));
    EXPECT_EQ(object->GetDensity(id), 2);
    EXPECT_FLOAT_EQ(object->body->GetMass(), 2 * mass) << "the mass follows the density";
    EXPECT_FLOAT_EQ(object->GetFriction(id), 0.7f);
    EXPECT_FLOAT_EQ(object->GetRestitution(id), 0.3f);
    // An id bound on no fixture of the body reads 0 and takes nothing.
    EXPECT_TRUE(object->SetRestitution(id + 1, 0.9f));
    EXPECT_EQ(object->GetRestitution(id + 1), 0);
    EXPECT_EQ(object->GetFriction(id + 1), 0);
}

// Forces and impulses move dynamic bodies only.
TEST_F(PhysicsFixtureTest, ImpulsesMoveDynamicBodies) {
    BindAt(Box(1, 1), kObjectA, 100, 100);
    // Density 0 makes this one static; it lies far from the first box, so the two don't touch.
    BindAt(Box(1, 0), kObjectC, 300, 300);
    for (int32_t object : {kObjectA, kObjectC}) {
        CPhysicsObject* body = Instance(object)->physicsObject;
        EXPECT_TRUE(body->ApplyAngularImpulse(4));
        // The impulse acts at the body's own centre, and no frame has turned the body yet, so its
        // local x is still the world's x.
        EXPECT_TRUE(body->ApplyImpulse(b2Vec2(0, 0), b2Vec2(1, 0), true));
        const bool dynamic = object == kObjectA;
        // Both calls succeed on the static body too; they just leave it at rest.
        EXPECT_EQ(body->body->GetAngularVelocity() > 0, dynamic) << object;
        EXPECT_EQ(body->body->GetLinearVelocity().x > 0, dynamic) << object;
    }
}

// TestOverlap tries the first instance's shape at a given place in metres and angle in radians,
// not where its body is: obj_a stays bound at (0, 0) throughout.
TEST_F(PhysicsFixtureTest, OverlapTest) {
    BindAt(Box(1, 1), kObjectA, 0, 0);
    BindAt(Box(1, 0), kObjectB, 100, 100);
    // obj_b is centred at 10 metres and both boxes reach 1 metre, so they overlap while the
    // centres are less than 2 apart: 1.5 does, 2.5 does not.
    EXPECT_TRUE(world_->TestOverlap(Instance(kObjectA), 10, 11.5f, 0, Instance(kObjectB)));
    EXPECT_FALSE(world_->TestOverlap(Instance(kObjectA), 10, 12.5f, 0, Instance(kObjectB)));
    // Turned by 45 degrees, the box's corner reaches 1.414 metres, and 1.414 + 1 is more than the
    // 2.3 between the centres, a distance at which the unturned box would miss.
    EXPECT_TRUE(world_->TestOverlap(Instance(kObjectA), 10, 12.3f, PHYSICS_PI / 4, Instance(kObjectB)))
        << "a corner reaches further";
    EXPECT_FALSE(world_->TestOverlap(Instance(kObjectA), 10, 10, 0, Instance(kObjectC))) << "no body";
}

}  // namespace

namespace {

// 33 objects, each with a collision event with itself: the world has categories for 32.
class PhysicsCategoryTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        std::vector<datafile::ObjectDef> objects;
        // Each event names the object's own index, so each object needs a category. The room holds
        // one instance only, since categories are asked for by object.
        for (int32_t i = 0; i < 33; i++) objects.push_back(world::ObjectOf(names_[size_t(i)].c_str(), {{4, i, 0}}));
        ASSERT_TRUE(Load(objects, {world::RoomOf({0})}));
        Start();
    }

    // Kept as a member so that the character pointers passed on in SetUp stay valid as long as the
    // test runs.
    std::vector<std::string> names_ = [] {
        std::vector<std::string> names;
        for (int i = 0; i < 33; i++) names.push_back("obj_" + std::to_string(i));
        return names;
    }();
};

TEST_F(PhysicsCategoryTest, ThirtyThreeCategoriesAreOneTooMany) {
    CPhysicsWorld world(0.1f, 60);
    // Numbers are given out in the order of asking, from 0 to 31, which here matches the object
    // indices.
    for (int32_t i = 0; i < 32; i++) EXPECT_EQ(world.AssignCollisionCategory(i), i);
    ReportCapture capture;
    // The answer is the same -1 as for an object without collision events; the report, which names
    // the object, tells the two apart.
    EXPECT_EQ(world.AssignCollisionCategory(32), -1);
    EXPECT_TRUE(world::Contains(capture.Lines(), "Unable to assign a collision category for object obj_32.\nConsider "
                                                 "using parenting to reduce collision overheads where possible."));
}

}  // namespace
