/*
 * Implements the script functions that act on the physics body of the calling instance: forces,
 * mass, fixture materials, debug drawing, overlap tests and fixture removal. Most handlers first
 * get the body through BodyOrReport and then, where lengths are involved, the current room's world
 * for its scale. Positions arrive in room pixels and are multiplied by that scale before they
 * reach the physics object. Removing a fixture works on the instances of a target instead of on
 * the caller.
 */
#include "core/builtins/PhysicsBuiltinSupport.h"
#include "core/builtins/TargetResolution.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include <algorithm>

namespace {

// The caller's physics object; null, with a report, when it has none.
CPhysicsObject* BodyOrReport(TVObjectBase* self) {
    // The caller need not be an instance, and an instance may have a physics object whose body is
    // not there. The three cases end in the same report, so a non-null return guarantees a usable
    // body.
    CInstance* instance = Target_AsInstance(self);
    CPhysicsObject* object = instance ? instance->physicsObject : nullptr;
    if (!object || !object->body) {
        Error_ReportText(PHYSICS_NO_BODY);
        return nullptr;
    }
    return object;
}

// Forces and impulses at a point given in room pixels.
template <bool (CPhysicsObject::*Apply)(b2Vec2, b2Vec2, bool), bool kLocal>
void ApplyAtPoint(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CPhysicsObject* object = BodyOrReport(self);
    // The world is looked up only once the body is known, so a failing call makes one report, not
    // two. A non-null world therefore also proves that object is non-null, and the single test
    // below covers both.
    CPhysicsWorld* world = object ? PhysicsBuiltin_WorldOrReport() : nullptr;
    if (!world) return;
    // Only the point is scaled; the force or impulse vector goes through as given. At a scale of
    // 0.1, the point (200, 100) becomes (20, 10). kLocal is handed to Apply unchanged, which lets
    // one method serve both the plain and the local script function.
    const float scale = world->Scale();
    (object->*Apply)(b2Vec2(Value_GetArgFloat(args, 0) * scale, Value_GetArgFloat(args, 1) * scale),
                     b2Vec2(Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3)), kLocal);
}

void physics_apply_angular_impulse(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CPhysicsObject* object = BodyOrReport(self);
    // No value here needs the scale, but the impulse is still applied only when the room has a
    // world.
    if (object && PhysicsBuiltin_WorldOrReport()) object->ApplyAngularImpulse(Value_GetArgFloat(args, 0));
}

void physics_apply_torque(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    // Needs just the body: no world is looked up and the torque is passed on unscaled.
    if (CPhysicsObject* object = BodyOrReport(self)) object->ApplyTorque(Value_GetArgFloat(args, 0));
}

void physics_mass_properties(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CPhysicsObject* object = BodyOrReport(self);
    CPhysicsWorld* world = object ? PhysicsBuiltin_WorldOrReport() : nullptr;
    if (!world) return;
    const float scale = world->Scale();
    // Arguments 1 and 2 are lengths in room pixels and are scaled; arguments 0 and 3 pass
    // unchanged.
    object->SetMassData(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1) * scale,
                        Value_GetArgFloat(args, 2) * scale, Value_GetArgFloat(args, 3));
}

// A material of one bound fixture: read, -1 without a body; written, 0 once done.
template <float (CPhysicsObject::*Get)(int32_t)>
void MaterialGetter(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CPhysicsObject* object = BodyOrReport(self);
    Value_SetReal(&result, object ? (object->*Get)(Value_GetArgInt32(args, 0)) : -1);
}

// Negative friction becomes 0, so -0.5 is stored as 0 while 0.4 stays 0.4. With 0 as the first
// operand, a NaN also gives 0, because the comparison with it is false.
float FrictionValue(float value) { return std::max(0.0f, value); }
float SameValue(float value) { return value; }

// Value adjusts the number before Set stores it: FrictionValue for friction, SameValue where no
// limit applies. Without a body the handler returns after the report and leaves the result
// untouched.
template <bool (CPhysicsObject::*Set)(int32_t, float), float (*Value)(float)>
void MaterialSetter(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CPhysicsObject* object = BodyOrReport(self);
    if (!object) return;
    (object->*Set)(Value_GetArgInt32(args, 0), Value(Value_GetArgFloat(args, 1)));
    Value_SetReal(&result, 0);
}

void physics_draw_debug(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    CPhysicsWorld* world = PhysicsBuiltin_WorldOrReport();
    const CInstance* instance = Target_AsInstance(self);
    // A caller without a body is skipped silently here; only a missing world is reported. The
    // factor is the inverse of the pixel scale, turning physics lengths back into pixels: a scale
    // of 0.1 gives 10.
    if (world && instance && instance->physicsObject && instance->physicsObject->body)
        instance->physicsObject->DrawDebug(1.0f / world->Scale());
}

// Self's shapes placed at (x, y) turned by the angle against each live instance of the target
// where it is: 1 at the first overlap.
void physics_test_overlap(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // Stored before the checks, so the early return also answers 0.
    Value_SetReal(&result, 0);
    CPhysicsObject* object = BodyOrReport(self);
    CPhysicsWorld* world = object ? PhysicsBuiltin_WorldOrReport() : nullptr;
    if (!world) return;
    const float scale = world->Scale();
    const float x = Value_GetArgFloat(args, 0) * scale, y = Value_GetArgFloat(args, 1) * scale;
    const float angle = Physics_Radians(Value_GetArgFloat(args, 2));
    CInstance* caller = Target_AsInstance(self);
    bool overlap = false;
    Target_ForEachInstance(self, other, Value_GetArgInt32(args, 3), [&](CInstance* instance) {
        // The short circuit skips further tests once one has succeeded, although the walk over the
        // remaining instances goes on.
        overlap = overlap || world->TestOverlap(caller, x, y, angle, instance);
    });
    if (overlap) Value_SetReal(&result, 1);
}

// 1 when the bound fixture went from the last live instance of the target with a body, 0 when it
// had no such fixture, -1 when the target holds no body.
void physics_remove_fixture(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // This answer stands if the world is missing or no visited instance has a body.
    Value_SetReal(&result, -1);
    // Uses the lookup that does not report, so that the message can carry the function's name.
    CPhysicsWorld* world = PhysicsBuiltin_World();
    if (!world) {
        Error_Report("physics_remove_fixture() %s", PHYSICS_NO_WORLD);
        return;
    }
    const int32_t id = Value_GetArgInt32(args, 1);
    Target_ForEachInstance(self, other, Value_GetArgInt32(args, 0), [&](CInstance* instance) {
        CPhysicsObject* object = instance->physicsObject;
        // The fixture is removed from each visited instance that has it, but every instance with a
        // body overwrites the result. If the first of two has the fixture and the second does not,
        // the first loses it and the script still gets 0.
        if (object && object->body) Value_SetReal(&result, object->RemoveFixture(*world, id) ? 1 : 0);
    });
}

// The template arguments select the method and variant, so related names share one handler body.
// The row order is the order of registration.
const BuiltinFunctionRecord kBodyBuiltins[] = {
    {"physics_apply_force", ApplyAtPoint<&CPhysicsObject::ApplyForce, false>, 4},
    {"physics_apply_impulse", ApplyAtPoint<&CPhysicsObject::ApplyImpulse, false>, 4},
    {"physics_apply_local_force", ApplyAtPoint<&CPhysicsObject::ApplyForce, true>, 4},
    {"physics_apply_local_impulse", ApplyAtPoint<&CPhysicsObject::ApplyImpulse, true>, 4},
    {"physics_apply_angular_impulse", physics_apply_angular_impulse, 1},
    {"physics_apply_torque", physics_apply_torque, 1},
    {"physics_mass_properties", physics_mass_properties, 4},
    {"physics_get_density", MaterialGetter<&CPhysicsObject::GetDensity>, 1},
    {"physics_get_friction", MaterialGetter<&CPhysicsObject::GetFriction>, 1},
    {"physics_get_restitution", MaterialGetter<&CPhysicsObject::GetRestitution>, 1},
    {"physics_set_density", MaterialSetter<&CPhysicsObject::SetDensity, SameValue>, 2},
    {"physics_set_friction", MaterialSetter<&CPhysicsObject::SetFriction, FrictionValue>, 2},
    {"physics_set_restitution", MaterialSetter<&CPhysicsObject::SetRestitution, SameValue>, 2},
    {"physics_draw_debug", physics_draw_debug, 0},
    {"physics_test_overlap", physics_test_overlap, 4},
    {"physics_remove_fixture", physics_remove_fixture, 2},
};

}  // namespace

// The extern declaration in the support header gives this const object external linkage, which
// Physics_RegisterFunctions needs to reach it.
const std::span<const BuiltinFunctionRecord> Physics_BodyBuiltins = kBodyBuiltins;
