/*
 * Connects the instance calls of scripts to the commands that do the work: finding, counting,
 * creating, copying, changing, destroying, activating and deactivating. Targets are int32 values,
 * some of which stand for the self or other of the call. Creation answers with a reference to the
 * new instance's id, or to a value that names none. instance_destroy runs through
 * Instance_Destroy, which fills in missing arguments, to Command_InstanceDestroy, which may put
 * the destruction off for the sake of a rollback.
 */
#include "core/builtins/InstanceBuiltins.h"

#include "core/builtins/TargetResolution.h"
#include "core/instances/InstanceCommands.h"
#include "core/instances/InstanceIterator.h"
#include "core/instances/InstanceQueries.h"
#include "core/instances/InstanceWalk.h"
#include "core/objects/ObjectClass.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "network/rollback/RunnerRollback.h"
#include "runtime/values/Value.h"

namespace {

bool IsLiveInstance(TVObjectBase* object) {
    const CInstance* instance = Target_AsInstance(object);
    // Objects that are not instances drop out at the null test, so liveness is only asked of real
    // ones.
    return instance && Instance_IsLive(instance);
}

// The n-th live instance that the target names, counting from 0.
CInstance* FindLive(TVObjectBase* self, TVObjectBase* other, int32_t target, int32_t n) {
    InstanceIterator iterator;
    iterator.Init(target, self, other);
    int32_t seen = 0;
    // seen grows only for live candidates, because the && stops before the increment for the
    // others. With A live, B not live, C live and n = 1, A is compared as 0, B is passed over and
    // C matches as 1. A negative n matches nothing and ends in null.
    for (TVObjectBase* candidate; (candidate = iterator.Next()); iterator.Advance()) {
        if (IsLiveInstance(candidate) && seen++ == n) return Target_AsInstance(candidate);
    }
    return nullptr;
}

void InstanceFind(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    Target_SetInstanceOrNoOne(result, FindLive(self, other, Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1)));
}

// Undefined and arrays name nothing, whatever number they would read as.
void InstanceExists(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // The kind is tested first, so an argument of these two kinds is not read as a number at all.
    // For the rest one live match is enough, hence n = 0.
    const uint32_t kind = Value_Kind(&args[0]);
    const bool exists = kind != VALUE_UNDEFINED && kind != VALUE_ARRAY &&
                        FindLive(self, other, Value_GetArgInt32(args, 0), 0) != nullptr;
    Value_SetReal(&result, exists ? 1 : 0);
}

// Self and other count when present and live.
int32_t CountTarget(TVObjectBase* self, TVObjectBase* other, int32_t target) {
    // The bool turns into a count of 0 or 1. These two targets are settled here because
    // Command_InstanceNumber is given only the number, not the self and other it would need.
    if (target == INSTANCE_TARGET_OTHER) return IsLiveInstance(other);
    if (target == INSTANCE_TARGET_SELF) return IsLiveInstance(self);
    return Command_InstanceNumber(target);
}

void InstanceNumber(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    Value_SetReal(&result, CountTarget(self, other, Value_GetArgInt32(args, 0)));
}

void InstanceNearest(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Target_SetInstanceOrNoOne(result, Command_InstanceNearest(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1),
                                                       Value_GetArgInt32(args, 2)));
}

void InstanceFurthest(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Target_SetInstanceOrNoOne(result, Command_InstanceFurthest(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1),
                                                        Value_GetArgInt32(args, 2)));
}

// A fifth argument is a struct of variables for the new instance; anything else is reported and
// left out.
TVObjectBase* CreationVariables(int argc, RValue* args) {
    // args[4] may be read only past this test. A null return stands for no variables, and both
    // create functions pass it on as it is.
    if (argc <= 4) return nullptr;
    if (Value_Kind(&args[4]) == VALUE_OBJECT) return args[4].object;
    Error_ReportText("argument 5 needs to be a struct");
    return nullptr;
}

void InstanceCreateDepth(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    TVObjectBase* variables = CreationVariables(argc, args);
    // The depth is read as an int32 and then converted to float, so no fraction gets through.
    const CInstance* instance =
        Command_InstanceCreateDepth(Value_GetArgInt32(args, 3), Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1),
                                    float(Value_GetArgInt32(args, 2)), nullptr, variables);
    Value_SetInstanceRef(&result, instance ? instance->id : -1);
}

// A string names the layer; anything else is a layer id.
void InstanceCreateLayer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    TVObjectBase* variables = CreationVariables(argc, args);
    // Object and position are read once for both branches; only argument 2 depends on its kind.
    // The string "7" looks for a layer of that name, while the number 7 looks for that id.
    const int32_t object = Value_GetArgInt32(args, 3);
    const float x = Value_GetArgFloat(args, 0), y = Value_GetArgFloat(args, 1);
    const CInstance* instance =
        Value_Kind(&args[2]) == VALUE_STRING
            ? Command_InstanceCreateLayerByName(object, x, y, Value_GetArgString(args, 2), nullptr, variables)
            : Command_InstanceCreateLayer(object, x, y, Value_GetArgInt32(args, 2), nullptr, variables);
    Value_SetInstanceRef(&result, instance ? instance->id : TARGET_NOONE);
}

void InstanceCopy(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    // Without a running room the answer is -1 as a plain number; past this point a failed copy
    // gives -1 as an instance reference.
    if (!Run_Room) {
        Value_SetReal(&result, -1);
        return;
    }
    CInstance* source = Target_AsInstance(self);
    if (!source) {
        Error_ReportText("not an instance");
        return;
    }
    const CInstance* copy = Command_InstanceCopy(source, Value_GetArgBool(args, 0));
    Value_SetInstanceRef(&result, copy ? copy->id : -1);
}

void InstanceChange(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CInstance* instance = Target_AsInstance(self);
    if (Run_ManagedGuardHolds(instance)) Error_Report("Unable to change managed object: %s", Run_Rollback.guard.message);
    Command_InstanceChange(self, Value_GetArgInt32(args, 0), Value_GetArgBool(args, 1));
}

void InstanceDestroy(RValue&, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    Instance_Destroy(self, other, argc, args);
}

// The id of the n-th entry of the running room's active list.
void InstanceIdGet(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t n = Value_GetArgInt32(args, 0);
    // Set before the bounds test so that the early return already carries the answer for no
    // instance.
    Value_SetReal(&result, TARGET_NOONE);
    if (!Run_Room || n < 0 || n >= Run_Room->activeList.count) return;
    const CInstance* instance = Run_Room->activeList.head;
    // The walk follows links from the head, so its cost grows with n, and the test against count
    // keeps it from running off the list. n = 2 follows two links and lands on the third instance.
    for (int32_t i = 0; i < n; ++i) instance = instance->roomLink.next;
    Value_SetReal(&result, instance->id);
}

void PositionChange(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Command_PositionChange(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), Value_GetArgInt32(args, 2),
                           Value_GetArgBool(args, 3));
}

void PositionDestroy(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Command_PositionDestroy(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1));
}

// Arguments from the first on: left, top, width, height, inside.
InstanceRegion RegionOf(RValue* args) {
    // Width and height become the right and bottom edges: left 10, top 20, width 32 and height 48
    // give 10, 20, 42 and 68. Five arguments are read, so each caller must have at least that
    // many.
    const float left = Value_GetArgFloat(args, 0), top = Value_GetArgFloat(args, 1);
    return {left, top, left + Value_GetArgFloat(args, 2), top + Value_GetArgFloat(args, 3), Value_GetArgBool(args, 4)};
}

void InstanceDeactivateAll(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Command_InstanceDeactivateAll(self, Value_GetArgBool(args, 0));
}

void InstanceDeactivateObject(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    Command_InstanceDeactivateObject(self, other, Value_GetArgInt32(args, 0));
}

void InstanceDeactivateRegion(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    // RegionOf uses arguments 0 to 4, which leaves argument 5 for this call's own flag.
    Command_InstanceDeactivateRegion(self, RegionOf(args), Value_GetArgBool(args, 5));
}

void InstanceActivateAll(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { Command_InstanceActivateAll(); }

void InstanceActivateObject(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    Command_InstanceActivateObject(self, other, Value_GetArgInt32(args, 0));
}

void InstanceActivateRegion(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Command_InstanceActivateRegion(RegionOf(args));
}

// instance_destroy has -1 because Instance_Destroy looks at the count itself and copes with none,
// one or two arguments.
constexpr BuiltinFunctionRecord kInstanceBuiltins[] = {
    {"instance_find", InstanceFind, 2},
    {"instance_exists", InstanceExists, 1},
    {"instance_number", InstanceNumber, 1},
    {"instance_nearest", InstanceNearest, 3},
    {"instance_furthest", InstanceFurthest, 3},
    {"instance_create_depth", InstanceCreateDepth, 4},
    {"instance_copy", InstanceCopy, 1},
    {"instance_change", InstanceChange, 2},
    {"instance_destroy", InstanceDestroy, -1},
    {"instance_id_get", InstanceIdGet, 1},
    {"instance_create_layer", InstanceCreateLayer, 4},
    {"position_change", PositionChange, 4},
    {"position_destroy", PositionDestroy, 2},
    {"instance_deactivate_all", InstanceDeactivateAll, 1},
    {"instance_deactivate_object", InstanceDeactivateObject, 1},
    {"instance_deactivate_region", InstanceDeactivateRegion, 6},
    {"instance_activate_all", InstanceActivateAll, 0},
    {"instance_activate_object", InstanceActivateObject, 1},
    {"instance_activate_region", InstanceActivateRegion, 5},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Game_InstanceBuiltins{kInstanceBuiltins};

// Destroys each instance that the target names, with or without its destroy event. With immediate
// set, Run_MarkPendingDestroy isn't even called, so nothing is put off.
void Command_InstanceDestroy(TVObjectBase* self, TVObjectBase* other, int32_t target, bool runEvent, bool immediate) {
    InstanceWalk walk = InstanceWalk::OfTarget(target, self, other);
    while (CInstance* instance = walk.Next()) {
        if (Run_ManagedGuardHolds(instance))
            Error_ReportText("Unable to destroy managed object during draw or destroy event and before the rollback "
                             "start event.");
        // Keeps an instance from being destroyed twice, for example when the destroy event of an
        // earlier one in the walk has already destroyed it. Deactivated instances are left alone
        // as well.
        if (instance->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED)) continue;
        // A rollback may yet bring the instance back: it goes once its frame is confirmed.
        if (!immediate && Run_MarkPendingDestroy(instance, runEvent)) continue;
        // Reached when the destruction is immediate or Run_MarkPendingDestroy answered false. An
        // instance that was marked has already been passed over, so its event doesn't run here.
        if (runEvent)
            instance->DestroyWithEvent();
        else
            instance->DestroyWithoutEvent();
    }
}

void Instance_Destroy(TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    // The argument count decides what is filled in: a call without arguments destroys self with
    // its event, one argument names the target, and a second one of false leaves the event out.
    // The immediate flag isn't passed, so its default from the declaration applies.
    const int32_t target = argc > 0 ? Value_GetArgInt32(args, 0) : INSTANCE_TARGET_SELF;
    const bool runEvent = argc > 1 ? Value_GetArgBool(args, 1) : true;
    Command_InstanceDestroy(self, other, target, runEvent);
}

// The result is a count, not a truth value: self and other give 0 or 1, while another target gives
// what Command_InstanceNumber returns. Callers should test for nonzero, not for 1. The target is
// already an int32, so the kind test of instance_exists has no place here.
int Instance_Exists(TVObjectBase* self, TVObjectBase* other, int32_t target) { return CountTarget(self, other, target); }
