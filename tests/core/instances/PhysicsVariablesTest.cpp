/*
 * Checks the phy_* built-in variables against a real Box2D body, going through the same lookup,
 * get and set calls for each. The fixture builds a room with one instance, a physics world and a
 * body, and its helpers turn a variable name into an id and then into a read or a write. Tests
 * usually set one side, the variable or the body, and read the other, which shows the conversion
 * between pixels, metres, degrees and steps. Others remove the room, world or physics object to
 * check what is read or reported then. SetUp and TearDown must mirror each other, since the room,
 * clock and variable table are global.
 */
#include "core/GameWorld.h"

#include "core/datafile/GameData.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/BuiltinGlobals.h"
#include "runtime/ReportCapture.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"
#include "simulation/FrameClock.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// The phy_* rows in their registration order; the last five read the contact being dispatched.
const char* const kPhysicsRows[] = {
    "phy_rotation", "phy_position_x", "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x",
    "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y", "phy_angular_damping", "phy_linear_damping",
    "phy_bullet", "phy_fixed_rotation", "phy_active", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y",
    "phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious",
    "phy_position_yprevious", "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x",
    "phy_col_normal_y",
};
// Subtracted from the 28 rows to get the 23 that depend on a body, which works only while the
// contact rows stay at the end of the list.
constexpr int kContactRows = 5;

const char* const kReadOnlyRows[] = {
    "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic", "phy_kinematic",
    "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious", "phy_collision_points",
    "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y",
};

// One instance of "obj_ball" in a running room whose world is 0.1 metres per pixel, holding a
// dynamic body at (3, 4) metres that is the instance's own.
class PhysicsVariablesTest : public world::GameWorld {
protected:
    // The variable tables must be ready before the lookups, and the room must be started before
    // its first instance can be taken as self_.
    void SetUp() override {
        GameWorld::SetUp();
        Runner_SetBuiltinVariableLists();
        Variable_BuiltIn_Init();
        Value_InitUnset(&result_);
        // The clock is a global that the velocity test changes, so a copy is kept for TearDown to
        // put back.
        savedClock_ = GameSpeedClock;
        ASSERT_TRUE(Load({world::ObjectOf("obj_ball")}, {world::RoomOf({0})}));
        Start();
        self_ = Run_Room->activeList.head;
        ASSERT_NE(self_, nullptr);
        // At 0.1 metres per pixel, the body at (3, 4) metres sits at pixel (30, 40), the figures
        // the position tests expect.
        world_ = std::make_unique<CPhysicsWorld>(0.1f, 60);
        Run_Room->world = world_.get();
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(3, 4);
        body_ = world_->Engine().CreateBody(&definition);
        // The body points back to its instance, and the instance gets the physics object below, so
        // the link can be followed from both ends.
        body_->GetUserData().pointer = reinterpret_cast<uintptr_t>(self_);
        object_ = new CPhysicsObject(body_, world_.get());
        self_->physicsObject = object_;
    }
    // The world takes the physics object with it.
    void TearDown() override {
        // Some tests clear this pointer to act as an instance without physics; it is put back
        // before the world is destroyed.
        if (self_) self_->physicsObject = object_;
        // The room only borrows the world, so its pointer is cleared before the world is freed and
        // the base class tears the room down.
        if (Run_Room) Run_Room->world = nullptr;
        world_.reset();
        GameSpeedClock = savedClock_;
        Value_Free(&result_);
        Variable_BuiltIn_Free();
        GameWorld::TearDown();
    }

    static int32_t Id(const char* name) {
        const int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // Returns a reference to the shared result_, so the value lasts only until the next read. Copy
    // what is needed before calling Get or Real again.
    const RValue& Get(const char* name, int32_t index = ARRAY_NO_INDEX) {
        EXPECT_TRUE(Variable_BuiltIn_Get(self_, Id(name), index, &result_)) << name;
        return result_;
    }
    double Real(const char* name) {
        const RValue& value = Get(name);
        EXPECT_EQ(Value_Kind(&value), VALUE_REAL) << name;
        return value.real;
    }
    // Returns the setter's own answer without checking it, because several tests expect a refusal.
    bool Set(const char* name, double number) {
        RValue value;
        Value_InitReal(&value, number);
        return Variable_BuiltIn_Set(self_, Id(name), ARRAY_NO_INDEX, &value);
    }
    // Reads every row; the indexed ones at index 0.
    void ExpectEveryRowUndefined(int rows) {
        // Index 0 is passed to plain rows too, so one loop can serve both kinds.
        for (int i = 0; i < rows; i++)
            EXPECT_EQ(Value_Kind(&Get(kPhysicsRows[i], 0)), VALUE_UNDEFINED) << kPhysicsRows[i];
    }

    CInstance* self_ = nullptr;
    std::unique_ptr<CPhysicsWorld> world_;
    b2Body* body_ = nullptr;
    CPhysicsObject* object_ = nullptr;
    CFrameClock savedClock_;
    RValue result_;
};

TEST_F(PhysicsVariablesTest, RowsFollowEventDataAndPrecedeTheFrameValues) {
    // The order of ids is fixed here: async_load, event_data, the 28 physics rows, then
    // display_aa. The loop leaves expected one past the last physics row.
    EXPECT_EQ(Id("event_data"), Id("async_load") + 1);
    int32_t expected = Id("event_data") + 1;
    for (const char* name : kPhysicsRows) EXPECT_EQ(Id(name), expected++) << name;
    EXPECT_EQ(Id("display_aa"), expected);
    EXPECT_LT(Id("phy_col_normal_y"), Variable_BuiltIn_InstanceCount());
    // The rows of position .. timeline (53), async_load, event_data, the frame values (3), layer .. (4).
    EXPECT_EQ(Variable_BuiltIn_InstanceCount(), 62 + 28);
}

TEST_F(PhysicsVariablesTest, ReadOnlyRowsHaveNoSetter) {
    for (const char* name : kPhysicsRows) {
        // Names are compared as strings, since the two tables hold separate pointers and equal
        // text need not share an address.
        const bool readOnly = std::find_if(std::begin(kReadOnlyRows), std::end(kReadOnlyRows), [&](const char* row) {
                                  return std::string(row) == name;
                              }) != std::end(kReadOnlyRows);
        EXPECT_EQ(Variable_BuiltIn_IsSettable(Id(name)), !readOnly) << name;
    }
}

TEST_F(PhysicsVariablesTest, WithoutABodyEveryRowIsUndefined) {
    self_->physicsObject = nullptr;
    Run_Room->world = nullptr;
    ExpectEveryRowUndefined(std::size(kPhysicsRows));
    // With a world the contact rows answer; the instance takes part in no contact.
    Run_Room->world = world_.get();
    // The five contact rows are left out of this check because they depend on the world and not on
    // the body.
    ExpectEveryRowUndefined(std::size(kPhysicsRows) - kContactRows);
    EXPECT_EQ(Real("phy_collision_points"), 0);
}

TEST_F(PhysicsVariablesTest, RoomUnitRowsNeedARoomAndItsWorld) {
    CRoom* room = Run_Room;
    Run_Room = nullptr;
    EXPECT_EQ(Value_Kind(&Get("phy_speed")), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(&Get("phy_position_x")), VALUE_UNDEFINED);
    // The body has no fixture yet, so its mass is 0, which differs from the undefined value of the
    // rows that need the room's scale.
    EXPECT_EQ(Real("phy_mass"), 0) << "a body row needs the body alone";
    Run_Room = room;
    Run_Room->world = nullptr;
    EXPECT_EQ(Value_Kind(&Get("phy_com_x")), VALUE_UNDEFINED);
    EXPECT_EQ(Real("phy_rotation"), 0);
}

TEST_F(PhysicsVariablesTest, PositionsAreInRoomPixels) {
    EXPECT_FLOAT_EQ(Real("phy_position_x"), 30);
    EXPECT_FLOAT_EQ(Real("phy_position_y"), 40);
    // 50 pixels become 5 metres. Writing one axis has to carry the other over, because a body's
    // position is set as a pair.
    EXPECT_TRUE(Set("phy_position_x", 50));
    EXPECT_FLOAT_EQ(body_->GetPosition().x, 5);
    EXPECT_FLOAT_EQ(body_->GetPosition().y, 4);
    EXPECT_TRUE(Set("phy_position_y", 20));
    EXPECT_FLOAT_EQ(body_->GetPosition().x, 5);
    EXPECT_FLOAT_EQ(body_->GetPosition().y, 2);
    // The previous position is stored in metres like the body's own, so (1, 2) reads as (10, 20)
    // pixels.
    object_->previousPosition.Set(1, 2);
    EXPECT_FLOAT_EQ(Real("phy_position_xprevious"), 10);
    EXPECT_FLOAT_EQ(Real("phy_position_yprevious"), 20);
}

TEST_F(PhysicsVariablesTest, VelocitiesAreInPixelsPerSecondAndPerStep) {
    g_GameData.version2 = false;
    Run_Room->speed = 60;
    // 6 metres per second is 60 pixels per second, which at 60 steps per second is 1 pixel per
    // step.
    body_->SetLinearVelocity(b2Vec2(6, 0));
    EXPECT_EQ(Real("phy_speed_x"), 1);
    EXPECT_EQ(Real("phy_linear_velocity_x"), 60);
    EXPECT_EQ(Real("phy_speed"), 1);
    // In the other direction, 2 pixels per step times 60 steps times 0.1 metres gives 12 metres
    // per second.
    EXPECT_TRUE(Set("phy_speed_y", 2));
    EXPECT_FLOAT_EQ(body_->GetLinearVelocity().x, 6) << "the other axis is kept";
    EXPECT_FLOAT_EQ(body_->GetLinearVelocity().y, 12);
    EXPECT_TRUE(Set("phy_linear_velocity_x", -30));
    EXPECT_FLOAT_EQ(body_->GetLinearVelocity().x, -3);
    EXPECT_FLOAT_EQ(body_->GetLinearVelocity().y, 12);
    // The x velocity of -3 metres per second is now -0.5 pixels per step and y is 2, and the speed
    // is the length of that vector.
    EXPECT_FLOAT_EQ(Real("phy_speed"), std::sqrt(0.5f * 0.5f + 2.0f * 2.0f));

    // Version-2 games step at the game-speed clock's rate, whatever the room's speed.
    g_GameData.version2 = true;
    // At 30 steps per second the unchanged 12 metres per second becomes 4 pixels per step, and
    // writing 1 gives 3 metres per second.
    GameSpeedClock.SetFPS(30);
    EXPECT_FLOAT_EQ(Real("phy_speed_y"), 4);
    EXPECT_TRUE(Set("phy_speed_x", 1));
    EXPECT_FLOAT_EQ(body_->GetLinearVelocity().x, 3);
}

TEST_F(PhysicsVariablesTest, AnglesAreInDegrees) {
    EXPECT_TRUE(Set("phy_rotation", 90));
    // Compared exactly, so the setter has to convert with this same single-precision value of pi
    // and in a way that rounds alike.
    EXPECT_EQ(body_->GetAngle(), 90 * 3.1415927f / 180);
    EXPECT_FLOAT_EQ(body_->GetPosition().x, 3) << "the position is kept";
    EXPECT_FLOAT_EQ(Real("phy_rotation"), 90);
    EXPECT_TRUE(Set("phy_angular_velocity", 180));
    EXPECT_EQ(body_->GetAngularVelocity(), 3.1415927f);
    EXPECT_FLOAT_EQ(Real("phy_angular_velocity"), 180);

    // A static body turns to a new angle but keeps no angular velocity.
    body_->SetType(b2_staticBody);
    // The write still reports success although Box2D ignores velocities on static bodies.
    EXPECT_TRUE(Set("phy_angular_velocity", 90));
    EXPECT_EQ(body_->GetAngularVelocity(), 0);
    EXPECT_TRUE(Set("phy_rotation", 45));
    EXPECT_FLOAT_EQ(Real("phy_rotation"), 45);
}

TEST_F(PhysicsVariablesTest, EveryMoveWakesTheBody) {
    const char* const rows[] = {"phy_position_x", "phy_position_y", "phy_rotation", "phy_angular_velocity",
                                "phy_linear_velocity_x", "phy_speed_y"};
    for (const char* name : rows) {
        // Box2D does not wake a body for a zero velocity or for a changed transform, so writing 0
        // shows that the setters do the waking themselves.
        body_->SetAwake(false);
        ASSERT_EQ(Real("phy_sleeping"), 1);
        EXPECT_TRUE(Set(name, 0)) << name;
        EXPECT_EQ(Real("phy_sleeping"), 0) << name << " 0 wakes the body";
    }
}

TEST_F(PhysicsVariablesTest, SwitchesSetAboveOneHalf) {
    struct Case {
        const char* name;
        // Reads the engine's own flag, so the written state is checked apart from the variable's
        // getter.
        bool (b2Body::*read)() const;
    };
    const Case cases[] = {
        {"phy_bullet", &b2Body::IsBullet},
        {"phy_fixed_rotation", &b2Body::IsFixedRotation},
        {"phy_active", &b2Body::IsEnabled},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Set(c.name, 0.51));
        EXPECT_TRUE((body_->*c.read)()) << c.name;
        EXPECT_EQ(Real(c.name), 1) << c.name;
        // Exactly 0.5 counts as off; the value has to be greater, as 0.51 is.
        EXPECT_TRUE(Set(c.name, 0.5));
        EXPECT_FALSE((body_->*c.read)()) << c.name;
        EXPECT_EQ(Real(c.name), 0) << c.name;
    }
}

TEST_F(PhysicsVariablesTest, BodyKindAndSleep) {
    struct Case {
        b2BodyType type;
        double dynamic, kinematic;
    };
    const Case cases[] = {{b2_staticBody, 0, 0}, {b2_kinematicBody, 0, 1}, {b2_dynamicBody, 1, 0}};
    for (const Case& c : cases) {
        body_->SetType(c.type);
        EXPECT_EQ(Real("phy_dynamic"), c.dynamic) << c.type;
        EXPECT_EQ(Real("phy_kinematic"), c.kinematic) << c.type;
    }
    body_->SetAwake(true);
    EXPECT_EQ(Real("phy_sleeping"), 0);
    body_->SetAwake(false);
    EXPECT_EQ(Real("phy_sleeping"), 1);
}

// A disc of radius 0.5 m centred 1 m to the right of the body's origin.
TEST_F(PhysicsVariablesTest, MassAndInertiaOfAnOffCentreShape) {
    b2CircleShape circle;
    circle.m_p.Set(1, 0);
    circle.m_radius = 0.5f;
    // Density 2 times the area pi * 0.25 gives a mass of about 1.571. The fixture also moves the
    // centre of mass to (4, 4) metres, which reads as pixel (40, 40).
    body_->CreateFixture(&circle, 2);
    const float mass = 2 * b2_pi * 0.25f;
    EXPECT_FLOAT_EQ(Real("phy_mass"), mass);
    // About the origin: the disc's own inertia plus mass times the squared offset, counted once.
    EXPECT_FLOAT_EQ(Real("phy_inertia"), body_->GetInertia());
    // The disc's own part is r * r / 2 = 0.125 and the squared offset is 1, so the result is the
    // mass times 1.125, about 1.767.
    EXPECT_FLOAT_EQ(Real("phy_inertia"), mass * (0.25f / 2 + 1));
    EXPECT_FLOAT_EQ(Real("phy_com_x"), 40);
    EXPECT_FLOAT_EQ(Real("phy_com_y"), 40);
}

TEST_F(PhysicsVariablesTest, Damping) {
    EXPECT_TRUE(Set("phy_linear_damping", 0.25));
    EXPECT_TRUE(Set("phy_angular_damping", 2));
    // Damping has no unit to convert, and 0.25 is exact in single precision, so plain equality
    // holds.
    EXPECT_EQ(Real("phy_linear_damping"), 0.25);
    EXPECT_EQ(Real("phy_angular_damping"), 2);
}

// Values that would spread NaN through the world or stop the engine are refused with a report,
// and the body keeps what it had.
TEST_F(PhysicsVariablesTest, ValuesTheEngineCannotTakeAreRefused) {
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"phy_position_x", NAN},        {"phy_position_y", INFINITY},
        {"phy_rotation", NAN},          {"phy_angular_velocity", -INFINITY},
        {"phy_linear_velocity_x", NAN}, {"phy_speed_y", 3e38},  // finite, but not in metres per second
        {"phy_linear_damping", -1},     {"phy_angular_damping", NAN},
    };
    // Non-zero starting values make an overwritten damping distinguishable from one that was kept.
    body_->SetLinearDamping(0.5f);
    body_->SetAngularDamping(0.5f);
    for (const Case& c : cases) {
        // A fresh capture per case keeps an earlier report from satisfying a later check. The body
        // is not reset between cases, so one wrongly accepted value would also fail the cases
        // after it.
        ReportCapture capture;
        EXPECT_FALSE(Set(c.name, c.value)) << c.name << " = " << c.value;
        EXPECT_TRUE(world::Contains(capture.Lines(), std::string("Invalid value passed to ") + c.name)) << c.name;
        EXPECT_EQ(body_->GetPosition(), b2Vec2(3, 4)) << c.name;
        EXPECT_EQ(body_->GetAngle(), 0) << c.name;
        EXPECT_EQ(body_->GetLinearVelocity(), b2Vec2(0, 0)) << c.name;
        EXPECT_EQ(body_->GetAngularVelocity(), 0) << c.name;
        EXPECT_EQ(body_->GetLinearDamping(), 0.5f) << c.name;
        EXPECT_EQ(body_->GetAngularDamping(), 0.5f) << c.name;
    }
}

TEST_F(PhysicsVariablesTest, SettersWithoutPhysicsReport) {
    self_->physicsObject = nullptr;
    for (const char* name : kPhysicsRows) {
        // Read-only rows have no setter that could give this report.
        if (!Variable_BuiltIn_IsSettable(Id(name))) continue;
        ReportCapture capture;
        EXPECT_FALSE(Set(name, 1)) << name;
        EXPECT_TRUE(world::Contains(capture.Lines(), "Can not set the physics property for object \"obj_ball\", as "
                                                     "physics have not been enabled for this object."))
            << name;
    }
}

TEST_F(PhysicsVariablesTest, RoomUnitSettersNeedARoomThenItsWorld) {
    const char* const rows[] = {"phy_position_x",        "phy_position_y", "phy_linear_velocity_x",
                                "phy_linear_velocity_y", "phy_speed_x",    "phy_speed_y"};
    // The body is missing throughout, so the report that appears shows which condition is tested
    // first: room, then world, then body.
    self_->physicsObject = nullptr;
    CRoom* room = Run_Room;
    for (const char* name : rows) {
        ReportCapture capture;
        Run_Room = nullptr;
        EXPECT_TRUE(Set(name, 1)) << name << ": nothing to do without a room";
        EXPECT_TRUE(capture.Lines().empty()) << name;
        Run_Room = room;
        // The world can be cleared only once the room pointer is back. The single report must then
        // be about the room and not about the object.
        Run_Room->world = nullptr;
        EXPECT_FALSE(Set(name, 1)) << name;
        ASSERT_EQ(capture.Lines().size(), 1u) << name << ": the world is looked for before the body";
        EXPECT_TRUE(world::Contains(capture.Lines(),
                                    "Can not set any physics properties as physics has not been in this room."))
            << capture.Lines()[0];
    }
}

TEST_F(PhysicsVariablesTest, OutsideACollisionEventThereIsNoContact) {
    EXPECT_EQ(Real("phy_collision_points"), 0);
    const char* const indexed[] = {"phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y"};
    for (const char* name : indexed) {
        // A valid index without a contact succeeds but yields an unset value, unlike the undefined
        // value a missing body gives; an index of -1 fails with a report.
        EXPECT_EQ(Value_Kind(&Get(name, 0)), VALUE_UNSET) << name;
        ReportCapture capture;
        EXPECT_FALSE(Variable_BuiltIn_Get(self_, Id(name), -1, &result_)) << name;
        EXPECT_TRUE(world::Contains(capture.Lines(), std::string("Invalid index passed to ") + name + " -1")) << name;
    }
}

}  // namespace
