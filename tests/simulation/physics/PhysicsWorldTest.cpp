/*
 * Checks a physics world against the Box2D engine under it: sub-steps, write-back of body
 * positions to instances, collision events, paused worlds, creation and debug drawing. A test
 * usually makes a world first, because bodies are created through it, then hangs bodies on the two
 * room instances and calls Step. Handlers put in actions run inside Step, and the calls they
 * answer are counted afterwards. Bodies are placed in metres and instances in pixels, so at the
 * fixture's scale 10 metres reads as 100 pixels.
 */
#include "core/GameWorld.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "graphics/drawing/Colour.h"
#include "graphics/drawing/DrawState.h"
#include "runtime/ReportCapture.h"
#include "support/BatchCapture.h"
#include "runtime/instances/Instance.h"
#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using world::Call;

// The values are carried by the two objects' collision events and are also the keys under which a
// test puts its handlers in actions.
enum : int { kCollideA, kCollideB };

// Two objects with collision events with each other, an instance of each, and a world of 0.1
// metres per pixel whose bodies the test makes.
class PhysicsWorldTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // Each object's event names the other by its index: obj_a is 0 and listens for 1, obj_b is
        // 1 and listens for 0. The room then gets one instance of each.
        ASSERT_TRUE(Load({world::ObjectOf("obj_a", {{4, 1, kCollideA}}), world::ObjectOf("obj_b", {{4, 0, kCollideB}})},
                         {world::RoomOf({0, 1})}));
        Start();
        // The tests take the head of the active list as a_ and the next instance in the room as
        // b_, so they rely on the room keeping the order {0, 1}.
        a_ = Run_Room->activeList.head;
        ASSERT_NE(a_, nullptr);
        b_ = a_->roomLink.next;
        ASSERT_NE(b_, nullptr);
        // Forgets whatever was recorded while the room started, so that the counts in the tests
        // cover only what Step raises.
        calls.clear();
    }
    // The world takes the instances' physics objects with it.
    void TearDown() override {
        // The world goes first, while the instances whose physics objects it takes are still
        // there.
        world_.reset();
        GameWorld::TearDown();
    }

    // On a second call the new world is built before the old one is destroyed. Bodies of the old
    // world are gone after that, so a loop over cases has to call MakeBody again.
    void MakeWorld(int32_t updateSpeed) { world_ = std::make_unique<CPhysicsWorld>(0.1f, updateSpeed); }
    // Takes x and y in metres and leaves the instance's own position alone, so a test can tell
    // whether a step wrote it back. Without a shape the body has no fixture and can touch nothing.
    b2Body* MakeBody(CInstance* instance, b2BodyType type, float x, float y, const b2Shape* shape = nullptr,
                     bool sensor = false) {
        b2BodyDef definition;
        definition.type = type;
        definition.position.Set(x, y);
        // The way back from an engine body to its instance.
        definition.userData.pointer = reinterpret_cast<uintptr_t>(instance);
        b2Body* body = world_->Engine().CreateBody(&definition);
        if (shape) {
            b2FixtureDef fixture;
            fixture.shape = shape;
            fixture.density = 1;
            fixture.isSensor = sensor;
            // Box2D clones the shape here, so a shape local to a test may be passed.
            body->CreateFixture(&fixture);
        }
        instance->physicsObject = new CPhysicsObject(body, world_.get());
        return body;
    }
    // A box 1 metre wide on the top of a static slab, both touching from the start.
    void BoxOnSlab() {
        // SetAsBox takes half sizes. The box at y = 9 spans 8.5 to 9.5 and the slab at y = 10
        // spans 9.5 to 10.5, with y growing downwards, so they meet at 9.5 without a fall.
        box_.SetAsBox(0.5f, 0.5f);
        slab_.SetAsBox(5, 0.5f);
        MakeBody(a_, b2_dynamicBody, 10, 9, &box_);
        MakeBody(b_, b2_staticBody, 10, 10, &slab_);
    }

    std::unique_ptr<CPhysicsWorld> world_;
    CInstance* a_ = nullptr;
    CInstance* b_ = nullptr;
    b2PolygonShape box_, slab_;
};

// A body falling from rest under gravity 10, integrated as the engine does, one sub-step at a time.
float FallAfter(const std::vector<float>& steps) {
    // The speed is updated before the position, and the order matters: one step of 1/60 gives v =
    // 1/6 and y = 1/360, where the other order would leave y at 0.
    float v = 0, y = 0;
    for (float h : steps) {
        v += h * 10.0f;
        y += h * v;
    }
    return y;
}

TEST_F(PhysicsWorldTest, TheUpdateSpeedSetsTheSubSteps) {
    struct Case {
        int32_t updateSpeed;
        std::vector<float> steps;
    };
    // The update speed over 60 is the number of sub-steps, and a fraction becomes one shortened
    // sub-step. For 90 that is 1.5: one of 1/90 and one of 1/180. Each row but the last adds up to
    // 1/60 of a second, yet the falls differ: 1/360 metres in one step, 1/480 in two of 1/120.
    const Case cases[] = {
        {60, {1.0f / 60}},
        {120, {1.0f / 120, 1.0f / 120}},
        {30, {0.5f * (1.0f / 30)}},
        {90, {1.0f / 90, (90.0f / 60 - 1) * (1.0f / 90)}},
        {0, {}},
    };
    box_.SetAsBox(0.5f, 0.5f);
    for (const Case& c : cases) {
        MakeWorld(c.updateSpeed);
        b2Body* body = MakeBody(a_, b2_dynamicBody, 10, 0, &box_);
        world_->Step(60, false);
        // The tolerance has to stay far below the gap between the rows, which is under a
        // millimetre.
        EXPECT_NEAR(body->GetPosition().y, FallAfter(c.steps), 1e-7f) << c.updateSpeed;
        // Written back even when the engine did not step.
        EXPECT_FLOAT_EQ(a_->x, 100) << c.updateSpeed;
        EXPECT_FLOAT_EQ(a_->y, body->GetPosition().y / 0.1f) << c.updateSpeed;
        // The previous position is the one from before the step, where the body was made.
        EXPECT_FLOAT_EQ(a_->physicsObject->previousPosition.y, 0) << c.updateSpeed;
    }
}

TEST_F(PhysicsWorldTest, WriteBackTurnsTheOffsetWithTheBody) {
    // At update speed 0 the engine does not move the body, so only the write-back is measured.
    MakeWorld(0);
    b2Body* body = MakeBody(a_, b2_dynamicBody, 10, 10);
    body->SetTransform(body->GetPosition(), PHYSICS_PI / 2);
    // The offset is in pixels along the body's own x axis. A quarter turn carries (10, 0) to (0,
    // 10), so the body at (100, 100) pixels puts the instance at (100, 110).
    a_->physicsObject->offsetX = 10;
    world_->Step(60, false);
    EXPECT_NEAR(a_->x, 100, 1e-4);
    EXPECT_NEAR(a_->y, 110, 1e-4);
    EXPECT_FLOAT_EQ(a_->imageAngle, -90) << "the room's angle turns the other way";
}

TEST_F(PhysicsWorldTest, APausedWorldNeitherStepsNorWritesBack) {
    MakeWorld(60);
    BoxOnSlab();
    world_->SetPaused(true);
    world_->Step(60, false);
    EXPECT_EQ(a_->physicsObject->body->GetPosition(), b2Vec2(10, 9));
    // The body lies at 9 metres, so a write-back would have made this 90.
    EXPECT_NE(a_->y, 90);
    EXPECT_TRUE(calls.empty());
    world_->SetPaused(false);
    world_->Step(60, false);
    EXPECT_FLOAT_EQ(a_->y, a_->physicsObject->body->GetPosition().y / 0.1f);
    // Once the pause ends, the same touching pair raises its two events, one on each instance.
    EXPECT_EQ(calls.size(), 2u);
}

// Three sub-steps touch the pair three times: one event on each instance, the record's first
// instance first, with the points of every sub-step.
TEST_F(PhysicsWorldTest, APairTouchingInSubStepsRaisesOneEventEach) {
    // 180 / 60 gives three sub-steps, and the flat side of the box touches the slab at two points
    // in each.
    MakeWorld(180);
    BoxOnSlab();
    std::vector<int32_t> counts;
    std::vector<bool> pointAfterLast;
    for (int code : {kCollideA, kCollideB}) {
        actions[code] = [&](TVObjectBase* self) {
            auto* instance = reinterpret_cast<CInstance*>(self);
            // The count has to be read inside the handler, since the points can be asked for only
            // while the event runs.
            const int32_t count = world_->GetCollisionPointCount(instance);
            counts.push_back(count);
            float x = 0, y = 0;
            // Points are numbered from 0, so the count itself is the first index out of range and
            // must be refused.
            pointAfterLast.push_back(world_->GetCollisionPoint(instance, count, &x, &y));
        };
    }
    world_->Step(60, false);
    ASSERT_EQ(calls.size(), 2u);
    // Compares the two calls with each other rather than with a_ and b_, because which instance
    // comes first depends on the engine's order of the fixtures.
    EXPECT_EQ(calls[0].self, calls[1].other);
    EXPECT_EQ(calls[0].other, calls[1].self);
    EXPECT_EQ(counts, (std::vector<int32_t>{6, 6})) << "two points in each of three manifolds";
    EXPECT_EQ(pointAfterLast, (std::vector<bool>{false, false}));
    EXPECT_EQ(world_->GetCollisionPointCount(a_), 0) << "outside the events";
}

// A circle resting on the slab touches at one point per sub-step: point 1 is the second
// sub-step's, at the circle's bottom, and every normal points from the first fixture to the other.
TEST_F(PhysicsWorldTest, PointsRunThroughTheManifoldsInOrder) {
    MakeWorld(120);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    slab_.SetAsBox(5, 0.5f);
    MakeBody(a_, b2_dynamicBody, 10, 9, &circle);
    MakeBody(b_, b2_staticBody, 10, 10, &slab_);
    float points[2][2] = {}, normal[2] = {};
    actions[kCollideA] = [&](TVObjectBase*) {
        // A failed ASSERT leaves only this handler, not the test. The arrays then keep their zeros
        // and the checks after the step fail as well.
        ASSERT_EQ(world_->GetCollisionPointCount(a_), 2);
        for (int i = 0; i < 2; i++) ASSERT_TRUE(world_->GetCollisionPoint(a_, i, &points[i][0], &points[i][1]));
        ASSERT_TRUE(world_->GetCollisionNormal(a_, 1, &normal[0], &normal[1]));
        EXPECT_FALSE(world_->GetCollisionNormal(a_, 2, &normal[0], &normal[1]));
        EXPECT_FALSE(world_->GetCollisionPoint(a_, -1, &normal[0], &normal[1]));
    };
    world_->Step(60, false);
    // The circle's centre is at 9 metres and its radius is 0.5, so the bottom is at 9.5 metres, or
    // 95 pixels. The wider tolerance in y leaves room for the small movement during the sub-steps.
    EXPECT_NEAR(points[1][0], 100, 1e-3);
    EXPECT_NEAR(points[1][1], 95, 0.1) << "the bottom of the circle, in pixels";
    // The sign is left open, as it depends on which fixture the engine puts first.
    EXPECT_NEAR(std::fabs(normal[1]), 1, 1e-5);
    EXPECT_NEAR(normal[0], 0, 1e-5);
}

TEST_F(PhysicsWorldTest, ASensorReportsOnlyTheFrameItStartsToOverlap) {
    MakeWorld(60);
    box_.SetAsBox(1, 1);
    slab_.SetAsBox(1, 1);
    MakeBody(a_, b2_staticBody, 10, 10, &box_, true);
    MakeBody(b_, b2_dynamicBody, 10.5f, 10, &slab_);
    // Without gravity the dynamic box stays where it is, overlapping the sensor through all three
    // frames. Events raised on every frame would make six calls, not two.
    world_->SetGravity(0, 0);
    for (int frame = 0; frame < 3; frame++) world_->Step(60, false);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PhysicsWorldTest, ANinthManifoldIsDroppedWithAWarning) {
    // 600 / 60 gives ten sub-steps and so ten manifolds for one pair, two more than a record
    // keeps.
    MakeWorld(600);
    BoxOnSlab();
    int32_t count = 0;
    actions[kCollideA] = [&](TVObjectBase*) { count = world_->GetCollisionPointCount(a_); };
    ReportCapture capture;
    world_->Step(60, false);
    EXPECT_EQ(count, 16) << "eight manifolds of two points";
    EXPECT_TRUE(world::Contains(capture.Lines(), "WARNING: Too many manifolds in collision"));
}

TEST_F(PhysicsWorldTest, TheBodyOfADestroyedInstanceGoesAtTheNextStep) {
    MakeWorld(60);
    BoxOnSlab();
    a_->instanceFlags |= INSTANCE_FLAG_DESTROYED;
    world_->Step(60, false);
    EXPECT_EQ(a_->physicsObject, nullptr);
    // Only the slab's body is left.
    EXPECT_EQ(world_->Engine().GetBodyCount(), 1);
    EXPECT_TRUE(calls.empty());
    // Puts the flag back, so that the teardown meets the instance as the set-up left it.
    a_->instanceFlags &= ~INSTANCE_FLAG_DESTROYED;
}

// A collision event that destroys the other body leaves the records of that body's fixtures
// without them: no later event reads a freed fixture.
TEST_F(PhysicsWorldTest, AnEventMayDestroyABodyWhoseContactsAreStillToCome) {
    MakeWorld(60);
    BoxOnSlab();
    b2PolygonShape second;
    // The second box sits 2 metres to the side on the same body and also rests on the slab, which
    // reaches from 5 to 15 metres. The two fixture pairs make two records for the same two
    // instances.
    second.SetAsBox(0.5f, 0.5f, b2Vec2(2, 0), 0);
    a_->physicsObject->body->CreateFixture(&second, 1);
    for (int code : {kCollideA, kCollideB}) {
        actions[code] = [&](TVObjectBase*) {
            // The handler runs for both instances of the pair, and the second run finds the body
            // already gone.
            if (!a_->physicsObject) return;
            // The world has to let go of the body before its physics object is deleted, and the
            // pointer is cleared so that nothing uses it later.
            world_->DestroyBody(a_->physicsObject);
            delete a_->physicsObject;
            a_->physicsObject = nullptr;
        };
    }
    world_->Step(60, false);
    EXPECT_EQ(calls.size(), 2u) << "the pair whose record was popped first raises both events, the other none";
}

// While paused only path followers move: a body the engine does not move follows its instance.
TEST_F(PhysicsWorldTest, APausedWorldMovesOnlyPathFollowers) {
    const int32_t path = Path_Add();
    Path_Get(path)->InsertPoint(0, 0, 0, 100);
    Path_Get(path)->InsertPoint(1, 200, 0, 100);
    struct Case {
        b2BodyType type;
        bool follows;
    };
    const Case cases[] = {{b2_kinematicBody, true}, {b2_staticBody, true}, {b2_dynamicBody, false}};
    for (const Case& c : cases) {
        MakeWorld(60);
        box_.SetAsBox(0.5f, 0.5f);
        b2Body* follower = MakeBody(a_, c.type, 0, 0, &box_);
        b2Body* faller = MakeBody(b_, b2_dynamicBody, 50, 0, &box_);
        // Both instances start from 0 in each case, so any write-back shows: the second body at 50
        // metres would set x to 500.
        a_->x = a_->y = 0;
        b_->x = b_->y = 0;
        a_->StartPath(path, 10, 1, 0, false, 0);
        world_->SetPaused(true);
        world_->Step(60, true);
        // The instance advances 10 pixels along the path whatever its body type. A kinematic or
        // static body is carried along to 10 * 0.1 = 1 metre, while a dynamic one stays at 0.
        EXPECT_FLOAT_EQ(a_->x, 10) << c.type;
        EXPECT_FLOAT_EQ(follower->GetPosition().x, c.follows ? 1 : 0) << c.type;
        EXPECT_EQ(faller->GetPosition(), b2Vec2(50, 0)) << c.type;
        EXPECT_EQ(b_->x, 0) << c.type << ": nothing written back";
    }
}

// The contacts of a frame are raised last recorded first.
TEST_F(PhysicsWorldTest, RecordsDrainLastRecordedFirst) {
    MakeWorld(60);
    BoxOnSlab();
    b2PolygonShape second;
    second.SetAsBox(0.5f, 0.5f, b2Vec2(2, 0), 0);
    a_->physicsObject->body->CreateFixture(&second, 1);
    world_->Step(60, false);
    std::vector<b2Contact*> touching;
    // The engine's list also holds pairs whose bounding boxes overlap without touching, so those
    // are left out.
    for (b2Contact* contact = world_->Engine().GetContactList(); contact; contact = contact->GetNext())
        if (contact->IsTouching()) touching.push_back(contact);
    ASSERT_EQ(touching.size(), 2u);
    CPhysicsContactStack stack;
    for (b2Contact* contact : touching) stack.Add(contact);
    // The repeated contact joins the record it already has and does not move to the top, so
    // touching[1] still comes off first.
    stack.Add(touching[0]);
    const PhysicsContactRecord* last = stack.Pop();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->fixtureA, touching[1]->GetFixtureA());
    const PhysicsContactRecord* first = stack.Pop();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fixtureA, touching[0]->GetFixtureA());
    EXPECT_EQ(first->manifoldCount, 2) << "a pair touching again adds a manifold to its record";
    // An empty stack gives null, which is how a loop that drains it knows to stop.
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST_F(PhysicsWorldTest, AWorldNeedsAScaleAboveZeroAndFiniteGravity) {
    struct Case {
        float scale, gravityX, gravityY;
        const char* report;
    };
    // The report column holds the function the message must name: a bad scale is reported under
    // creation, bad gravity under the gravity call, and both make Create return null.
    const Case cases[] = {
        {0, 0, 10, "physics_world_create"},
        {-0.1f, 0, 10, "physics_world_create"},
        {NAN, 0, 10, "physics_world_create"},
        {INFINITY, 0, 10, "physics_world_create"},
        {0.1f, NAN, 10, "physics_world_gravity"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(CPhysicsWorld::Create(c.scale, 60, c.gravityX, c.gravityY), nullptr) << c.scale;
        EXPECT_TRUE(std::any_of(capture.Lines().begin(), capture.Lines().end(), [&](const std::string& line) {
            return line.find(c.report) != std::string::npos;
        })) << c.scale;
    }
    // Create and CopyFrom hand back plain pointers that the caller owns.
    std::unique_ptr<CPhysicsWorld> made(CPhysicsWorld::Create(0.5f, 30, 1, 2));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Engine().GetGravity(), b2Vec2(1, 2));
    std::unique_ptr<CPhysicsWorld> copy(CPhysicsWorld::CopyFrom(*made));
    EXPECT_EQ(copy->Scale(), 0.5f);
    EXPECT_EQ(copy->Engine().GetGravity(), b2Vec2(1, 2));
}

// The vertices of the captured draws, in pixels, with their colours.
std::vector<VertexColour> Drawn(BatchCapture& capture) {
    std::vector<VertexColour> vertices;
    for (const CapturedBatch& batch : capture.Take()) {
        for (int32_t i = 0; i < batch.count; i++) {
            // The format decides which vertex type the batch may be read as. Textured vertices are
            // reduced to position and colour so that both kinds fit in one list.
            if (batch.format != VERTEX_FORMAT_TEXTURED) {
                vertices.push_back(batch.At<VertexColour>(i));
                continue;
            }
            const VertexTextured vertex = batch.At<VertexTextured>(i);
            vertices.push_back({vertex.x, vertex.y, vertex.z, vertex.colour});
        }
    }
    return vertices;
}

// Within the draw state's primitive offset of the point.
bool Near(const VertexColour& vertex, float x, float y) {
    // Drawing shifts primitives by this offset, so it is taken off before comparing with the
    // intended point.
    return std::fabs(vertex.x - x - g_DrawState.PrimitiveOffset[0]) < 0.01f &&
           std::fabs(vertex.y - y - g_DrawState.PrimitiveOffset[1]) < 0.01f;
}

// A box of 2 metres at (10, 10) metres turned a quarter, drawn in room pixels.
TEST_F(PhysicsWorldTest, DebugDrawingIsInRoomPixels) {
    MakeWorld(60);
    box_.SetAsBox(1, 1);
    b2Body* body = MakeBody(a_, b2_dynamicBody, 10, 10, &box_);
    body->SetTransform(body->GetPosition(), PHYSICS_PI / 2);
    BatchCapture capture;
    // The argument is in pixels per metre, the inverse of the world's scale: here 10, which makes
    // the 2 metre box 20 pixels wide, from 90 to 110.
    a_->physicsObject->DrawDebug(1 / 0.1f);
    std::vector<VertexColour> lines = Drawn(capture);
    ASSERT_EQ(lines.size(), 8u) << "four sides";
    for (auto [x, y] : {std::pair{90.0f, 90.0f}, {110, 90}, {110, 110}, {90, 110}}) {
        // The names are copied into new captures because a structured binding cannot be captured
        // portably as it is. Each corner ends two sides, so it must turn up twice among the eight
        // vertices.
        const auto near = [x = x, y = y](const VertexColour& v) { return Near(v, x, y); };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), near), 2) << x << ", " << y;
    }

    capture.Clear();
    world_->DrawDebug(1);
    const std::vector<VertexColour> solid = Drawn(capture);
    ASSERT_FALSE(solid.empty());
    // An awake dynamic body's colour, (0.9, 0.7, 0.7) in 256 steps.
    EXPECT_EQ(solid[0].colour & 0xffffff, uint32_t(GR_Make_Colour_RGB(230, 179, 179)));
    // The box covers 90 to 110, and 2 pixels of margin allow for the drawing offset and outlines.
    for (const VertexColour& v : solid)
        EXPECT_TRUE(v.x > 88 && v.x < 112 && v.y > 88 && v.y < 112) << v.x << ", " << v.y;
    capture.Clear();
    world_->DrawDebug(16);
    EXPECT_TRUE(Drawn(capture).empty()) << "flags the engine does not know";
    // Components are scaled by 256 and capped: 0.5 gives 128, while 1 would give 256, which does
    // not fit in a byte, and becomes 255.
    EXPECT_EQ(Physics_DrawColour(b2Color(1, 0.5f, 0)), GR_Make_Colour_RGB(255, 128, 0)) << "a full component stays full";
}

// Joints are drawn from one of their bodies: a static one at (100, 100) pixels, a dynamic one at
// (200, 100), neither with a shape.
TEST_F(PhysicsWorldTest, DebugDrawingShowsTheBodysJoints) {
    MakeWorld(60);
    MakeBody(a_, b2_staticBody, 10, 10);
    MakeBody(b_, b2_dynamicBody, 20, 10);
    CPhysicsObject* a = a_->physicsObject;
    CPhysicsObject* b = b_->physicsObject;
    struct Case {
        const char* name;
        std::function<int32_t()> make;
        CPhysicsObject* drawn;
        std::vector<std::pair<float, float>> ends;  // of each line in turn
    };
    // Each joint is made by a function so that it exists only during its own turn. Anchors are
    // given in pixels; the revolute cross reaches 2 pixels each way from (150, 100).
    const Case cases[] = {
        {"revolute: a cross on the anchor",
         [&] { return world_->CreateRevoluteJoint(a, b, 150, 100, 0, 0, false, 0, 0, false, false); }, a,
         {{148, 98}, {152, 102}, {148, 102}, {152, 98}}},
        {"prismatic: the anchor to the body",
         [&] { return world_->CreatePrismaticJoint(a, b, 150, 110, 1, 0, 0, 0, false, 0, 0, false, false); }, a,
         {{150, 110}, {100, 100}}},
        {"distance: anchor to anchor",
         [&] { return world_->CreateDistanceJoint(a, b, 100, 100, 200, 100, false); }, a, {{100, 100}, {200, 100}}},
        {"pulley: the body's rope, then between the ground anchors",
         [&] { return world_->CreatePulleyJoint(a, b, 100, 50, 200, 50, 0, 0, 0, 0, 1, false); }, b,
         {{200, 100}, {200, 50}, {100, 50}, {200, 50}}},
        {"weld: nothing", [&] { return world_->CreateWeldJoint(a, b, 150, 100, 0, 0, 0, false); }, a, {}},
    };
    for (const Case& c : cases) {
        const int32_t id = c.make();
        ASSERT_GE(id, 1) << c.name;
        BatchCapture capture;
        c.drawn->DrawDebug(1 / 0.1f);
        const std::vector<VertexColour> lines = Drawn(capture);
        // The bodies have no shapes, so every vertex captured here comes from the joint.
        ASSERT_EQ(lines.size(), c.ends.size()) << c.name;
        for (size_t i = 0; i < lines.size(); i++)
            EXPECT_TRUE(Near(lines[i], c.ends[i].first, c.ends[i].second))
                << c.name << ": " << lines[i].x << ", " << lines[i].y;
        // Without this the next case would draw this joint's lines too.
        world_->DeleteJoint(id);
    }
}

TEST_F(PhysicsWorldTest, GravityWakesSleepingDynamicBodies) {
    MakeWorld(60);
    b2Body* body = MakeBody(a_, b2_dynamicBody, 0, 0);
    body->SetAwake(false);
    // Zero gravity gives a resting body no reason to move, so it sleeps on, even though the value
    // has changed. The next call wakes it at once, with no step in between.
    world_->SetGravity(0, 0);
    EXPECT_FALSE(body->IsAwake());
    world_->SetGravity(0, 5);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(world_->Engine().GetGravity(), b2Vec2(0, 5));
}

}  // namespace
