/*
 * Implements the script functions that create, read, change and delete physics joints. Creation
 * runs through the JointCreate template: FindBodies resolves the two instances to bodies and the
 * world, then a function for the joint kind reads the remaining arguments and calls the world. The
 * script receives the world's answer, or -1 when something was missing. Later calls identify a
 * joint by its id in argument 0; reading and changing look it up in the joint table, while
 * deletion goes through the world.
 */
#include "core/builtins/PhysicsBuiltinSupport.h"
#include "core/builtins/PhysicsBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "simulation/physics/PhysicsJoint.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

namespace {

// The two bodies of a joint and the world that joins them.
struct JointBodies {
    // The members may be used only after FindBodies has returned true. After a false return they
    // can be null or not set at all.
    CPhysicsWorld* world;
    CPhysicsObject* a;
    CPhysicsObject* b;
};

// The instance must not be null; FindBodies makes sure of that before calling. An object without a
// body counts as no object, since a joint needs something to attach to.
CPhysicsObject* BodyOf(const CInstance* instance) {
    CPhysicsObject* object = instance->physicsObject;
    return object && object->body ? object : nullptr;
}

// The bodies of the instances that arguments 0 and 1 name, in the current room's world; false
// after the report of the first thing missing: an instance, a body (reported with the function's
// own text while the room has a world) or the world.
bool FindBodies(TVObjectBase* self, TVObjectBase* other, const RValue* args, const char* noBody, JointBodies* bodies) {
    CInstance* instances[2];
    for (int i = 0; i < 2; i++) {
        const int32_t value = Value_GetArgInt32(args, i);
        // Both arguments go through the same rules for self, other, object index and instance id.
        // The loop stops at the first one not found, so its raw value is the only one reported.
        instances[i] = Physics_FindInstance(value, self, other);
        if (!instances[i]) {
            Error_Report("Unable to find instance: %d", value);
            return false;
        }
    }
    // Fetched without a report, because the order of messages is settled below.
    bodies->world = PhysicsBuiltin_World();
    bodies->a = BodyOf(instances[0]);
    bodies->b = BodyOf(instances[1]);
    // A missing body is blamed only while there is a world. Without one, the cause reported is the
    // world, even if the bodies are missing too, so the script sees a single message.
    if (bodies->world && (!bodies->a || !bodies->b)) {
        Error_ReportText(noBody);
        return false;
    }
    if (!bodies->world) Error_ReportText(PHYSICS_NO_WORLD);
    return bodies->world != nullptr;
}

// Short forms that keep the long argument lists below readable; the index is the script's own,
// with 0 and 1 being the instances.
float Arg(const RValue* args, int index) { return Value_GetArgFloat(args, index); }
bool Flag(const RValue* args, int index) { return Value_GetArgBool(args, index); }

// Each makes its kind from the values after the two instances, in their script order.
int32_t MakeDistance(const JointBodies& j, const RValue* v) {
    // Values start at index 2, after the instances. Four floats and a flag end at index 6, which
    // matches the count of 7 in the table. Coordinates go to the world without being scaled here.
    return j.world->CreateDistanceJoint(j.a, j.b, Arg(v, 2), Arg(v, 3), Arg(v, 4), Arg(v, 5), Flag(v, 6));
}
int32_t MakeRope(const JointBodies& j, const RValue* v) {
    return j.world->CreateRopeJoint(j.a, j.b, Arg(v, 2), Arg(v, 3), Arg(v, 4), Arg(v, 5), Arg(v, 6), Flag(v, 7));
}
int32_t MakeRevolute(const JointBodies& j, const RValue* v) {
    // Arguments 4 and 5 are angles and are converted to radians; the floats at 7 and 8 pass
    // unchanged. Three flags sit at 6, 9 and 10, so the order of reading matters.
    return j.world->CreateRevoluteJoint(j.a, j.b, Arg(v, 2), Arg(v, 3), Physics_Radians(Arg(v, 4)),
                                        Physics_Radians(Arg(v, 5)), Flag(v, 6), Arg(v, 7), Arg(v, 8), Flag(v, 9),
                                        Flag(v, 10));
}
int32_t MakePrismatic(const JointBodies& j, const RValue* v) {
    // Six floats come before the first flag at 8, then two floats at 9 and 10, and two flags at 11
    // and 12. No argument is converted as an angle, unlike in the revolute joint.
    return j.world->CreatePrismaticJoint(j.a, j.b, Arg(v, 2), Arg(v, 3), Arg(v, 4), Arg(v, 5), Arg(v, 6), Arg(v, 7),
                                         Flag(v, 8), Arg(v, 9), Arg(v, 10), Flag(v, 11), Flag(v, 12));
}
int32_t MakePulley(const JointBodies& j, const RValue* v) {
    // Nine floats, indices 2 to 10, and one flag at 11.
    return j.world->CreatePulleyJoint(j.a, j.b, Arg(v, 2), Arg(v, 3), Arg(v, 4), Arg(v, 5), Arg(v, 6), Arg(v, 7),
                                      Arg(v, 8), Arg(v, 9), Arg(v, 10), Flag(v, 11));
}
int32_t MakeWheel(const JointBodies& j, const RValue* v) {
    // Has as many arguments as the pulley, but here index 6 is a flag, so the two lists are not
    // interchangeable.
    return j.world->CreateWheelJoint(j.a, j.b, Arg(v, 2), Arg(v, 3), Arg(v, 4), Arg(v, 5), Flag(v, 6), Arg(v, 7),
                                     Arg(v, 8), Arg(v, 9), Arg(v, 10), Flag(v, 11));
}
int32_t MakeWeld(const JointBodies& j, const RValue* v) {
    return j.world->CreateWeldJoint(j.a, j.b, Arg(v, 2), Arg(v, 3), Arg(v, 4), Arg(v, 5), Arg(v, 6), Flag(v, 7));
}
int32_t MakeFriction(const JointBodies& j, const RValue* v) {
    return j.world->CreateFrictionJoint(j.a, j.b, Arg(v, 2), Arg(v, 3), Arg(v, 4), Arg(v, 5), Flag(v, 6));
}
// Both joints must be in the table.
int32_t MakeGear(const JointBodies& j, const RValue* v) {
    // These two arguments are joint ids, not numbers to measure with, so they are read as
    // integers. Both are checked before the world is called; it then receives the ids, not the
    // joints found.
    const int32_t joint1 = Value_GetArgInt32(v, 2), joint2 = Value_GetArgInt32(v, 3);
    if (!PhysicsJoint_Find(joint1) || !PhysicsJoint_Find(joint2)) {
        Error_ReportText(PHYSICS_NO_JOINT);
        return -1;
    }
    return j.world->CreateGearJoint(j.a, j.b, joint1, joint2, Arg(v, 4));
}

// Joins the common steps to one joint kind. Both parameters are fixed at compile time, so every
// instantiation is a plain function that fits the table.
template <const char* kNoBody, int32_t (*Make)(const JointBodies&, const RValue*)>
void JointCreate(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // Set in advance, so a failure in FindBodies needs no further handling. Bodies stays
    // uninitialised until that call and is read only when it succeeds.
    Value_SetReal(&result, -1);
    JointBodies bodies;
    if (FindBodies(self, other, args, kNoBody, &bodies)) Value_SetReal(&result, Make(bodies, args));
}

// These texts are named arrays because a string literal cannot be a template argument of pointer
// type, while the address of an array with static storage can.
constexpr char kDistance[] = "physics_joint_distance_create: An instance does not have an associated physics representation";
constexpr char kRope[] = "physics_rope_distance_create: An instance does not have an associated physics representation";
constexpr char kRevolute[] = "physics_joint_revolute_create: An instance does not have an associated physics representation";
constexpr char kPrismatic[] = "physics_joint_prismatic_create: An instance does not have an associated physics representation";
constexpr char kPulley[] = "physics_joint_pulley_create: An instance does not have an associated physics representation";
constexpr char kWheel[] = "physics_joint_wheel_create: An instance does not have an associated physics representation";
constexpr char kWeld[] = "physics_joint_weld_create: An instance does not have an associated physics representation";
constexpr char kFriction[] = "physics_joint_friction_create: An instance does not have an associated physics representation";
constexpr char kGear[] = "physics_joint_gear_create: An instance does not have an associated physics representation";

// The joint argument 0 names; null, with a report, for an id not in the table.
CPhysicsJoint* JointOrReport(const RValue* args) {
    // Searches the joint table alone, so no world is required to read or change a joint.
    CPhysicsJoint* joint = PhysicsJoint_Find(Value_GetArgInt32(args, 0));
    if (!joint) Error_ReportText(PHYSICS_NO_JOINT);
    return joint;
}

void physics_joint_enable_motor(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CPhysicsJoint* joint = JointOrReport(args)) joint->EnableMotor(Value_GetArgBool(args, 1));
}

void physics_joint_get_value(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Argument 1 selects which value of the joint is read. For an unknown joint the result is left
    // as it was, with no -1 stored.
    if (CPhysicsJoint* joint = JointOrReport(args)) Value_SetReal(&result, joint->GetValue(Value_GetArgInt32(args, 1)));
}

void physics_joint_set_value(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Uses the same kind of selector in argument 1 as the reading function, with the new value in
    // argument 2.
    if (CPhysicsJoint* joint = JointOrReport(args))
        joint->SetValue(Value_GetArgInt32(args, 1), Value_GetArgFloat(args, 2));
}

void physics_joint_delete(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The world deletes the joint, so it must exist. The id is passed on without a lookup, and an
    // unknown one is not reported here.
    if (CPhysicsWorld* world = PhysicsBuiltin_WorldOrReport()) world->DeleteJoint(Value_GetArgInt32(args, 0));
}

// The creation counts must equal the highest index read by the matching Make function plus one:
// gear reads up to 4 and has 5. Changing an argument list means changing both places.
const BuiltinFunctionRecord kJointBuiltins[] = {
    {"physics_joint_distance_create", JointCreate<kDistance, MakeDistance>, 7},
    {"physics_joint_rope_create", JointCreate<kRope, MakeRope>, 8},
    {"physics_joint_revolute_create", JointCreate<kRevolute, MakeRevolute>, 11},
    {"physics_joint_prismatic_create", JointCreate<kPrismatic, MakePrismatic>, 13},
    {"physics_joint_pulley_create", JointCreate<kPulley, MakePulley>, 12},
    {"physics_joint_wheel_create", JointCreate<kWheel, MakeWheel>, 12},
    {"physics_joint_weld_create", JointCreate<kWeld, MakeWeld>, 8},
    {"physics_joint_friction_create", JointCreate<kFriction, MakeFriction>, 7},
    {"physics_joint_gear_create", JointCreate<kGear, MakeGear>, 5},
    {"physics_joint_enable_motor", physics_joint_enable_motor, 2},
    {"physics_joint_get_value", physics_joint_get_value, 2},
    {"physics_joint_set_value", physics_joint_set_value, 3},
    {"physics_joint_delete", physics_joint_delete, 1},
};

}  // namespace

// Refers to the table without copying it; the registration code adds this family after the body
// functions.
const std::span<const BuiltinFunctionRecord> Physics_JointBuiltins = kJointBuiltins;
