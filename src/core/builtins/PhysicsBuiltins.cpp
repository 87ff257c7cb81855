/*
 * Implements the script functions for the room's physics world, together with the helpers the
 * other physics families share and the registration of all families. The world belongs to the
 * current room: physics_world_create puts it there, and the other handlers fetch it from the room
 * on each call. Physics_FindInstance and Physics_BindFixtureToTarget turn script values into
 * instances for the joint and fixture functions.
 */
#include "core/builtins/PhysicsBuiltins.h"

#include "core/builtins/PhysicsBuiltinSupport.h"
#include "core/builtins/TargetResolution.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "simulation/physics/PhysicsFixture.h"
#include "simulation/physics/PhysicsWorld.h"

namespace {

// Values below this name objects; from it on, instances by id.
constexpr int32_t kFirstInstanceId = 100000;

// The room's world, or null after the report that there is no room, then none of its own.
CPhysicsWorld* RoomWorldOrReport() {
    // Tested separately because PhysicsBuiltin_World gives null both without a room and without a
    // world, and the two cases have different messages.
    if (!Run_Room) {
        Error_ReportText(PHYSICS_NO_ROOM);
        return nullptr;
    }
    return PhysicsBuiltin_WorldOrReport();
}

// A room without a world gets one; a room with one keeps its bodies and joints and takes only the
// new scale and the current game speed.
void physics_world_create(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const float scale = Value_GetArgFloat(args, 0);
    if (!Run_Room) {
        Error_ReportText(PHYSICS_NO_ROOM);
        return;
    }
    // Checked before either branch, so a rejected scale neither creates a world nor alters an
    // existing one.
    if (!CPhysicsWorld::ValidScale(scale)) return;
    if (!Run_Room->world) {
        Run_Room->world = new CPhysicsWorld(scale, Run_Room->GameSpeed());
        return;
    }
    Run_Room->world->SetScale(scale);
    Run_Room->world->SetUpdateSpeed(Run_Room->GameSpeed());
}

void physics_world_gravity(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CPhysicsWorld* world = RoomWorldOrReport())
        world->SetGravity(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1));
}

void physics_world_update_speed(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CPhysicsWorld* world = RoomWorldOrReport()) world->SetUpdateSpeed(Value_GetArgInt32(args, 0));
}

void physics_world_update_iterations(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CPhysicsWorld* world = RoomWorldOrReport()) world->SetIterations(Value_GetArgInt32(args, 0));
}

void physics_world_draw_debug(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Goes straight to the shared lookup, so a missing room is reported here as a missing world.
    if (CPhysicsWorld* world = PhysicsBuiltin_WorldOrReport()) world->DrawDebug(Value_GetArgUInt32(args, 0));
}

void physics_pause_enable(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CPhysicsWorld* world = PhysicsBuiltin_World();
    if (!world) {
        // The message starts with the function's name, which the shared report does not include;
        // hence the lookup that does not report.
        Error_Report("physics_pause_enable() %s", PHYSICS_NO_WORLD);
        return;
    }
    world->SetPaused(Value_GetArgBool(args, 0));
}

const BuiltinFunctionRecord kWorldBuiltins[] = {
    {"physics_world_create", physics_world_create, 1},
    {"physics_world_gravity", physics_world_gravity, 2},
    {"physics_world_update_speed", physics_world_update_speed, 1},
    {"physics_world_update_iterations", physics_world_update_iterations, 1},
    {"physics_world_draw_debug", physics_world_draw_debug, 1},
    {"physics_pause_enable", physics_pause_enable, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Physics_WorldBuiltins = kWorldBuiltins;

// Stands outside the unnamed namespace because the body, fixture and joint functions call it too.
CPhysicsWorld* PhysicsBuiltin_WorldOrReport() {
    CPhysicsWorld* world = PhysicsBuiltin_World();
    if (!world) Error_ReportText(PHYSICS_NO_WORLD);
    return world;
}

CInstance* Physics_FindInstance(int32_t value, TVObjectBase* self, TVObjectBase* other) {
    // The two special targets must be tested first: they are negative, so the object test below
    // would otherwise take them for object indices.
    if (value == INSTANCE_TARGET_SELF) return Target_AsInstance(self);
    if (value == INSTANCE_TARGET_OTHER) return Target_AsInstance(other);
    // A value of 5 looks up object 5 and takes the head of its instance list, giving null when the
    // object is unknown or has no instances. A value of 100003 skips this branch and is looked up
    // as an instance id.
    if (value < kFirstInstanceId) {
        const CObjectClass* object = Object_FindByIndex(value);
        return object && object->ownInstances.head ? object->ownInstances.head->value : nullptr;
    }
    return Instance_FindById(value);
}

int32_t Physics_BindFixtureToTarget(TVObjectBase* self, TVObjectBase* other, int32_t fixtureId, int32_t target,
                                    float xOffset, float yOffset) {
    // The definition and the world are both checked before any instance is visited, so a failed
    // call binds nothing. A missing definition is reported first, even if the world is missing as
    // well.
    CPhysicsFixture* fixture = PhysicsFixture_Find(fixtureId);
    if (!fixture) {
        Error_ReportText(PHYSICS_NO_FIXTURE);
        return -1;
    }
    CPhysicsWorld* world = PhysicsBuiltin_World();
    if (!world) {
        Error_ReportText("Cannot bind a fixture if no physics world exists for the current room");
        return -1;
    }
    int32_t bound = -1;
    Target_ForEachInstance(self, other, target, [&](CInstance* instance) {
        // Each binding overwrites the last, so results of 7, 8 and 9 for three instances return 9.
        // The earlier ids do not reach the script. With no instance to visit, the initial -1 is
        // returned.
        bound = world->BindFixture(*fixture, instance, xOffset, yOffset, false);
    });
    return bound;
}

// The loop copies only spans, not records. Registration follows the list and, inside a family, the
// order of its table, so moving either changes the order in which functions are added.
void Physics_RegisterFunctions() {
    for (std::span<const BuiltinFunctionRecord> family :
         {Physics_WorldBuiltins, Physics_FixtureBuiltins, Physics_BodyBuiltins, Physics_JointBuiltins,
          Physics_ParticleBuiltins, Physics_ParticleGroupBuiltins})
        Code_Function_AddAll(family);
}
