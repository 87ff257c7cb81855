/*
 * Implements the script functions that create, fill in, bind and delete fixture definitions. A
 * definition is created first and known to scripts by its id, which the later calls pass as
 * argument 0. Setters for plain values need only the definition, while those for lengths also need
 * the current room's world, whose scale converts pixels. Binding goes to the shared
 * Physics_BindFixtureToTarget, which attaches the finished definition to the instances of a
 * target.
 */
#include "core/builtins/PhysicsBuiltinSupport.h"
#include "core/builtins/PhysicsBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "simulation/physics/PhysicsFixture.h"
#include "simulation/physics/PhysicsWorld.h"

#include <algorithm>

namespace {

// The definition argument 0 names; null, with a report, for an id not in the table.
CPhysicsFixture* FixtureOrReport(const RValue* args) {
    CPhysicsFixture* fixture = PhysicsFixture_Find(Value_GetArgInt32(args, 0));
    if (!fixture) Error_ReportText(PHYSICS_NO_FIXTURE);
    return fixture;
}

void physics_fixture_create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // The id is what the script must keep, since the other fixture functions find the definition
    // by it.
    Value_SetReal(&result, PhysicsFixture_Create()->id);
}

// The setters that store argument 1 in the definition as it is read.
void SetKinematic(CPhysicsFixture& fixture, const RValue*) { fixture.kinematic = true; }
void SetAwake(CPhysicsFixture& fixture, const RValue* args) { fixture.awake = Value_GetArgBool(args, 1); }
// Density goes through a method of the definition, unlike the neighbouring values that are written
// to a field directly.
void SetDensity(CPhysicsFixture& fixture, const RValue* args) { fixture.SetDensity(Value_GetArgFloat(args, 1)); }
void SetRestitution(CPhysicsFixture& fixture, const RValue* args) {
    fixture.definition.restitution = Value_GetArgFloat(args, 1);
}
void SetFriction(CPhysicsFixture& fixture, const RValue* args) {
    // Limits negative friction to 0, the same rule that physics_set_friction applies to a fixture
    // already bound.
    fixture.definition.friction = std::max(0.0f, Value_GetArgFloat(args, 1));
}
// The engine's groups are 16 bits wide: the argument's low 16 bits, signed.
void SetGroup(CPhysicsFixture& fixture, const RValue* args) {
    // The unsigned step drops the upper bits and the signed one reinterprets the rest: 65535
    // becomes -1, 32768 becomes -32768, and 65536 becomes 0.
    fixture.filter.group = int16_t(uint16_t(Value_GetArgInt32(args, 1)));
}
void SetSensor(CPhysicsFixture& fixture, const RValue* args) { fixture.definition.isSensor = Value_GetArgBool(args, 1); }
void SetLinearDamping(CPhysicsFixture& fixture, const RValue* args) {
    fixture.linearDamping = Value_GetArgFloat(args, 1);
}
void SetAngularDamping(CPhysicsFixture& fixture, const RValue* args) {
    fixture.angularDamping = Value_GetArgFloat(args, 1);
}
// Takes no points itself; they are supplied one at a time through physics_fixture_add_point.
void SetPolygon(CPhysicsFixture& fixture, const RValue*) { fixture.SetPolygonShape(); }
void SetChain(CPhysicsFixture& fixture, const RValue* args) { fixture.SetChainShape(Value_GetArgBool(args, 1)); }

// Turns a setter into a script handler. The definition is checked here, so Set can rely on a valid
// reference. No world is required, which means these values can be set before the room has one.
template <void (*Set)(CPhysicsFixture&, const RValue*)>
void FixtureSetter(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CPhysicsFixture* fixture = FixtureOrReport(args)) Set(*fixture, args);
}

// The shapes whose lengths are room pixels, converted by the world's scale.
void SetCircle(CPhysicsFixture& fixture, const RValue* args, float scale) {
    // At a scale of 0.1, a length of 32 pixels is stored as 3.2.
    fixture.SetCircleShape(Value_GetArgFloat(args, 1) * scale);
}
void SetBox(CPhysicsFixture& fixture, const RValue* args, float scale) {
    fixture.SetBoxShape(Value_GetArgFloat(args, 1) * scale, Value_GetArgFloat(args, 2) * scale);
}
void SetEdge(CPhysicsFixture& fixture, const RValue* args, float scale) {
    // Arguments 1 to 4 are coordinates in pixels, so the same factor applies to all four.
    fixture.SetEdgeShape(Value_GetArgFloat(args, 1) * scale, Value_GetArgFloat(args, 2) * scale,
                         Value_GetArgFloat(args, 3) * scale, Value_GetArgFloat(args, 4) * scale);
}
void AddPoint(CPhysicsFixture& fixture, const RValue* args, float scale) {
    // The point is converted before AddPoint judges it. A false return means that the point was
    // refused, and the single message lists the conditions without saying which one failed.
    if (!fixture.AddPoint(Value_GetArgFloat(args, 1) * scale, Value_GetArgFloat(args, 2) * scale))
        Error_ReportText("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

// The variant for lengths. It checks the definition before the world, so a call that lacks both
// reports only the definition. The setter receives the scale current at this moment and passes on
// finished products, so the same pixel length set after a change of scale gives a different stored
// size.
template <void (*Set)(CPhysicsFixture&, const RValue*, float)>
void FixtureScaledSetter(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CPhysicsFixture* fixture = FixtureOrReport(args);
    if (!fixture) return;
    if (CPhysicsWorld* world = PhysicsBuiltin_WorldOrReport()) Set(*fixture, args, world->Scale());
}

void physics_fixture_bind(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // Argument 0 is the definition and argument 1 the target. The offsets are zero, which makes
    // this the short form of physics_fixture_bind_ext.
    Value_SetReal(&result, Physics_BindFixtureToTarget(self, other, Value_GetArgInt32(args, 0),
                                                       Value_GetArgInt32(args, 1), 0, 0));
}

void physics_fixture_bind_ext(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // The offsets are handed over in room pixels, without the scaling that the shape setters
    // apply.
    Value_SetReal(&result, Physics_BindFixtureToTarget(self, other, Value_GetArgInt32(args, 0),
                                                       Value_GetArgInt32(args, 1), Value_GetArgFloat(args, 2),
                                                       Value_GetArgFloat(args, 3)));
}

void physics_fixture_delete(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Passes the id on without FixtureOrReport, so an unknown id makes no report here.
    PhysicsFixture_Delete(Value_GetArgInt32(args, 0));
}

// The counts include the definition id: a box has 3 for the id and two lengths, an edge 5 for the
// id and four coordinates. Rows using FixtureScaledSetter are the ones that need a world.
const BuiltinFunctionRecord kFixtureBuiltins[] = {
    {"physics_fixture_create", physics_fixture_create, 0},
    {"physics_fixture_set_kinematic", FixtureSetter<SetKinematic>, 1},
    {"physics_fixture_set_awake", FixtureSetter<SetAwake>, 2},
    {"physics_fixture_set_density", FixtureSetter<SetDensity>, 2},
    {"physics_fixture_set_restitution", FixtureSetter<SetRestitution>, 2},
    {"physics_fixture_set_friction", FixtureSetter<SetFriction>, 2},
    {"physics_fixture_set_collision_group", FixtureSetter<SetGroup>, 2},
    {"physics_fixture_set_sensor", FixtureSetter<SetSensor>, 2},
    {"physics_fixture_set_linear_damping", FixtureSetter<SetLinearDamping>, 2},
    {"physics_fixture_set_angular_damping", FixtureSetter<SetAngularDamping>, 2},
    {"physics_fixture_set_circle_shape", FixtureScaledSetter<SetCircle>, 2},
    {"physics_fixture_set_box_shape", FixtureScaledSetter<SetBox>, 3},
    {"physics_fixture_set_edge_shape", FixtureScaledSetter<SetEdge>, 5},
    {"physics_fixture_set_polygon_shape", FixtureSetter<SetPolygon>, 1},
    {"physics_fixture_set_chain_shape", FixtureSetter<SetChain>, 2},
    {"physics_fixture_add_point", FixtureScaledSetter<AddPoint>, 3},
    {"physics_fixture_bind", physics_fixture_bind, 2},
    {"physics_fixture_bind_ext", physics_fixture_bind_ext, 4},
    {"physics_fixture_delete", physics_fixture_delete, 1},
};

}  // namespace

// Declared extern in the support header, so the registration code can add this table after the
// world functions.
const std::span<const BuiltinFunctionRecord> Physics_FixtureBuiltins = kFixtureBuiltins;
