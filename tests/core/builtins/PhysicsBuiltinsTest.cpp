// The physics builtins called by name in a room of boxes, a ground and a hinge: the registration
// table, the world's creation over an existing world, binding to targets, overlaps, joints between
// named instances, particle data in buffers, and every report of a missing room, world, body,
// fixture or joint with the result that goes with it.
#include "core/BuiltinWorld.h"

#include "core/builtins/PhysicsBuiltins.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/ReportCapture.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/values/Conversions.h"
#include "simulation/physics/PhysicsFixture.h"
#include "simulation/physics/PhysicsJoint.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include <box2d/b2_joint.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// The values are positions in the object list that SetUp loads, so kBox is 0 and kPlain is 3.
// Builtins take them as object targets, and a change to the order here must be made in the Load
// call too.
enum : int32_t { kBox, kGround, kHinge, kPlain };
// Instance ids follow the order of the room's entries, from 100001 for the first box to 100005 for
// the plain instance. Moving an entry in RoomAt shifts these ids and breaks the tests that name an
// instance.
constexpr int32_t kFirstBox = 100001, kSecondBox = 100002, kGroundId = 100003, kHingeId = 100004, kPlainId = 100005;
// Infinity compares equal to itself, so a table row can expect it with a plain EXPECT_EQ. NaN
// could not serve here, as it never equals itself.
constexpr double kUndefined = std::numeric_limits<double>::infinity();  // the answer is not written

// Two boxes at (100, 100) and (200, 100), a ground at (150, 300), a hinge at (300, 100) and an
// instance that is never bound, at (400, 100).
class PhysicsBuiltinsTest : public world::BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        // A failed load returns from SetUp at once as a fatal failure, so Start is not reached and
        // gtest skips the test body. TearDown still runs.
        ASSERT_TRUE(Load({world::ObjectOf("obj_box"), world::ObjectOf("obj_ground"), world::ObjectOf("obj_hinge"),
                          world::ObjectOf("obj_plain")},
                         {world::RoomAt({{kBox, 100, 100},
                                         {kBox, 200, 100},
                                         {kGround, 150, 300},
                                         {kHinge, 300, 100},
                                         {kPlain, 400, 100}})}));
        Start();
    }
    void TearDown() override {
        // No test deletes the fixtures it creates, so they are all dropped here, before the base
        // class takes down the rest.
        PhysicsFixture_DeleteAll();
        BuiltinWorld::TearDown();
    }

    static CInstance* Instance(int32_t id) { return Instance_FindById(id); }
    // Reads through Run_Room on each call, so the room must be set. The result is null until
    // physics_world_create has run, and also after a test has deleted the world by hand.
    CPhysicsWorld* World() const { return Run_Room->world; }
    // A world of 0.1 metres per pixel.
    void MakeWorld() { Call("physics_world_create", {0.1}); }
    // A box fixture of the half sizes, bound to the target: the bound-fixture id.
    double BindBox(double target, double halfSize = 8, double density = 1) {
        // Needs a world already, because setting the box shape without one is reported. Each call
        // makes a new fixture and leaves it in place, so binding twice to the same instance adds a
        // second fixture to its body.
        const double fixture = Real("physics_fixture_create", {});
        Call("physics_fixture_set_box_shape", {fixture, halfSize, halfSize});
        Call("physics_fixture_set_density", {fixture, density});
        // The id counts the fixtures of one instance from 0, so the same number can come back for
        // different instances. For an object target it is the id given on the last instance bound.
        return Real("physics_fixture_bind", {fixture, target});
    }
    // The answer of a call in self's event: a real, or kUndefined when nothing was written.
    double Answer(const char* name, std::initializer_list<double> reals, TVObjectBase* self = nullptr) {
        const RValue& answer = Call(name, reals, self);
        // The kind is checked before the real is read. A builtin that only acts leaves no real
        // behind, and this is how a test tells "answered nothing" from an answer of 0 or -1.
        return Value_Kind(&answer) == VALUE_REAL ? answer.real : kUndefined;
    }
    // A call with other as well as self, as a collision event or a with-statement makes it.
    const RValue& CallWithOther(const char* name, std::initializer_list<double> reals, TVObjectBase* self,
                                TVObjectBase* other) {
        int32_t id = -1;
        // The check is non-fatal because gtest's ASSERT macros can only be used in functions that
        // return void, and this one returns a reference.
        EXPECT_TRUE(Code_Function_IndexOf(name, &id));
        // Sized in full before the loop, because pointers to the elements are collected as they
        // are filled. Growing the vector on the way would move the elements and leave the earlier
        // pointers dangling.
        std::vector<RValue> args(reals.size());
        std::vector<RValue*> pointers;
        size_t i = 0;
        for (double real : reals) {
            Value_InitReal(&args[i], real);
            pointers.push_back(&args[i++]);
        }
        // result_ is handed over as the place for the answer, so a caller should read the returned
        // reference before it makes another call.
        return VM_CallBuiltin(self, other, result_, int(args.size()), id, pointers.data());
    }
};

TEST_F(PhysicsBuiltinsTest, TheNinetyEightNamesAreRegisteredInOrderWithTheirCounts) {
    // Both the order and the argument counts are part of the check, so a builtin that is added,
    // moved or given another argument needs the same change at the same place in this table.
    const Registration expected[] = {
        {"physics_world_create", 1}, {"physics_world_gravity", 2}, {"physics_world_update_speed", 1},
        {"physics_world_update_iterations", 1}, {"physics_world_draw_debug", 1}, {"physics_pause_enable", 1},
        {"physics_fixture_create", 0}, {"physics_fixture_set_kinematic", 1}, {"physics_fixture_set_awake", 2},
        {"physics_fixture_set_density", 2}, {"physics_fixture_set_restitution", 2},
        {"physics_fixture_set_friction", 2}, {"physics_fixture_set_collision_group", 2},
        {"physics_fixture_set_sensor", 2}, {"physics_fixture_set_linear_damping", 2},
        {"physics_fixture_set_angular_damping", 2}, {"physics_fixture_set_circle_shape", 2},
        {"physics_fixture_set_box_shape", 3}, {"physics_fixture_set_edge_shape", 5},
        {"physics_fixture_set_polygon_shape", 1}, {"physics_fixture_set_chain_shape", 2},
        {"physics_fixture_add_point", 3}, {"physics_fixture_bind", 2}, {"physics_fixture_bind_ext", 4},
        {"physics_fixture_delete", 1}, {"physics_apply_force", 4}, {"physics_apply_impulse", 4},
        {"physics_apply_local_force", 4}, {"physics_apply_local_impulse", 4}, {"physics_apply_angular_impulse", 1},
        {"physics_apply_torque", 1}, {"physics_mass_properties", 4}, {"physics_get_density", 1},
        {"physics_get_friction", 1}, {"physics_get_restitution", 1}, {"physics_set_density", 2},
        {"physics_set_friction", 2}, {"physics_set_restitution", 2}, {"physics_draw_debug", 0},
        {"physics_test_overlap", 4}, {"physics_remove_fixture", 2}, {"physics_joint_distance_create", 7},
        {"physics_joint_rope_create", 8}, {"physics_joint_revolute_create", 11},
        {"physics_joint_prismatic_create", 13}, {"physics_joint_pulley_create", 12},
        {"physics_joint_wheel_create", 12}, {"physics_joint_weld_create", 8}, {"physics_joint_friction_create", 7},
        {"physics_joint_gear_create", 5}, {"physics_joint_enable_motor", 2}, {"physics_joint_get_value", 2},
        {"physics_joint_set_value", 3}, {"physics_joint_delete", 1}, {"physics_particle_create", 8},
        {"physics_particle_delete", 1}, {"physics_particle_delete_region_circle", 3},
        {"physics_particle_delete_region_box", 4}, {"physics_particle_delete_region_poly", 1},
        {"physics_particle_set_flags", 2}, {"physics_particle_set_category_flags", 2}, {"physics_particle_draw", 4},
        {"physics_particle_draw_ext", 9}, {"physics_particle_count", 0}, {"physics_particle_get_data", 2},
        {"physics_particle_get_data_particle", 3}, {"physics_particle_get_max_count", 0},
        {"physics_particle_get_radius", 0}, {"physics_particle_get_density", 0},
        {"physics_particle_get_damping", 0}, {"physics_particle_get_gravity_scale", 0},
        {"physics_particle_set_max_count", 1}, {"physics_particle_set_radius", 1},
        {"physics_particle_set_density", 1}, {"physics_particle_set_damping", 1},
        {"physics_particle_set_gravity_scale", 1}, {"physics_particle_group_begin", 12},
        {"physics_particle_group_circle", 2}, {"physics_particle_group_box", 3}, {"physics_particle_group_polygon", 1},
        {"physics_particle_group_add_point", 3}, {"physics_particle_group_end", 0}, {"physics_particle_group_join", 2},
        {"physics_particle_group_delete", 1}, {"physics_particle_group_count", 1},
        {"physics_particle_group_get_data", 3}, {"physics_particle_group_get_mass", 1},
        {"physics_particle_group_get_inertia", 1}, {"physics_particle_group_get_centre_x", 1},
        {"physics_particle_group_get_centre_y", 1}, {"physics_particle_group_get_vel_x", 1},
        {"physics_particle_group_get_vel_y", 1}, {"physics_particle_group_get_ang_vel", 1},
        {"physics_particle_group_get_x", 1}, {"physics_particle_group_get_y", 1},
        {"physics_particle_group_get_angle", 1}, {"physics_particle_set_group_flags", 2},
        {"physics_particle_get_group_flags", 1},
    };
    // Guards the table itself: a row lost in an edit stops the test here, before expected[97] is
    // read below.
    ASSERT_EQ(std::size(expected), 98u);
    ExpectRegisteredOnceInOrder(expected);
    int32_t first = -1, last = -1;
    ASSERT_TRUE(Code_Function_IndexOf(expected[0].name, &first));
    ASSERT_TRUE(Code_Function_IndexOf(expected[97].name, &last));
    // Ninety-eight consecutive ids run from first to first + 97. One foreign builtin registered
    // between them would make the difference 98, even with the names still in the right order.
    EXPECT_EQ(last - first, 97) << "nothing else is registered among them";
}

// Sets every property to something other than its starting value before the second creation, so
// that what is kept and what is reset can be told apart afterwards.
TEST_F(PhysicsBuiltinsTest, CreatingOverAWorldKeepsItsBodiesAndJointsAndTakesOnlyScaleAndSpeed) {
    MakeWorld();
    CPhysicsWorld* world = World();
    ASSERT_NE(world, nullptr);
    EXPECT_FLOAT_EQ(world->Scale(), 0.1f);
    EXPECT_EQ(world->UpdateSpeed(), Run_Room->GameSpeed());
    // The object target gives both boxes a body. With the hinge bound next, that makes the three
    // bodies counted at the end.
    BindBox(kBox);
    BindBox(kHinge);
    const double joint =
        Real("physics_joint_revolute_create", {kFirstBox, kHingeId, 300, 100, 0, 0, 0, 0, 0, 0, 0});
    // A failed creation answers -1, so this also proves that there is a joint for the second
    // creation to keep.
    ASSERT_GE(joint, 1);
    Call("physics_world_gravity", {1, 5});
    // Doubled so that it differs from the room's game speed. Without this, the later check that
    // the speed went back would pass even if nothing had touched it.
    Call("physics_world_update_speed", {Run_Room->GameSpeed() * 2.0});
    // The engine's own pointer is remembered, so a body that was destroyed and built again does
    // not pass for the one that was kept.
    const b2Body* body = Instance(kFirstBox)->physicsObject->body;

    // The second call passes half the scale, 0.05 against 0.1, so the new value is visible on the
    // world that stays.
    Call("physics_world_create", {0.05});
    EXPECT_EQ(World(), world) << "the same world";
    EXPECT_FLOAT_EQ(world->Scale(), 0.05f);
    EXPECT_EQ(world->UpdateSpeed(), Run_Room->GameSpeed()) << "the game speed again";
    // Gravity was set by hand and stays, while the update speed, also set by hand, has gone back.
    // Both components are whole numbers that a float holds exactly, so an exact comparison is
    // fine.
    EXPECT_EQ(world->Engine().GetGravity(), b2Vec2(1, 5));
    ASSERT_NE(Instance(kFirstBox)->physicsObject, nullptr);
    EXPECT_EQ(Instance(kFirstBox)->physicsObject->body, body);
    EXPECT_EQ(world->Engine().GetBodyCount(), 3);
    EXPECT_NE(PhysicsJoint_Find(int32_t(joint)), nullptr);
    EXPECT_EQ(world->Engine().GetJointCount(), 1);
}

TEST_F(PhysicsBuiltinsTest, BindingToAnObjectBindsEachLiveInstanceAndAnswersTheLastId) {
    MakeWorld();
    {
        ReportCapture capture;
        // Both boxes receive their first fixture, each with id 0, so the answer alone does not
        // show that two bindings took place. The fixture counts further down do.
        EXPECT_EQ(BindBox(kBox), 0);
        // Binding to one box by its id puts the two boxes out of step, with one fixture on the
        // first and two on the second. The next binding to the object then shows whose id is
        // answered.
        EXPECT_EQ(BindBox(kSecondBox), 1) << "the second box's next id";
        EXPECT_TRUE(capture.Lines().empty());
    }
    // The first box gets id 1 and the second gets id 2. An answer of 1 would mean that the first
    // instance's id came back.
    EXPECT_EQ(BindBox(kBox), 2) << "the id bound on the last instance, the second box";
    EXPECT_EQ(Instance(kFirstBox)->physicsObject->fixtures.size(), 2u);
    EXPECT_EQ(Instance(kSecondBox)->physicsObject->fixtures.size(), 3u);

    // Destroyed, deactivated and deferred instances are passed over; with none left, -1.
    double next = 2;
    // The cast gives the braced list a single element type, which the range-based for needs to
    // deduce it. The flags are tried one at a time, so each must be enough by itself to have an
    // instance passed over.
    for (uint32_t flag : {INSTANCE_FLAG_DESTROYED, INSTANCE_FLAG_DEACTIVATED, uint32_t(0x100000)}) {
        Instance(kSecondBox)->instanceFlags |= flag;
        // Only the first box is left to bind. It holds two fixtures before the loop, so the three
        // passes answer 2, 3 and 4, and next carries the count from one pass to the following one.
        EXPECT_EQ(BindBox(kBox), next++) << flag << ": the first box's next id";
        Instance(kFirstBox)->instanceFlags |= flag;
        // With both boxes flagged there is nothing to bind to, and the answer is -1 rather than an
        // id from an earlier binding.
        EXPECT_EQ(BindBox(kBox), -1) << flag;
        // Cleared on both boxes before the next pass, which would otherwise find them passed over
        // because of the previous flag.
        Instance(kFirstBox)->instanceFlags &= ~flag;
        Instance(kSecondBox)->instanceFlags &= ~flag;
    }
    // Still the three fixtures from before the loop, which shows that the flagged box was really
    // skipped and not merely left out of the answer.
    EXPECT_EQ(Instance(kSecondBox)->physicsObject->fixtures.size(), 3u);
    // The first id is 0 although the boxes have many fixtures by now, since the numbering belongs
    // to the instance.
    EXPECT_EQ(BindBox(kPlainId), 0) << "an instance id binds that instance";
}

TEST_F(PhysicsBuiltinsTest, OverlapWithSelfTestsTheBodyAgainstItselfInPlace) {
    MakeWorld();
    BindBox(kBox);
    // With a half size of 40 around (150, 300), the ground covers y from 260 to 340. The overlap
    // checks below depend on these edges.
    BindBox(kGround, 40);
    CInstance* box = Instance(kFirstBox);
    // The arguments are the position and angle to try, then the target, where -1 means the calling
    // instance. The body is tried against its own present place, so the box overlaps itself at
    // (100, 100).
    EXPECT_EQ(Real("physics_test_overlap", {100, 100, 0, -1}, box), 1) << "where it is";
    // The tried position is 300 pixels away on both axes from where the body really is, so it does
    // not meet itself. This would answer 1 if the body were moved before the comparison.
    EXPECT_EQ(Real("physics_test_overlap", {400, 400, 45, -1}, box), 0) << "far from itself";
    // The box has a half size of 8, so at y 290 it spans 282 to 298, inside the ground's 260 to
    // 340.
    EXPECT_EQ(Real("physics_test_overlap", {150, 290, 0, kGround}, box), 1) << "on the ground";
    // At y 200 the box reaches down to 208, which leaves 52 pixels to the ground's top edge at
    // 260.
    EXPECT_EQ(Real("physics_test_overlap", {150, 200, 0, kGround}, box), 0) << "above the ground";
    EXPECT_EQ(Real("physics_test_overlap", {100, 100, 0, kSecondBox}, box), 0) << "an instance without a body";
}

TEST_F(PhysicsBuiltinsTest, JointsNameTheirInstancesAsTheRuntimeDoes) {
    MakeWorld();
    BindBox(kBox);
    BindBox(kGround, 40);
    BindBox(kHinge);
    // Columns a and b are the instance arguments as a script would pass them, and bodyA and bodyB
    // are the instance ids they must resolve to under the row's self and other.
    struct Case {
        const char* what;
        double a, b;
        TVObjectBase* self;
        TVObjectBase* other;
        int32_t bodyA, bodyB;
    } cases[] = {
        {"ids", kHingeId, kGroundId, nullptr, nullptr, kHingeId, kGroundId},
        {"self and other", -1, -2, Instance(kHingeId), Instance(kGroundId), kHingeId, kGroundId},
        {"an object's first instance", kBox, kHinge, nullptr, nullptr, kFirstBox, kHingeId},
    };
    for (const Case& c : cases) {
        const RValue& answer = CallWithOther("physics_joint_distance_create", {c.a, c.b, 0, 0, 10, 10, 0}, c.self,
                                             c.other);
        // Fatal, because the real is read on the following line and means something only when a
        // real was answered.
        ASSERT_EQ(Value_Kind(&answer), VALUE_REAL) << c.what;
        const CPhysicsJoint* joint = PhysicsJoint_Find(int32_t(answer.real));
        ASSERT_NE(joint, nullptr) << c.what;
        // Goes from the engine's joint back to the instance, so the order is checked as well: the
        // first instance named must be body A and the second body B.
        EXPECT_EQ(Physics_InstanceOf(joint->joint->GetBodyA())->id, c.bodyA) << c.what;
        EXPECT_EQ(Physics_InstanceOf(joint->joint->GetBodyB())->id, c.bodyB) << c.what;
    }

    // One number lies in the range of instance ids but belongs to no instance, and the other is an
    // object index beyond the four loaded. Both are reported in the same words.
    for (double missing : {123456.0, 99.0}) {
        // Made afresh in each pass, so the lines compared at its end come only from that pass's
        // two calls.
        ReportCapture capture;
        EXPECT_EQ(Real("physics_joint_weld_create", {kHingeId, missing, 0, 0, 0, 0, 0, 0}), -1);
        EXPECT_EQ(Real("physics_joint_weld_create", {missing, kHingeId, 0, 0, 0, 0, 0, 0}), -1);
        // The cast to int matters, because std::to_string of a double would give "123456.000000"
        // instead of "123456".
        const std::string text = "ERROR!!! :: Unable to find instance: " + std::to_string(int(missing)) + "\n";
        // The missing instance is tried in second place and then in first. Each call must give
        // exactly one line, with the hinge on the other side causing none.
        EXPECT_EQ(capture.Lines(), (std::vector<std::string>{text, text}));
    }
}

TEST_F(PhysicsBuiltinsTest, ParticleDataIsWrittenIntoTheBufferAndAnswersMinusOne) {
    MakeWorld();
    // The order of creation fixes the indices used below: this particle at (10, 20) is 0 and the
    // next one at (30, 40) is 1.
    Call("physics_particle_create", {0, 10, 20, 0, 0, 0xFFFFFF, 1, 0});
    Call("physics_particle_create", {0, 30, 40, 0, 0, 0xFFFFFF, 1, 0});
    Call("physics_particle_set_radius", {1});
    // The last argument, 3, is the category given to the group's particles, and it is read back
    // from the buffer near the end of the test.
    Call("physics_particle_group_begin", {0, 0, 200, 200, 0, 0, 0, 0, 0xFF, 1, 1, 3});
    Call("physics_particle_group_box", {4, 4, 0});
    const double group = Real("physics_particle_group_end", {});
    const double groupCount = Real("physics_particle_group_count", {group});
    // Without this, an empty group would let the loop over its categories pass with nothing
    // checked.
    ASSERT_GT(groupCount, 0);
    const double buffer = Real("buffer_create", {256, 1, 1});
    constexpr double kBufferF32 = 8, kPosition = 2;

    // The answer is -1 on success too, and the calls with a wrong buffer below answer the same.
    // Only the written data and the reports tell the two apart.
    EXPECT_EQ(Real("physics_particle_get_data", {buffer, kPosition}), -1);
    // Writing leaves the buffer's position at 0, so the reads that follow start at the first value
    // without a seek.
    EXPECT_EQ(Real("buffer_tell", {buffer}), 0) << "the position stays";
    // Each particle gives x and then y, in order of index, so the two single particles come first.
    // The group's particles were made later and follow them, and are not read here.
    const double read[] = {10, 20, 30, 40};
    // The tolerance allows for positions that pass through a scale of 0.1 in single precision and
    // back to pixels.
    for (double expected : read) EXPECT_NEAR(Real("buffer_read", {buffer, kBufferF32}), expected, 1e-4);

    // The four reads moved the position forward, so it is set back before the next write and read.
    Call("buffer_seek", {buffer, 0, 0});
    EXPECT_EQ(Real("physics_particle_get_data_particle", {1, buffer, kPosition}), -1);
    // The start of the buffer held 10 from the previous write. Reading 30 proves that particle 1
    // was written there by itself, with no gap left for particle 0.
    EXPECT_NEAR(Real("buffer_read", {buffer, kBufferF32}), 30, 1e-4);

    Call("buffer_seek", {buffer, 0, 0});
    EXPECT_EQ(Real("physics_particle_group_get_data", {group, buffer, 16}), -1);
    // One value is read for each particle in the group, and each must be the 3 passed to
    // physics_particle_group_begin.
    for (int i = 0; i < int(groupCount); i++) EXPECT_EQ(Value_ToReal(&Call("buffer_read", {buffer, 6})), 3) << "its category";

    // Starts only now, so the three lines expected below can come from nothing but the calls with
    // the wrong buffer.
    ReportCapture capture;
    // Only one buffer was created, so the next number names none. The group call below passes a
    // valid group, which leaves the buffer as its only fault.
    EXPECT_EQ(Real("physics_particle_get_data", {buffer + 1, kPosition}), -1);
    EXPECT_EQ(Real("physics_particle_group_get_data", {group, buffer + 1, kPosition}), -1);
    EXPECT_EQ(Real("physics_particle_get_data_particle", {0, buffer + 1, kPosition}), -1);
    const std::string illegal = "ERROR!!! :: Illegal Buffer Index\n";
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{illegal, illegal, illegal}));
    Call("buffer_delete", {buffer});
}

TEST_F(PhysicsBuiltinsTest, ARegionPolygonComesFromAListOfCoordinates) {
    MakeWorld();
    // This particle lies inside the square from (0, 0) to (50, 50) that the list will describe,
    // and the next one at (100, 100) lies outside it.
    Call("physics_particle_create", {0, 10, 10, 0, 0, 0xFFFFFF, 1, 0});
    Call("physics_particle_create", {0, 100, 100, 0, 0, 0xFFFFFF, 1, 0});
    const double list = Real("ds_list_create", {});
    {
        ReportCapture capture;
        Call("physics_particle_delete_region_poly", {list});
        EXPECT_TRUE(capture.Lines().empty()) << "an empty list does nothing";
        // Only one list exists, so the number after it names none. The one line expected also
        // confirms that the empty list before it added nothing.
        Call("physics_particle_delete_region_poly", {list + 1});
        EXPECT_EQ(capture.Lines(),
                  (std::vector<std::string>{"ERROR!!! :: Data structure with index does not exist.\n"}));
    }
    // The values are read in pairs as the corners (0, 0), (50, 0), (50, 50) and (0, 50). The ninth
    // value, 7, has no partner, and the test shows that such a leftover does not spoil the region.
    for (double value : {0.0, 0.0, 50.0, 0.0, 50.0, 50.0, 0.0, 50.0, 7.0}) Call("ds_list_add", {list, value});
    Call("physics_particle_delete_region_poly", {list});
    // The count is taken after a step, which gives the engine the chance to drop the deleted
    // particle.
    World()->Step(60, false);
    EXPECT_EQ(Real("physics_particle_count", {}), 1) << "the particle inside went";
    Call("ds_list_destroy", {list});
}

// Each report with the functions that make it and what they answer then: the room has no world
// (the caller has no body) unless the row says otherwise.
TEST_F(PhysicsBuiltinsTest, EveryMissingThingIsReportedWithItsTextAndResult) {
    // kNoRoom clears Run_Room for the call, kNoWorld leaves the room as it is without a world, and
    // kWorld makes a world in which the ground alone has a body.
    enum Setting { kNoRoom, kNoWorld, kWorld };
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        Setting setting;
        // The row does not own its text. It points into nw, into a string held by pw or at a
        // literal, so those strings must outlive the table and stay where they are.
        const char* text;
        double result;
    };
    const std::string nw = "The current room does not have a physics world representation";
    const char* kNR = "No room is available to create a physics world for";
    const char* kNB = "The instance does not have an associated physics representation";
    const char* kNF = "The physics fixture does not exist";
    const char* kCB = "Cannot bind a fixture if no physics world exists for the current room";
    const char* kNJ = "A joint does not exist";
    std::vector<std::string> pw;
    // Builds texts such as "physics_particle_count() The current room does not have a physics
    // world representation". The label is passed in and not taken from the row's name, because
    // some reports use another one: physics_particle_get_data reports as "physics_particle_data".
    auto PW = [&](const char* label) { return pw.emplace_back(std::string(label) + "() " + nw).c_str(); };
    // Reserved before the table is built, since each row keeps a c_str() of an element. The table
    // makes 45 such strings, and if it ever needs more than 64, raise this number so that the
    // vector does not reallocate beneath those pointers.
    pw.reserve(64);
    const double u = kUndefined;
    // A fixture that exists; the missing fixture and joints are ids never handed out.
    const double f = Real("physics_fixture_create", {});
    constexpr double kMissing = 1e6;
    // Each row must give exactly one report even where several things are missing. A joint between
    // kBox and kPlain lacks both bodies but reports once, and without a world only the world is
    // named. The gear row with the ground on both sides has its bodies, so it gets as far as the
    // missing joints.
    const Case cases[] = {
        {"physics_world_create", {0.1}, kNoRoom, kNR, u},
        {"physics_world_gravity", {0, 10}, kNoRoom, kNR, u},
        {"physics_world_update_speed", {30}, kNoRoom, kNR, u},
        {"physics_world_update_iterations", {8}, kNoRoom, kNR, u},
        {"physics_world_gravity", {0, 10}, kNoWorld, nw.c_str(), u},
        {"physics_world_update_speed", {30}, kNoWorld, nw.c_str(), u},
        {"physics_world_update_iterations", {8}, kNoWorld, nw.c_str(), u},
        {"physics_world_draw_debug", {1}, kNoWorld, nw.c_str(), u},
        {"physics_pause_enable", {1}, kNoWorld, PW("physics_pause_enable"), u},
        {"physics_fixture_set_kinematic", {kMissing}, kWorld, kNF, u},
        {"physics_fixture_set_friction", {kMissing, 1}, kWorld, kNF, u},
        {"physics_fixture_set_circle_shape", {kMissing, 1}, kWorld, kNF, u},
        {"physics_fixture_add_point", {kMissing, 1, 1}, kWorld, kNF, u},
        {"physics_fixture_bind", {kMissing, kBox}, kWorld, kNF, -1},
        {"physics_fixture_bind_ext", {kMissing, kBox, 0, 0}, kWorld, kNF, -1},
        {"physics_fixture_set_circle_shape", {f, 8}, kNoWorld, nw.c_str(), u},
        {"physics_fixture_set_box_shape", {f, 8, 8}, kNoWorld, nw.c_str(), u},
        {"physics_fixture_set_edge_shape", {f, 0, 0, 8, 8}, kNoWorld, nw.c_str(), u},
        {"physics_fixture_add_point", {f, 0, 0}, kNoWorld, nw.c_str(), u},
        {"physics_fixture_bind", {f, kBox}, kNoWorld, kCB, -1},
        {"physics_fixture_bind_ext", {f, kBox, 2, 2}, kNoWorld, kCB, -1},
        {"physics_apply_force", {0, 0, 1, 1}, kWorld, kNB, u},
        {"physics_apply_impulse", {0, 0, 1, 1}, kWorld, kNB, u},
        {"physics_apply_local_force", {0, 0, 1, 1}, kWorld, kNB, u},
        {"physics_apply_local_impulse", {0, 0, 1, 1}, kWorld, kNB, u},
        {"physics_apply_angular_impulse", {1}, kWorld, kNB, u},
        {"physics_apply_torque", {1}, kWorld, kNB, u},
        {"physics_mass_properties", {1, 0, 0, 1}, kWorld, kNB, u},
        {"physics_get_density", {0}, kWorld, kNB, -1},
        {"physics_get_friction", {0}, kWorld, kNB, -1},
        {"physics_get_restitution", {0}, kWorld, kNB, -1},
        {"physics_set_density", {0, 1}, kWorld, kNB, u},
        {"physics_set_friction", {0, 1}, kWorld, kNB, u},
        {"physics_set_restitution", {0, 1}, kWorld, kNB, u},
        {"physics_test_overlap", {0, 0, 0, -1}, kWorld, kNB, 0},
        {"physics_draw_debug", {}, kNoWorld, nw.c_str(), u},
        {"physics_remove_fixture", {kBox, 0}, kNoWorld, PW("physics_remove_fixture"), -1},
        {"physics_joint_distance_create", {kBox, kPlain, 0, 0, 1, 1, 0}, kWorld,
         "physics_joint_distance_create: An instance does not have an associated physics representation", -1},
        {"physics_joint_rope_create", {kBox, kPlain, 0, 0, 1, 1, 5, 0}, kWorld,
         "physics_rope_distance_create: An instance does not have an associated physics representation", -1},
        {"physics_joint_revolute_create", {kBox, kPlain, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kWorld,
         "physics_joint_revolute_create: An instance does not have an associated physics representation", -1},
        {"physics_joint_prismatic_create", {kPlain, kBox, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, kWorld,
         "physics_joint_prismatic_create: An instance does not have an associated physics representation", -1},
        {"physics_joint_pulley_create", {kBox, kPlain, 0, 0, 9, 0, 0, 0, 0, 0, 1, 0}, kWorld,
         "physics_joint_pulley_create: An instance does not have an associated physics representation", -1},
        {"physics_joint_wheel_create", {kBox, kPlain, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, kWorld,
         "physics_joint_wheel_create: An instance does not have an associated physics representation", -1},
        {"physics_joint_weld_create", {kBox, kPlain, 0, 0, 0, 0, 0, 0}, kWorld,
         "physics_joint_weld_create: An instance does not have an associated physics representation", -1},
        {"physics_joint_friction_create", {kBox, kPlain, 0, 0, 1, 1, 0}, kWorld,
         "physics_joint_friction_create: An instance does not have an associated physics representation", -1},
        {"physics_joint_gear_create", {kBox, kPlain, 1, 2, 1}, kWorld,
         "physics_joint_gear_create: An instance does not have an associated physics representation", -1},
        {"physics_joint_gear_create", {kGround, kGround, kMissing, kMissing + 1, 1}, kWorld, kNJ, -1},
        {"physics_joint_distance_create", {kBox, kGround, 0, 0, 1, 1, 0}, kNoWorld, nw.c_str(), -1},
        {"physics_joint_gear_create", {kBox, kPlain, 1, 2, 1}, kNoWorld, nw.c_str(), -1},
        {"physics_joint_enable_motor", {kMissing, 1}, kWorld, kNJ, u},
        {"physics_joint_get_value", {kMissing, 7}, kWorld, kNJ, u},
        {"physics_joint_set_value", {kMissing, 7, 1}, kWorld, kNJ, u},
        {"physics_joint_delete", {1}, kNoWorld, nw.c_str(), u},
        {"physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}, kNoWorld, PW("physics_particle_create"), -1},
        {"physics_particle_delete", {0}, kNoWorld, PW("physics_particle_delete"), u},
        {"physics_particle_delete_region_circle", {0, 0, 5}, kNoWorld, PW("physics_particle_delete_region_circle"), u},
        {"physics_particle_delete_region_box", {0, 0, 5, 5}, kNoWorld, PW("physics_particle_delete_region_box"), u},
        {"physics_particle_delete_region_poly", {0}, kNoWorld, PW("physics_particle_delete_region_poly"), u},
        {"physics_particle_set_flags", {0, 1}, kNoWorld, PW("physics_particle_set_flags"), u},
        {"physics_particle_set_category_flags", {0, 1}, kNoWorld, PW("physics_particle_set_category_flags"), u},
        {"physics_particle_draw", {0, 0, 0, 0}, kNoWorld, PW("physics_particles_draw"), u},
        {"physics_particle_draw_ext", {0, 0, 0, 0, 1, 1, 0, 0, 1}, kNoWorld, PW("physics_particles_draw"), u},
        {"physics_particle_count", {}, kNoWorld, PW("physics_particle_count"), -1},
        {"physics_particle_get_data", {0, 2}, kNoWorld, PW("physics_particle_data"), -1},
        {"physics_particle_get_data_particle", {0, 0, 2}, kNoWorld, PW("physics_particle_get_data_particle"), -1},
        {"physics_particle_get_max_count", {}, kNoWorld, PW("physics_particle_max_count"), -1},
        {"physics_particle_get_radius", {}, kNoWorld, PW("physics_particle_radius"), -1},
        {"physics_particle_get_density", {}, kNoWorld, PW("physics_particle_density"), -1},
        {"physics_particle_get_damping", {}, kNoWorld, PW("physics_particle_damping"), -1},
        {"physics_particle_get_gravity_scale", {}, kNoWorld, PW("physics_particle_gravity_scale"), -1},
        {"physics_particle_set_max_count", {10}, kNoWorld, PW("physics_particle_set_max_count"), u},
        {"physics_particle_set_radius", {2}, kNoWorld, PW("physics_particle_set_radius"), u},
        {"physics_particle_set_density", {2}, kNoWorld, PW("physics_particle_set_density"), u},
        {"physics_particle_set_damping", {2}, kNoWorld, PW("physics_particle_set_damping"), u},
        {"physics_particle_set_gravity_scale", {2}, kNoWorld, PW("physics_particle_set_gravity_scale"), u},
        {"physics_particle_group_begin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, kNoWorld,
         PW("physics_particle_group_begin"), u},
        {"physics_particle_group_circle", {5, 0}, kNoWorld, PW("physics_particle_group_circle"), u},
        {"physics_particle_group_box", {5, 5, 0}, kNoWorld, PW("physics_particle_group_box"), u},
        {"physics_particle_group_add_point", {5, 5, 0}, kNoWorld, PW("physics_particle_group_add_point"), u},
        {"physics_particle_group_end", {}, kNoWorld, PW("physics_particle_group_end"), -1},
        {"physics_particle_group_join", {0, 1}, kNoWorld, PW("physics_particle_group_join"), u},
        {"physics_particle_group_delete", {0}, kNoWorld, PW("physics_particle_group_delete"), u},
        {"physics_particle_group_count", {0}, kNoWorld, PW("physics_particle_group_count"), -1},
        {"physics_particle_group_get_data", {0, 0, 2}, kNoWorld, PW("physics_particle_group_get_data"), -1},
        {"physics_particle_group_get_mass", {0}, kNoWorld, PW("physics_particle_group_get_mass"), -1},
        {"physics_particle_group_get_inertia", {0}, kNoWorld, PW("physics_particle_group_get_inertia"), -1},
        {"physics_particle_group_get_centre_x", {0}, kNoWorld, PW("physics_particle_group_get_centre_x"), -1},
        {"physics_particle_group_get_centre_y", {0}, kNoWorld, PW("physics_particle_group_get_centre_y"), -1},
        {"physics_particle_group_get_vel_x", {0}, kNoWorld, PW("physics_particle_group_get_vel_x"), -1},
        {"physics_particle_group_get_vel_y", {0}, kNoWorld, PW("physics_particle_group_get_vel_y"), -1},
        {"physics_particle_group_get_ang_vel", {0}, kNoWorld, PW("physics_particle_group_get_ang_vel"), -1},
        {"physics_particle_group_get_x", {0}, kNoWorld, PW("physics_particle_group_get_x"), -1},
        {"physics_particle_group_get_y", {0}, kNoWorld, PW("physics_particle_group_get_y"), -1},
        {"physics_particle_group_get_angle", {0}, kNoWorld, PW("physics_particle_group_get_angle"), -1},
        {"physics_particle_set_group_flags", {0, 1}, kNoWorld, PW("physics_particle_set_group_flags"), u},
        {"physics_particle_get_group_flags", {0}, kNoWorld, PW("physics_particle_get_group_flags"), -1},
    };
    // Kept aside because the kNoRoom rows clear the global, and both World() and the clean-up at
    // the end of each pass go through it.
    CRoom* room = Run_Room;
    for (const Case& c : cases) {
        // Every row must start without a world, or a kNoWorld row would run in the world of the
        // row before it and report nothing.
        ASSERT_EQ(World(), nullptr);
        if (c.setting == kWorld) {
            MakeWorld();
            // Only the ground is bound. The first box, which makes the call, therefore has no
            // body, as the rows about a missing representation require.
            BindBox(kGround);
        }
        if (c.setting == kNoRoom) Run_Room = nullptr;
        // Created after the setup, so that a report from making the world or binding the ground is
        // not counted as the row's own.
        ReportCapture capture;
        const double answer = Answer(c.name, c.args, Instance(kFirstBox));
        // Put back straight after the call, since the clean-up below reads Run_Room.
        Run_Room = room;
        // The whole list is compared, so a missing report, a second one or a different wording all
        // fail.
        EXPECT_EQ(capture.Lines(), (std::vector<std::string>{std::string("ERROR!!! :: ") + c.text + "\n"})) << c.name;
        EXPECT_EQ(answer, c.result) << c.name;
        delete Run_Room->world;
        // Cleared along with the delete, because the check at the top of the next pass, and
        // anything else that reads the room later, goes by this pointer.
        Run_Room->world = nullptr;
    }

    ReportCapture capture;
    // This cannot be a row of the table, where each row expects one report.
    Call("physics_particle_group_polygon", {});
    EXPECT_TRUE(capture.Lines().empty()) << "a polygon without a world says nothing";
}

// Values the engine cannot take are refused by the world's checks on their way through the
// builtins, and the game goes on.
TEST_F(PhysicsBuiltinsTest, ValuesTheEngineCannotTakeAreReportedAndRefused) {
    MakeWorld();
    BindBox(kBox);
    // The hinge is deliberately left without a body, so that the refused binding of the collinear
    // polygon can be seen at the end.
    BindBox(kGround, 40);
    const double nan = std::nan("");
    // One fixture is shared by the polygon and radius cases, which run in order. Each of them
    // begins by setting the shape anew.
    const double fixture = Real("physics_fixture_create", {});
    struct Step {
        const char* name;
        std::vector<double> args;
    };
    // The first eight points go round a rough octagon of radius 10 and are within the engine's
    // limit for a polygon. The ninth, (-3, -9), is the one refused, and as the last step its
    // report is the last line captured.
    const std::vector<Step> ninthPoint = {
        {"physics_fixture_set_polygon_shape", {fixture}}, {"physics_fixture_add_point", {fixture, 0, -10}},
        {"physics_fixture_add_point", {fixture, 7, -7}},   {"physics_fixture_add_point", {fixture, 10, 0}},
        {"physics_fixture_add_point", {fixture, 7, 7}},    {"physics_fixture_add_point", {fixture, 0, 10}},
        {"physics_fixture_add_point", {fixture, -7, 7}},   {"physics_fixture_add_point", {fixture, -10, 0}},
        {"physics_fixture_add_point", {fixture, -7, -7}},  {"physics_fixture_add_point", {fixture, -3, -9}}};
    // The three points lie on the line y = 0 and enclose no area. They come in under the limit of
    // eight, so the case carries on to a binding to the hinge, which must not receive a body.
    const std::vector<Step> collinear = {{"physics_fixture_set_polygon_shape", {fixture}},
                                         {"physics_fixture_add_point", {fixture, 0, 0}},
                                         {"physics_fixture_add_point", {fixture, 10, 0}},
                                         {"physics_fixture_add_point", {fixture, 20, 0}},
                                         {"physics_fixture_bind", {fixture, kHingeId}}};
    // The rows run one after another in the same world, so a value that slipped through in one
    // would still be there for the final checks. In the self-joint row, -1 stands for the calling
    // first box, which is also named by its id.
    const struct {
        const char* what;
        std::vector<Step> steps;
        const char* last = nullptr;  // what the last report says, where it matters
    } cases[] = {
        {"a ninth polygon point", ninthPoint, "no more than 8 points"},
        {"collinear polygon points", collinear, "polygon shape"},
        {"a scale of 0 over the world", {{"physics_world_create", {0}}}, "scale"},
        {"a radius of -1", {{"physics_fixture_set_circle_shape", {fixture, -1}}}, "radius"},
        {"a NaN impulse", {{"physics_apply_impulse", {nan, 0, 0, 1}}}, "finite"},
        {"a NaN particle", {{"physics_particle_create", {0, nan, 0, 0, 0, 0, 1, 0}}}, "finite"},
        {"a self-joint", {{"physics_joint_revolute_create", {-1, kFirstBox, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}, "one physics body"},
        {"a zero pulley ratio", {{"physics_joint_pulley_create", {kBox, kGround, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}}}, "ratio"},
        {"a NaN joint anchor", {{"physics_joint_distance_create", {kBox, kGround, nan, 0, 10, 10, 0}}}, "finite"},
    };
    // A case may take several calls, and its capture spans them all. Only the last line is
    // compared with the expected words.
    for (const auto& c : cases) {
        ReportCapture capture;
        for (const Step& step : c.steps) {
            std::vector<RValue> args;
            // The new element is added and filled in one step, so no pointer to it is kept while
            // the vector grows.
            for (double real : step.args) Value_InitReal(&args.emplace_back(), real);
            // The first box is the caller throughout. It has a body, so the impulse reaches the
            // check of its values instead of stopping at a missing representation.
            Call(step.name, Instance(kFirstBox), std::move(args));
        }
        EXPECT_FALSE(capture.Lines().empty()) << c.what;
        // The expectation above does not stop the test, so the list is checked again here, because
        // back() on an empty vector is undefined.
        if (!capture.Lines().empty() && c.last) {
            EXPECT_NE(capture.Lines().back().find(c.last), std::string::npos) << c.what << ": " << capture.Lines().back();
        }
    }
    // The refused scale of 0 must leave the earlier 0.1 in force, not just give a report.
    EXPECT_FLOAT_EQ(World()->Scale(), 0.1f);
    // Three joints were asked for: the one from a body to itself, the pulley and the one with a
    // NaN anchor. None of them may have reached the engine.
    EXPECT_EQ(World()->Engine().GetJointCount(), 0);
    EXPECT_EQ(Real("physics_particle_count", {}), 0);
    // The refused polygon must not leave an empty body behind on the hinge.
    EXPECT_EQ(Instance(kHingeId)->physicsObject, nullptr);
    // A NaN that had got into the engine would spread to positions once it computes with it, so
    // the world is stepped before the box's position is tested.
    World()->Step(60, false);
    EXPECT_TRUE(std::isfinite(Instance(kFirstBox)->physicsObject->body->GetPosition().x));
}

}  // namespace
