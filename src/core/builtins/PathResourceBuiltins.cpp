/*
 * Implements the script functions that create, query, edit and delete paths, and lists them in one
 * table of name, handler and argument count. Apart from creation, a call names its path by the
 * index in argument 0, which is looked up again on each call, so no path pointer is kept between
 * calls. Reads go through PathQuery and edits through PathChange, which deal with a missing path
 * once for the small functions plugged into them. Duplicate, assign, append and delete have
 * handlers of their own because they report failure as an error.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"
#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"

namespace {

// Null when the index names no path. path_exists relies on that, and the other callers must test
// the pointer before using it.
CPath* ArgPath(const RValue* args) { return Path_Get(Value_GetArgInt32(args, 0)); }

// Scripts receive truth values as the real numbers 1 and 0.
void SetTruth(RValue& result, bool truth) { Value_SetReal(&result, truth ? 1 : 0); }

void path_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    SetTruth(result, ArgPath(args) != nullptr);
}

// Hands the index on without looking the path up first, so the answer for a missing path is
// whatever Path_GetName gives.
void path_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetString(&result, Path_GetName(Value_GetArgInt32(args, 0)));
}

// A query of the path: its answer, or `Missing` when there is no path.
template <double (*Read)(const CPath& path, const RValue* args), int Missing = -1>
void PathQuery(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The lookup comes first so that Read can take a reference and needs no null test of its own.
    // A missing path is answered quietly with Missing, without an error report.
    const CPath* path = ArgPath(args);
    Value_SetReal(&result, path ? Read(*path, args) : Missing);
}

// A field of the point that the second argument names; a point out of range reads 0.
template <float CPathPoint::*Field>
double PointField(const CPath& path, const RValue* args) {
    // Field is fixed when the template is instantiated, so one body serves x, y and speed. With
    // argument 1 equal to 2, the x version returns the x of GetPoint(2).
    return path.GetPoint(Value_GetArgInt32(args, 1)).*Field;
}

// A value at the position along the path that the second argument gives.
template <float (CPath::*At)(float) const>
double AtPosition(const CPath& path, const RValue* args) {
    // Argument 1 is read as a float, not as a point index as in PointField, because a position may
    // fall between points.
    return (path.*At)(Value_GetArgFloat(args, 1));
}

// A change of the path; nothing when there is none.
template <void (*Change)(CPath& path, const RValue* args)>
void PathChange(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The result parameter is unnamed because edits leave it untouched. Unlike path_append, a
    // missing path is skipped here without a report.
    if (CPath* path = ArgPath(args)) Change(*path, args);
}

void path_add(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, Path_Add()); }

void path_duplicate(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // A negative index means that there was no source path. The script then gets 0 instead of that
    // negative value, along with the error report.
    const int32_t copy = Path_Duplicate(Value_GetArgInt32(args, 0));
    if (copy < 0) Error_Report("Trying to duplicate non-existing path.");
    Value_SetReal(&result, copy < 0 ? 0 : copy);
}

void path_assign(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Path_Assign takes both indices and looks them up itself, so one report covers its failure,
    // whichever index was the cause.
    if (!Path_Assign(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1))) Error_Report("Error assigning a path.");
}

void path_append(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The two lookups are tested separately, so a call with both paths missing makes two reports.
    // Append runs only when both exist. Equal arguments give the same object as destination and
    // source.
    CPath* destination = ArgPath(args);
    const CPath* source = Path_Get(Value_GetArgInt32(args, 1));
    if (!destination) Error_Report("Appending to non-existing path.");
    if (!source) Error_Report("Appending a non-existing path.");
    if (destination && source) destination->Append(*source);
}

void path_delete(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const bool deleted = Path_Delete(Value_GetArgInt32(args, 0));
    if (!deleted) Error_Report("Trying to delete non-existing path.");
    SetTruth(result, deleted);
}

// The argument counts include the path itself, so a row with 2 has one further value at index 1.
// The unary plus turns a captureless lambda into a plain function pointer, which is the type the
// template parameters expect. path_get_closed passes 0 as Missing, so a path that does not exist
// reads as not closed instead of -1.
constexpr BuiltinFunctionRecord kBuiltins[] = {
    {"path_exists", path_exists, 1},
    {"path_get_name", path_get_name, 1},
    {"path_get_length", PathQuery<+[](const CPath& p, const RValue*) { return double(p.GetLength()); }>, 1},
    {"path_get_kind", PathQuery<+[](const CPath& p, const RValue*) { return double(p.GetKind()); }>, 1},
    {"path_get_closed", PathQuery<+[](const CPath& p, const RValue*) { return p.GetClosed() ? 1.0 : 0.0; }, 0>, 1},
    {"path_get_precision", PathQuery<+[](const CPath& p, const RValue*) { return double(p.GetPrecision()); }>, 1},
    {"path_get_number", PathQuery<+[](const CPath& p, const RValue*) { return double(p.GetPointCount()); }>, 1},
    {"path_get_point_x", PathQuery<PointField<&CPathPoint::x>>, 2},
    {"path_get_point_y", PathQuery<PointField<&CPathPoint::y>>, 2},
    {"path_get_point_speed", PathQuery<PointField<&CPathPoint::speed>>, 2},
    {"path_get_x", PathQuery<AtPosition<&CPath::GetX>>, 2},
    {"path_get_y", PathQuery<AtPosition<&CPath::GetY>>, 2},
    {"path_get_speed", PathQuery<AtPosition<&CPath::GetSpeed>>, 2},
    {"path_add", path_add, 0},
    {"path_duplicate", path_duplicate, 1},
    {"path_assign", path_assign, 2},
    {"path_append", path_append, 2},
    {"path_delete", path_delete, 1},
    {"path_add_point",
     PathChange<+[](CPath& p, const RValue* a) {
         // Index 0 is the path, so the point's three values start at 1 and the row counts four
         // arguments.
         p.AddPoint(Value_GetArgFloat(a, 1), Value_GetArgFloat(a, 2), Value_GetArgFloat(a, 3));
     }>,
     4},
    {"path_insert_point",
     PathChange<+[](CPath& p, const RValue* a) {
         // The point index takes position 1 and moves the three floats to 2, 3 and 4, one place
         // later than in path_add_point.
         p.InsertPoint(Value_GetArgInt32(a, 1), Value_GetArgFloat(a, 2), Value_GetArgFloat(a, 3), Value_GetArgFloat(a, 4));
     }>,
     5},
    {"path_change_point",
     PathChange<+[](CPath& p, const RValue* a) {
         p.ChangePoint(Value_GetArgInt32(a, 1), Value_GetArgFloat(a, 2), Value_GetArgFloat(a, 3), Value_GetArgFloat(a, 4));
     }>,
     5},
    {"path_delete_point", PathChange<+[](CPath& p, const RValue* a) { p.DeletePoint(Value_GetArgInt32(a, 1)); }>, 2},
    {"path_clear_points", PathChange<+[](CPath& p, const RValue*) { p.Clear(); }>, 1},
    {"path_reverse", PathChange<+[](CPath& p, const RValue*) { p.Reverse(); }>, 1},
    {"path_mirror", PathChange<+[](CPath& p, const RValue*) { p.Mirror(); }>, 1},
    {"path_flip", PathChange<+[](CPath& p, const RValue*) { p.Flip(); }>, 1},
    {"path_rotate", PathChange<+[](CPath& p, const RValue* a) { p.Rotate(Value_GetArgFloat(a, 1)); }>, 2},
    {"path_rescale",
     PathChange<+[](CPath& p, const RValue* a) { p.Scale(Value_GetArgFloat(a, 1), Value_GetArgFloat(a, 2)); }>, 3},
    {"path_shift",
     PathChange<+[](CPath& p, const RValue* a) { p.Shift(Value_GetArgFloat(a, 1), Value_GetArgFloat(a, 2)); }>, 3},
    {"path_set_kind", PathChange<+[](CPath& p, const RValue* a) { p.SetKind(Value_GetArgInt32(a, 1)); }>, 2},
    {"path_set_closed", PathChange<+[](CPath& p, const RValue* a) { p.SetClosed(Value_GetArgBool(a, 1)); }>, 2},
    {"path_set_precision", PathChange<+[](CPath& p, const RValue* a) { p.SetPrecision(Value_GetArgInt32(a, 1)); }>, 2},
};

}  // namespace

// The span only refers to kBuiltins, which has static storage, so it stays valid for the whole
// run.
const std::span<const BuiltinFunctionRecord> Resource_PathBuiltins{kBuiltins};
