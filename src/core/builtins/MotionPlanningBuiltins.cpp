/*
 * Adapts script calls about motion planning to the grid, planner and path routines of the
 * simulation modules. Each builtin reads its arguments by position, turns the path, caller or
 * target into what it names, makes the call and writes a number where the script expects one. The
 * step and path planners act on self, so they give 0 when self is not an instance. Builtins that
 * differ only in the routine called or in the kind of target share one template, instantiated in
 * the table at the end.
 */
#include "core/builtins/MotionPlanningBuiltins.h"

#include "core/builtins/TargetResolution.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Value.h"
#include "simulation/motion/MotionGrid.h"
#include "simulation/motion/MotionPlanning.h"
#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"

namespace {

// All the grid builtins except mp_grid_create carry the grid's index as argument 0, so their other
// arguments start at 1.
int32_t ArgGrid(const RValue* args) { return Value_GetArgInt32(args, 0); }

// Truth goes back to the script as the real number 1 or 0.
void SetTruth(RValue& result, bool truth) { Value_SetReal(&result, truth ? 1 : 0); }

// The path an argument names; reported, and null, when there is none.
CPath* ArgPathOrReport(const RValue* args, int index) {
    // Callers must return on null, since the planners take the path by reference.
    CPath* path = Path_Get(Value_GetArgInt32(args, index));
    if (!path) Error_Report("Trying to assign to a non-existing path.");
    return path;
}

// The grid module's sizes are checked once, where grids are made: a refused size gives -1.
void mp_grid_create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The six integers go on in script order, and the number the module returns, -1 included, is
    // the script's result.
    Value_SetReal(&result, MotionGrid_Create(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1),
                                             Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3),
                                             Value_GetArgInt32(args, 4), Value_GetArgInt32(args, 5)));
}

// The builtins that hand the grid and their integer arguments to a grid routine as they are.
template <void (*Routine)(int32_t)>
void GridCall(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The routine is a template argument rather than a captured value, so each instantiation is a
    // plain function that fits the constexpr table.
    Routine(ArgGrid(args));
}

// The grid followed by two integers, for the routines that clear or add a single cell.
template <void (*Routine)(int32_t, int32_t, int32_t)>
void CellCall(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Routine(ArgGrid(args), Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2));
}

// The same for the rectangle routines, with four integers after the grid.
template <void (*Routine)(int32_t, int32_t, int32_t, int32_t, int32_t)>
void RectangleCall(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Routine(ArgGrid(args), Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3),
            Value_GetArgInt32(args, 4));
}

void mp_grid_get_cell(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, MotionGrid_GetCell(ArgGrid(args), Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2)));
}

void mp_grid_add_instances(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // Grid and flag are read once, before the walk, because the callback runs for each instance
    // the target names.
    const int32_t grid = ArgGrid(args);
    const bool precise = Value_GetArgBool(args, 2);
    // The target goes in as the script gave it, together with self and other, which it may refer
    // to.
    Target_ForEachInstance(self, other, Value_GetArgInt32(args, 1),
                           [&](CInstance* instance) { MotionGrid_AddInstance(grid, instance, precise); });
}

void mp_grid_path(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The path is argument 1 here, after the grid, while the path planners below take it as
    // argument 0. Without a path the function returns before it writes a result.
    CPath* path = ArgPathOrReport(args, 1);
    if (!path) return;
    SetTruth(result, MotionGrid_Path(ArgGrid(args), *path, Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3),
                                      Value_GetArgInt32(args, 4), Value_GetArgInt32(args, 5), Value_GetArgBool(args, 6)));
}

void mp_grid_to_ds_grid(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Argument 1 is the destination's index, handed on as a plain number.
    MotionGrid_ToDSGrid(ArgGrid(args), Value_GetArgInt32(args, 1));
}

// What the planners avoid: the all forms pass every instance (-3) and their check-all flag, the
// object forms their target with check-all set.
struct Avoided {
    // Either INSTANCE_TARGET_ALL or a target already resolved against self and other, so the
    // planners need neither.
    int32_t target;
    bool checkAll;
};

// The index is the position of the last argument, which differs by builtin: 3 for the steps, 4 for
// mp_linear_path and 5 for mp_potential_path.
template <bool ObjectForm>
Avoided ArgAvoided(TVObjectBase* self, TVObjectBase* other, const RValue* args, int index) {
    if constexpr (ObjectForm) return {Target_Resolve(self, other, Value_GetArgInt32(args, index)), true};
    return {INSTANCE_TARGET_ALL, Value_GetArgBool(args, index)};
}

using StepPlanner = bool (*)(CInstance*, double, double, double, int32_t, bool);

// mp_linear_step and mp_potential_step: (x, y, step, check all or target).
template <StepPlanner Planner, bool ObjectForm>
void PlannerStep(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // Written before the caller is looked up, so a self that is not an instance reads as "did not
    // arrive" rather than as an unset result.
    Value_SetReal(&result, 0);
    CInstance* caller = Target_AsInstance(self);
    if (!caller) return;
    const Avoided avoided = ArgAvoided<ObjectForm>(self, other, args, 3);
    SetTruth(result, Planner(caller, Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                             avoided.target, avoided.checkAll));
}

// mp_linear_path: (path, x, y, step, check all or target).
template <bool ObjectForm>
void LinearPath(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // The path is checked before anything else: a missing path is reported and leaves the result
    // unwritten, while a missing caller gives 0 without a report.
    CPath* path = ArgPathOrReport(args, 0);
    if (!path) return;
    Value_SetReal(&result, 0);
    CInstance* caller = Target_AsInstance(self);
    if (!caller) return;
    // Arguments 1 to 3 are x, y and step, so what to avoid stands at 4.
    const Avoided avoided = ArgAvoided<ObjectForm>(self, other, args, 4);
    SetTruth(result, Motion_LinearPath(caller, *path, Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                                       Value_GetArgFloat(args, 3), avoided.target, avoided.checkAll));
}

// mp_potential_path: (path, x, y, step, factor, check all or target).
template <bool ObjectForm>
void PotentialPath(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    CPath* path = ArgPathOrReport(args, 0);
    if (!path) return;
    Value_SetReal(&result, 0);
    CInstance* caller = Target_AsInstance(self);
    if (!caller) return;
    // The extra factor at argument 4 moves what to avoid to 5.
    const Avoided avoided = ArgAvoided<ObjectForm>(self, other, args, 5);
    SetTruth(result, Motion_PotentialPath(caller, *path, Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                                          Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4), avoided.target,
                                          avoided.checkAll));
}

void mp_potential_settings(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The caller is not consulted, so this works even when self is not an instance.
    Motion_PotentialSettings(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                             Value_GetArgBool(args, 3));
}

void path_start(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    if (CInstance* caller = Target_AsInstance(self)) {
        // StartPath takes the arguments in another order than the script: argument 3 is negated
        // and goes fifth, argument 2 goes last. For example path_start(p, 4, 0, true) becomes
        // StartPath(p, 4, 1, 0, false, 0).
        caller->StartPath(Value_GetArgInt32(args, 0), Value_GetArgFloat(args, 1), 1, 0, !Value_GetArgBool(args, 3),
                          Value_GetArgInt32(args, 2));
    }
}

void path_end(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    // Ending goes through StartPath as well, with the path index -1 and speed 0.
    if (CInstance* caller = Target_AsInstance(self)) caller->StartPath(-1, 0, 1, 0, false, 0);
}

// The number in each row is the argument count. The functions here ignore argc, so it must cover
// the highest index they read: mp_grid_path reads up to argument 6 and has 7.
constexpr BuiltinFunctionRecord kBuiltins[] = {
    {"path_start", path_start, 4},
    {"path_end", path_end, 0},
    {"mp_linear_step", PlannerStep<Motion_LinearStep, false>, 4},
    {"mp_linear_path", LinearPath<false>, 5},
    {"mp_linear_step_object", PlannerStep<Motion_LinearStep, true>, 4},
    {"mp_linear_path_object", LinearPath<true>, 5},
    {"mp_potential_settings", mp_potential_settings, 4},
    {"mp_potential_step", PlannerStep<Motion_PotentialStep, false>, 4},
    {"mp_potential_path", PotentialPath<false>, 6},
    {"mp_potential_step_object", PlannerStep<Motion_PotentialStep, true>, 4},
    {"mp_potential_path_object", PotentialPath<true>, 6},
    {"mp_grid_create", mp_grid_create, 6},
    {"mp_grid_destroy", GridCall<MotionGrid_Destroy>, 1},
    {"mp_grid_clear_all", GridCall<MotionGrid_ClearAll>, 1},
    {"mp_grid_clear_cell", CellCall<MotionGrid_ClearCell>, 3},
    {"mp_grid_clear_rectangle", RectangleCall<MotionGrid_ClearRectangle>, 5},
    {"mp_grid_add_cell", CellCall<MotionGrid_AddCell>, 3},
    {"mp_grid_get_cell", mp_grid_get_cell, 3},
    {"mp_grid_add_rectangle", RectangleCall<MotionGrid_AddRectangle>, 5},
    {"mp_grid_add_instances", mp_grid_add_instances, 3},
    {"mp_grid_path", mp_grid_path, 7},
    {"mp_grid_draw", GridCall<MotionGrid_Draw>, 1},
    {"mp_grid_to_ds_grid", mp_grid_to_ds_grid, 2},
};

}  // namespace

// The span only points at the table, which has static storage and so outlives all its users. The
// header's extern declaration gives this const external linkage.
const std::span<const BuiltinFunctionRecord> Game_MotionPlanningBuiltins{kBuiltins};
