/*
 * Checks joints made through CPhysicsWorld against the Box2D joints behind them. Each test puts
 * bodies on the fixture's instances, creates joints by pixel anchors, and gets back an integer id
 * that a lookup outside the world turns into a joint. Values are then read and written by numeric
 * kind, sometimes in different units for reading and writing, and compared with engine state or
 * with the motion after some steps. Bodies must exist before the joints that link them, and some
 * changes show only after a step. Refused calls are recognised by their return value, an unchanged
 * joint count and a captured report.
 */
#include "core/GameWorld.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/ReportCapture.h"
#include "runtime/instances/Instance.h"
#include "simulation/physics/PhysicsJoint.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_weld_joint.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bodies are placed in metres but joint anchors are given in pixels, so a body at 15 metres is met
// by an anchor at 150.
constexpr float kScale = 0.1f;
// The engine's slop in room pixels at this scale.
constexpr float kSlopPixels = b2_linearSlop / kScale;

// Three objects without collision events, an instance of each, and a world of 0.1 metres per pixel
// at 60 steps per second under gravity (0, 10), whose bodies the test makes.
class PhysicsJointTest : public world::GameWorld {
protected:
    // A fatal assertion here keeps the test body from running, so tests may index the three
    // instances and use the world without checking them.
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("obj_a"), world::ObjectOf("obj_b"), world::ObjectOf("obj_c")},
                         {world::RoomOf({0, 1, 2})}));
        Start();
        // Indices into instances_ follow the order of the room's active list, and Body relies on
        // them.
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            instances_.push_back(instance);
        ASSERT_EQ(instances_.size(), 3u);
        world_ = std::make_unique<CPhysicsWorld>(kScale, 60);
    }
    void TearDown() override {
        // The bodies' user data point at instances, so the world goes before the base class tears
        // down. Resetting again after a test has already ended the world does nothing.
        world_.reset();
        GameWorld::TearDown();
    }

    // A body at (x, y) metres for instance i; a dynamic one carries a small circle of density 1.
    CPhysicsObject* Body(int i, b2BodyType type, float x, float y) {
        // The body is made straight in the engine and then wrapped, so its position and type are
        // exactly those given, in metres. Use each index once per test, since the instance's
        // pointer is simply overwritten.
        b2BodyDef definition;
        definition.type = type;
        definition.position.Set(x, y);
        definition.userData.pointer = reinterpret_cast<uintptr_t>(instances_[i]);
        b2Body* body = world_->Engine().CreateBody(&definition);
        // Without a fixture a dynamic body would get Box2D's default mass of 1 and no rotational
        // inertia. The circle gives it a mass of pi * 0.1 * 0.1, about 0.031, and an inertia that
        // motors and angular springs can work on.
        if (type == b2_dynamicBody) {
            b2CircleShape circle;
            circle.m_radius = 0.1f;
            body->CreateFixture(&circle, 1);
        }
        instances_[i]->physicsObject = new CPhysicsObject(body, world_.get());
        return instances_[i]->physicsObject;
    }
    // Ground at (10, 10) metres, a dynamic body at (x, y) metres.
    void GroundAnd(float x, float y) {
        // Takes instances 0 and 1, which leaves index 2 free for tests that need a third body.
        ground_ = Body(0, b2_staticBody, 10, 10);
        bob_ = Body(1, b2_dynamicBody, x, y);
    }
    // One call of Step counts as a sixtieth of a second, so Frames(30) is half a second. The
    // timing in the pendulum test depends on this.
    void Frames(int count) {
        for (int i = 0; i < count; i++) world_->Step(60, false);
    }
    // Pixels between the two bodies' origins.
    float Apart() const {
        // Measures origins, not anchors, so it equals a joint's length only where the joint is
        // anchored at both origins. It needs GroundAnd to have run.
        return b2Distance(ground_->body->GetPosition(), bob_->body->GetPosition()) / kScale;
    }
    CPhysicsJoint* Joint(int32_t id) const {
        // A function that returns a value cannot use a fatal assertion, so a missing joint is
        // recorded as a failure and null is still returned. A caller that goes on to use the
        // result would then dereference null.
        CPhysicsJoint* joint = PhysicsJoint_Find(id);
        EXPECT_NE(joint, nullptr) << id;
        return joint;
    }
    // A plain pin at (x, y) pixels, with limits and motor both off, for tests that need a joint
    // but not its options.
    int32_t Revolute(CPhysicsObject* a, CPhysicsObject* b, float x, float y) {
        return world_->CreateRevoluteJoint(a, b, x, y, 0, 0, false, 0, 0, false, false);
    }

    // Borrowed from the room; the fixture does not delete them.
    std::vector<CInstance*> instances_;
    std::unique_ptr<CPhysicsWorld> world_;
    // Set by GroundAnd alone; tests that call Body directly leave both null.
    CPhysicsObject* ground_ = nullptr;
    CPhysicsObject* bob_ = nullptr;
};

// Looks for the function's name anywhere in a captured line, so the rest of the message may change
// without breaking the tests.
bool Reported(const ReportCapture& capture, const std::string& function) {
    for (const std::string& line : capture.Lines())
        if (line.find(function) != std::string::npos) return true;
    return false;
}

// Kind 15 is not symmetric: it reads pixels and writes metres. Code that writes back what it has
// read would change the length tenfold at this scale.
TEST_F(PhysicsJointTest, ADistanceJointReadsItsLengthInPixelsAndTakesItInMetres) {
    GroundAnd(15, 10);
    const int32_t id = world_->CreateDistanceJoint(ground_, bob_, 100, 100, 150, 100, false);
    ASSERT_GE(id, 1);
    CPhysicsJoint* joint = Joint(id);
    // The anchors at 100 and 150 pixels are 50 pixels apart, which is 5 metres in the engine.
    EXPECT_FLOAT_EQ(joint->GetValue(15), 50);
    // The 3 goes in as metres and reads back as 3 / 0.1 = 30 pixels. No step is run, so the bodies
    // stay 5 metres apart and only the joint's settings are compared.
    joint->SetValue(15, 3);
    const auto* engine = static_cast<b2DistanceJoint*>(joint->joint);
    EXPECT_FLOAT_EQ(engine->GetLength(), 3);
    EXPECT_FLOAT_EQ(engine->GetMinLength(), 3) << "a rigid joint holds its new length";
    EXPECT_FLOAT_EQ(engine->GetMaxLength(), 3);
    EXPECT_FLOAT_EQ(joint->GetValue(15), 30);
}

// Creation takes the limits in radians, while kinds 19 (lower) and 20 (upper) read and write
// degrees. Kind 21 reads 1 when the limits are on.
TEST_F(PhysicsJointTest, RevoluteLimitsReadInDegreesAndNeverCross) {
    GroundAnd(15, 10);
    CPhysicsJoint* joint = Joint(world_->CreateRevoluteJoint(ground_, bob_, 150, 100, Physics_Radians(-45),
                                                             Physics_Radians(45), true, 0, 0, false, false));
    EXPECT_FLOAT_EQ(joint->GetValue(19), -45);
    EXPECT_FLOAT_EQ(joint->GetValue(20), 45);
    EXPECT_EQ(joint->GetValue(21), 1);
    joint->SetValue(20, 90);
    EXPECT_FLOAT_EQ(joint->GetValue(19), -45);
    EXPECT_FLOAT_EQ(joint->GetValue(20), 90);
    ReportCapture capture;
    // The limits are written one at a time, so each write is checked against the other limit. Here
    // 100 would pass the upper limit of 90, so the write is reported and both limits stay as they
    // were.
    joint->SetValue(19, 100);
    EXPECT_TRUE(Reported(capture, "physics_joint_set_value"));
    EXPECT_FLOAT_EQ(joint->GetValue(19), -45);
    EXPECT_FLOAT_EQ(joint->GetValue(20), 90);
}

TEST_F(PhysicsJointTest, ValuesThatDoNotApplyReadZero) {
    GroundAnd(15, 10);
    const int32_t revolute = Revolute(ground_, bob_, 150, 100);
    const int32_t distance = world_->CreateDistanceJoint(ground_, bob_, 100, 100, 150, 100, false);
    // Counted after the two valid joints are made, so that a refused gear can be shown to leave
    // nothing behind in the engine.
    const int joints = world_->Engine().GetJointCount();
    // A gear can only couple revolute and prismatic joints, so the distance joint makes this one
    // fail with -1.
    EXPECT_EQ(world_->CreateGearJoint(ground_, bob_, revolute, distance, 1), -1);
    EXPECT_EQ(world_->CreateGearJoint(ground_, bob_, revolute, 999, 1), -1) << "no such joint";
    EXPECT_EQ(world_->Engine().GetJointCount(), joints);
    CPhysicsJoint* joint = Joint(distance);
    // Kind 7 is a motor speed, as the motor test shows. On a joint without a motor it reads 0, and
    // a write is dropped instead of being stored.
    EXPECT_EQ(joint->GetValue(7), 0);
    joint->SetValue(7, 5);
    EXPECT_EQ(joint->GetValue(7), 0);
    // Kinds outside the known range read 0 too. The highest kind used in these tests is 24, so 25
    // probes just past it.
    for (int32_t kind : {-1, 25, 1000}) EXPECT_EQ(joint->GetValue(kind), 0) << kind;
    joint->EnableMotor(true);  // a distance joint has no motor
    EXPECT_FALSE(world_->DeleteJoint(999));
}

// The ground at (20, 20) metres, two wheels at (30, 20) and (40, 20); every joint's anchors read
// back in pixels where it was made.
TEST_F(PhysicsJointTest, EveryKindReadsItsAnchorsInPixels) {
    CPhysicsObject* ground = Body(0, b2_staticBody, 20, 20);
    CPhysicsObject* wheel = Body(1, b2_dynamicBody, 30, 20);
    CPhysicsObject* other = Body(2, b2_dynamicBody, 40, 20);
    // The joint is made by a callback, so each one is created only when its turn comes, in a world
    // emptied of the joints before it.
    struct Case {
        const char* name;
        std::function<int32_t()> make;
        b2Vec2 anchorA, anchorB;
    };
    const Case cases[] = {
        {"distance", [&] { return world_->CreateDistanceJoint(ground, wheel, 200, 200, 300, 200, false); },
         {200, 200}, {300, 200}},
        {"rope", [&] { return world_->CreateRopeJoint(ground, wheel, 210, 200, 290, 200, 150, false); },
         {210, 200}, {290, 200}},
        {"revolute", [&] { return Revolute(ground, wheel, 250, 200); }, {250, 200}, {250, 200}},
        {"prismatic",
         [&] { return world_->CreatePrismaticJoint(ground, wheel, 250, 210, 1, 0, 0, 0, false, 0, 0, false, false); },
         {250, 210}, {250, 210}},
        {"pulley",
         [&] {
             // The first four numbers are the pulley's fixed points in pixels, but the body
             // anchors are offsets in metres from each body. The wheel at 30 metres plus 0.5 gives
             // 305 pixels, and the other at 40 minus 0.5 gives 395.
             return world_->CreatePulleyJoint(wheel, other, 300, 100, 400, 100, 0.5f, 0, -0.5f, 0, 1, false);
         },
         {305, 200}, {395, 200}},
        {"gear",
         [&] {
             // A gear has no anchors of its own to pass in. It takes them from the second bodies
             // of the joints it couples, here the wheel at 300 and the other at 400.
             return world_->CreateGearJoint(wheel, other, Revolute(ground, wheel, 300, 200),
                                            world_->CreatePrismaticJoint(ground, other, 400, 200, 0, 1, 0, 0, false,
                                                                         0, 0, false, false),
                                            1);
         },
         {300, 200}, {400, 200}},
        {"weld", [&] { return world_->CreateWeldJoint(ground, wheel, 260, 200, 0, 0, 0, false); },
         {260, 200}, {260, 200}},
        {"wheel",
         [&] { return world_->CreateWheelJoint(ground, wheel, 270, 200, 0, 1, false, 0, 0, 0, 0, false); },
         {270, 200}, {270, 200}},
        {"friction", [&] { return world_->CreateFrictionJoint(ground, wheel, 280, 200, 1, 1, false); },
         {280, 200}, {280, 200}},
    };
    for (const Case& c : cases) {
        CPhysicsJoint* joint = Joint(c.make());
        // Stops before the null is used, since Joint only records the failure.
        ASSERT_NE(joint, nullptr) << c.name;
        EXPECT_NEAR(joint->GetValue(0), c.anchorA.x, 1e-3) << c.name;
        EXPECT_NEAR(joint->GetValue(1), c.anchorA.y, 1e-3) << c.name;
        EXPECT_NEAR(joint->GetValue(2), c.anchorB.x, 1e-3) << c.name;
        EXPECT_NEAR(joint->GetValue(3), c.anchorB.y, 1e-3) << c.name;
        // Kind 22 is the rope's maximum length in pixels and reads 0 for the other kinds. The
        // rope's anchors are only 80 pixels apart, so 150 can only be the maximum and not the
        // current distance.
        EXPECT_NEAR(joint->GetValue(22), joint->kind == PhysicsJointKind::Rope ? 150 : 0, 1e-3) << c.name;
        // The gear case leaves three joints, and deleting a pin can take its gear with it. Taking
        // the head of the list afresh each time avoids following a pointer to a joint already
        // gone.
        while (b2Joint* made = world_->Engine().GetJointList())
            world_->DeleteJoint(PhysicsJoint_FindByEngineJoint(made)->id);
    }
}

TEST_F(PhysicsJointTest, SpringsReadBackWhatWasWrittenAndFollowTheMasses) {
    GroundAnd(15, 10);
    CPhysicsJoint* weld = Joint(world_->CreateWeldJoint(ground_, bob_, 150, 100, 30, 3, 0.4f, false));
    EXPECT_FLOAT_EQ(weld->GetValue(18), 3);
    EXPECT_FLOAT_EQ(weld->GetValue(17), 0.4f);
    // Kind 8 reads in radians and with the opposite sign: the 30 passed in comes back as about
    // -0.524.
    EXPECT_FLOAT_EQ(weld->GetValue(8), -Physics_Radians(30));
    weld->SetValue(18, 5);
    weld->SetValue(17, 0.7f);
    EXPECT_FLOAT_EQ(weld->GetValue(18), 5);
    EXPECT_FLOAT_EQ(weld->GetValue(17), 0.7f);
    float stiffness = 0, damping = 0;
    // Box2D derives both numbers from the frequency, the damping ratio and the rotational inertia
    // of the bodies. The static ground has none, so only the bob's counts. Comparing with the
    // engine's own formula shows that the writes reached the joint and not just the stored values.
    b2AngularStiffness(stiffness, damping, 5, 0.7f, ground_->body, bob_->body);
    EXPECT_FLOAT_EQ(static_cast<b2WeldJoint*>(weld->joint)->GetStiffness(), stiffness);
    EXPECT_FLOAT_EQ(static_cast<b2WeldJoint*>(weld->joint)->GetDamping(), damping);
    world_->DeleteJoint(weld->id);

    // A distance joint given a frequency becomes a spring, whose stiffness follows a changed mass at
    // the next step.
    CPhysicsJoint* spring = Joint(world_->CreateDistanceJoint(ground_, bob_, 100, 100, 150, 100, false));
    // A frequency above 0 frees the length: the minimum drops to the slop and the maximum becomes
    // very large, so that the spring alone holds the bob.
    spring->SetValue(18, 2);
    auto* engine = static_cast<b2DistanceJoint*>(spring->joint);
    EXPECT_FLOAT_EQ(engine->GetMinLength(), b2_linearSlop);
    EXPECT_GT(engine->GetMaxLength(), 1000.0f);
    const float before = engine->GetStiffness();
    EXPECT_GT(before, 0);
    // Stiffness is the mass times (2 pi frequency) squared and the ground adds no mass, so twice
    // the mass must give twice the stiffness. The new value appears only once a step has run.
    ASSERT_TRUE(bob_->SetMassData(bob_->body->GetMass() * 2, 0, 0, 1));
    Frames(1);
    EXPECT_FLOAT_EQ(engine->GetStiffness(), 2 * before);
    spring->SetValue(18, 0);
    EXPECT_EQ(engine->GetStiffness(), 0);
    EXPECT_EQ(engine->GetMinLength(), engine->GetMaxLength()) << "rigid again";
}

TEST_F(PhysicsJointTest, AMotorDrivesItsBodyUntilSwitchedOff) {
    GroundAnd(15, 10);
    // The pin sits at the bob's own centre, so gravity exerts no torque on it and the motor alone
    // decides how fast it turns.
    CPhysicsJoint* joint =
        Joint(world_->CreateRevoluteJoint(ground_, bob_, 150, 100, 0, 0, false, 1000, 1, true, false));
    Frames(30);
    EXPECT_NEAR(bob_->body->GetAngularVelocity(), 1, 1e-3);
    EXPECT_FLOAT_EQ(joint->GetValue(7), 1);
    EXPECT_GT(joint->GetValue(10), 999);
    // A speed written while the motor is off is stored and reads back, but has no effect until the
    // motor is switched on again, when the bob is driven to 5.
    joint->EnableMotor(false);
    joint->SetValue(7, 5);
    EXPECT_FLOAT_EQ(joint->GetValue(7), 5);
    Frames(30);
    EXPECT_NEAR(bob_->body->GetAngularVelocity(), 1, 1e-3) << "turning on freely, not driven to 5";
    joint->EnableMotor(true);
    Frames(30);
    EXPECT_NEAR(bob_->body->GetAngularVelocity(), 5, 1e-3);
}

// A bob 100 pixels (10 metres) below its pivot, released 5 degrees off the vertical under gravity
// 10: the period is 2 pi seconds, timed between the first and the seventh crossing of the vertical.
TEST_F(PhysicsJointTest, APendulumSwingsWithThePeriodOfTheFormula) {
    const float angle = Physics_Radians(5);
    // The y axis points down, as gravity does, so adding 10 * cos puts the bob below the pivot. It
    // starts at about (10.87, 19.96).
    GroundAnd(10 + 10 * std::sin(angle), 10 + 10 * std::cos(angle));
    const b2Vec2 bob = bob_->body->GetPosition();
    ASSERT_GE(world_->CreateDistanceJoint(ground_, bob_, 100, 100, bob.x / kScale, bob.y / kScale, false), 1);
    std::vector<double> crossings;
    double previous = bob.x - 10;
    // The seventh crossing comes after a quarter period and three full ones, about 20.4 seconds or
    // 1225 frames. The cap of 1500 leaves room and ends the loop if the bob does not swing.
    for (int frame = 1; frame <= 1500 && crossings.size() < 7; frame++) {
        Frames(1);
        const double offset = bob_->body->GetPosition().x - 10;
        // Finds the crossing within the frame by linear interpolation. With offsets of 0.03 before
        // and -0.01 after frame 20, it lies 0.75 of the way through, at 19.75 / 60 = 0.329
        // seconds.
        if ((previous > 0) != (offset > 0)) crossings.push_back((frame - 1 + previous / (previous - offset)) / 60);
        previous = offset;
    }
    ASSERT_EQ(crossings.size(), 7u);
    // The vertical is crossed twice per period, so the six intervals between seven crossings make
    // three periods. Starting at the first crossing leaves out the quarter swing from the release.
    const double period = (crossings[6] - crossings[0]) / 3;
    EXPECT_NEAR(period, 2 * M_PI, 0.01 * 2 * M_PI);
}

// A bob on a rope of 100 pixels, flung sideways: the rope never stretches past the slop, yet the
// bob comes closer when pushed towards the pivot.
TEST_F(PhysicsJointTest, ARopeHoldsOnlyAtItsLength) {
    GroundAnd(10, 20);
    ASSERT_GE(world_->CreateRopeJoint(ground_, bob_, 100, 100, 100, 200, 100, false), 1);
    // At 5 metres per second the bob can rise only 25 / 20 = 1.25 metres on a 10 metre rope, so it
    // swings without the rope going slack.
    bob_->SetLinearVelocity(5, 0);
    float farthest = 0;
    for (int frame = 0; frame < 120; frame++) {
        Frames(1);
        farthest = std::max(farthest, Apart());
    }
    EXPECT_LE(farthest, 100 + kSlopPixels + 1e-3f);
    EXPECT_GT(farthest, 99) << "taut while swinging";
    world_->SetGravity(0, 0);
    // The velocity equals the vector to the pivot, so the bob would arrive in one second. After 30
    // frames it is about halfway, near 50 pixels. Gravity is off so that it cannot bend or slow
    // the path.
    const b2Vec2 towards = ground_->body->GetPosition() - bob_->body->GetPosition();
    bob_->SetLinearVelocity(towards.x, towards.y);
    Frames(30);
    EXPECT_LT(Apart(), 60);
}

TEST_F(PhysicsJointTest, ASoftDistanceJointStretchesAndSpringsBack) {
    GroundAnd(10, 20);
    const int32_t rigid = world_->CreateDistanceJoint(ground_, bob_, 100, 100, 100, 200, false);
    bob_->SetLinearVelocity(3, 0);
    float worst = 0;
    for (int frame = 0; frame < 120; frame++) {
        Frames(1);
        worst = std::max(worst, std::fabs(Apart() - 100));
    }
    EXPECT_LE(worst, kSlopPixels) << "rigid: the length holds within the slop while swinging";

    // 2 Hz, critically damped: hanging stretches it by g / (2 pi 2)^2 metres, more than ten times
    // the slop. Making the joint wakes the bob.
    world_->DeleteJoint(rigid);
    // Puts the bob back at rest under the pivot, so that the soft joint starts at its natural
    // length of 100 pixels.
    bob_->SetPosition(10, 20);
    bob_->SetLinearVelocity(0, 0);
    CPhysicsJoint* joint = Joint(world_->CreateDistanceJoint(ground_, bob_, 100, 100, 100, 200, false));
    joint->SetValue(18, 2);
    joint->SetValue(17, 1);
    Frames(120);
    // With 2 Hz this is 10 / 157.9, about 0.063 metres or 0.63 pixels.
    const float stretch = 10 / std::pow(4 * PHYSICS_PI, 2.0f) / kScale;
    EXPECT_NEAR(Apart(), 100 + stretch, 0.05f);
    world_->SetGravity(0, 0);
    bob_->body->SetAwake(true);  // it went to sleep at rest, and no gravity wakes nothing
    Frames(180);
    EXPECT_NEAR(Apart(), 100, 0.01f) << "sprung back";
}

TEST_F(PhysicsJointTest, JointsEndWithTheirBodiesAndTheirWorld) {
    CPhysicsObject* ground = Body(0, b2_staticBody, 10, 10);
    CPhysicsObject* first = Body(1, b2_dynamicBody, 15, 10);
    CPhysicsObject* second = Body(2, b2_dynamicBody, 20, 10);
    const int32_t between = world_->CreateDistanceJoint(first, second, 150, 100, 200, 100, false);
    const int32_t pin1 = Revolute(ground, first, 150, 100);
    const int32_t pin2 = Revolute(ground, second, 200, 100);
    // The gear's own bodies are first and second, and it reaches the ground only through the two
    // pins. That is what makes its removal together with the ground worth testing.
    int32_t gear = world_->CreateGearJoint(first, second, pin1, pin2, 2);
    ASSERT_GE(gear, 1);

    // By script: the gear over a pin goes first.
    EXPECT_TRUE(world_->DeleteJoint(pin1));
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    // Four joints less the pin and its gear leaves the distance joint and pin2.
    EXPECT_EQ(world_->Engine().GetJointCount(), 2);

    // With the ground: its pins and the gear over them, which is attached to neither of its bodies.
    const int32_t pin3 = Revolute(ground, first, 150, 100);
    gear = world_->CreateGearJoint(first, second, pin3, pin2, 2);
    ASSERT_GE(gear, 1);
    Frames(2);
    // Box2D destroys the joints attached to a body along with it, but a gear still refers to the
    // joints it couples, so it must go before them. Only the joint between the two moving bodies
    // remains.
    instances_[0]->ReleasePhysicsLink();
    for (int32_t id : {pin2, pin3, gear}) EXPECT_EQ(PhysicsJoint_Find(id), nullptr) << id;
    EXPECT_NE(PhysicsJoint_Find(between), nullptr);
    EXPECT_EQ(world_->Engine().GetJointCount(), 1);
    // Steps on to show that the remaining joint still works once the ground and its pins are gone.
    Frames(10);

    // Ids are never handed out again; the world's end takes the rest.
    const int32_t last = world_->CreateDistanceJoint(first, second, 150, 100, 200, 100, false);
    EXPECT_GT(last, gear);
    // The id lookup does not go through the world, so ids can still be looked up after it has
    // ended, and must then find nothing.
    world_.reset();
    for (int32_t id : {between, last}) EXPECT_EQ(PhysicsJoint_Find(id), nullptr) << id;
}

// What the engine would end the process on, or spread NaN from, is reported and not made or
// written; the world steps on as before.
TEST_F(PhysicsJointTest, ValuesTheEngineCannotTakeAreReported) {
    GroundAnd(15, 10);
    CPhysicsObject* other = Body(2, b2_dynamicBody, 20, 10);
    CPhysicsJoint* revolute = Joint(world_->CreateRevoluteJoint(ground_, bob_, 150, 100, Physics_Radians(-45),
                                                                Physics_Radians(45), true, 0, 0, false, false));
    CPhysicsJoint* distance = Joint(world_->CreateDistanceJoint(ground_, bob_, 100, 100, 150, 100, false));
    CPhysicsJoint* friction = Joint(world_->CreateFrictionJoint(ground_, bob_, 150, 100, 1, 1, false));
    // Box2D requires the second body of each joint under a gear to be dynamic. These two joints
    // differ in that order, so one can carry a gear and the other cannot.
    const int32_t pinned = Revolute(bob_, other, 200, 100);  // its second body is dynamic
    const int32_t grounded = Revolute(other, ground_, 200, 100);  // its second body is the ground
    struct Case {
        const char* name;
        const char* function;
        std::function<int32_t()> act;  // a creation's id; 0 for a write
    };
    CPhysicsObject* a = ground_;
    CPhysicsObject* b = bob_;
    // Some cases break a condition that Box2D asserts, such as a pulley ratio that must exceed its
    // epsilon of about 1.2e-7, which 1e-8 does not. The rest pass NaN or infinity, which ordinary
    // comparisons can let through.
    const Case cases[] = {
        {"one body", "physics_joint_distance_create",
         [&] { return world_->CreateDistanceJoint(b, b, 100, 100, 150, 100, false); }},
        {"one body in a gear", "physics_joint_gear_create",
         [&] { return world_->CreateGearJoint(b, b, pinned, pinned, 1); }},
        {"prismatic limits crossed", "physics_joint_prismatic_create",
         [&] { return world_->CreatePrismaticJoint(a, b, 150, 100, 1, 0, 10, -10, false, 0, 0, false, false); }},
        {"revolute lower limit above the upper", "physics_joint_set_value",
         [&] { return revolute->SetValue(19, 100), 0; }},
        {"revolute upper limit below the lower", "physics_joint_set_value",
         [&] { return revolute->SetValue(20, -100), 0; }},
        {"pulley ratio 0", "physics_joint_pulley_create",
         [&] { return world_->CreatePulleyJoint(a, b, 100, 0, 150, 0, 0, 0, 0, 0, 0, false); }},
        {"pulley ratio below the epsilon", "physics_joint_pulley_create",
         [&] { return world_->CreatePulleyJoint(a, b, 100, 0, 150, 0, 0, 0, 0, 0, 1e-8f, false); }},
        {"pulley ratio negative", "physics_joint_pulley_create",
         [&] { return world_->CreatePulleyJoint(a, b, 100, 0, 150, 0, 0, 0, 0, 0, -1, false); }},
        {"pulley ratio NaN", "physics_joint_pulley_create",
         [&] { return world_->CreatePulleyJoint(a, b, 100, 0, 150, 0, 0, 0, 0, 0, NAN, false); }},
        {"anchor NaN", "physics_joint_distance_create",
         [&] { return world_->CreateDistanceJoint(a, b, NAN, 100, 150, 100, false); }},
        {"rope length infinite", "physics_joint_rope_create",
         [&] { return world_->CreateRopeJoint(a, b, 100, 100, 150, 100, INFINITY, false); }},
        {"motor speed NaN", "physics_joint_revolute_create",
         [&] { return world_->CreateRevoluteJoint(a, b, 150, 100, 0, 0, false, 10, NAN, true, false); }},
        {"limit infinite", "physics_joint_revolute_create",
         [&] { return world_->CreateRevoluteJoint(a, b, 150, 100, -INFINITY, 0, true, 0, 0, false, false); }},
        {"axis NaN", "physics_joint_prismatic_create",
         [&] { return world_->CreatePrismaticJoint(a, b, 150, 100, NAN, 0, 0, 0, false, 0, 0, false, false); }},
        {"gear ratio infinite", "physics_joint_gear_create",
         [&] { return world_->CreateGearJoint(b, other, pinned, pinned, INFINITY); }},
        {"weld frequency NaN", "physics_joint_weld_create",
         [&] { return world_->CreateWeldJoint(a, b, 150, 100, 0, NAN, 0, false); }},
        {"wheel damping ratio infinite", "physics_joint_wheel_create",
         [&] { return world_->CreateWheelJoint(a, b, 150, 100, 0, 1, false, 0, 0, 2, INFINITY, false); }},
        {"length written NaN", "physics_joint_set_value", [&] { return distance->SetValue(15, NAN), 0; }},
        {"frequency written infinite", "physics_joint_set_value",
         [&] { return distance->SetValue(18, INFINITY), 0; }},
        {"gear over a joint whose second body is static", "physics_joint_gear_create",
         [&] { return world_->CreateGearJoint(b, other, pinned, grounded, 1); }},
        {"friction maximum negative", "physics_joint_friction_create",
         [&] { return world_->CreateFrictionJoint(a, b, 150, 100, -1, 0, false); }},
        {"friction maximum written negative", "physics_joint_set_value",
         [&] { return friction->SetValue(24, -1), 0; }},
    };
    for (const Case& c : cases) {
        const int joints = world_->Engine().GetJointCount();
        // A fresh capture for each case, so that a report from an earlier one cannot count for
        // this one.
        ReportCapture capture;
        const int32_t id = c.act();
        // A refused creation gives -1 and a write gives 0, while a joint that was made would have
        // an id of at least 1.
        EXPECT_LE(id, 0) << c.name;
        EXPECT_TRUE(Reported(capture, c.function)) << c.name;
        EXPECT_EQ(world_->Engine().GetJointCount(), joints) << c.name;
    }
    // The refused writes must have left the values from creation: limits of -45 and 45 degrees, a
    // length of 50 pixels and a friction maximum of 1.
    EXPECT_FLOAT_EQ(revolute->GetValue(19), -45);
    EXPECT_FLOAT_EQ(revolute->GetValue(20), 45);
    EXPECT_FLOAT_EQ(distance->GetValue(15), 50);
    EXPECT_FLOAT_EQ(friction->GetValue(24), 1);
    // A NaN that had slipped into a joint would reach the bodies through the solver, so the moving
    // ones are checked after half a second.
    Frames(30);
    for (const CPhysicsObject* body : {bob_, other}) {
        EXPECT_TRUE(body->body->GetPosition().IsValid());
        EXPECT_TRUE(std::isfinite(body->body->GetAngle()));
    }
}

}  // namespace
