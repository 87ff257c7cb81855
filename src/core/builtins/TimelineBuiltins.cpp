/*
 * Lets scripts create, inspect, edit and delete timelines. Handlers that take a timeline index
 * look it up in the timeline table on every call and keep no state of their own, so a deleted
 * index shows up as missing the next time it is used. Queries write a real or a string into
 * result, while the clearing and moment-editing handlers leave result untouched. The table near
 * the end ties script names to handlers, and the exported span hands it to the function registry.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "core/timelines/TimeLine.h"
#include "core/timelines/TimeLineTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

namespace {

// Null means the table has no timeline at that index, so callers test the pointer before they use
// it.
CTimeLine* ArgTimeLine(const RValue* args) { return TimeLine_Get(Value_GetArgInt32(args, 0)); }

void SetTruth(RValue& result, bool truth) { Value_SetReal(&result, truth ? 1 : 0); }

void timeline_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    SetTruth(result, ArgTimeLine(args) != nullptr);
}

void timeline_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetString(&result, TimeLine_GetName(Value_GetArgInt32(args, 0)));
}

void timeline_add(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, TimeLine_Add());
}

void timeline_delete(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const bool deleted = TimeLine_Delete(Value_GetArgInt32(args, 0));
    // Deletion is the one edit here that reports a missing timeline; clearing and moment edits
    // skip it silently. The result is set after the report.
    if (!deleted) Error_Report("Trying to delete non-existing timeline.");
    SetTruth(result, deleted);
}

void timeline_clear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CTimeLine* timeline = ArgTimeLine(args)) timeline->Clear();
}

void timeline_moment_clear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CTimeLine* timeline = ArgTimeLine(args)) timeline->ClearMoment(Value_GetArgInt32(args, 1));
}

// The moment at the step runs the function from now on, whether it is new or was there.
void timeline_moment_add_script(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CTimeLine* timeline = ArgTimeLine(args);
    if (!timeline) return;
    const int32_t step = Value_GetArgInt32(args, 1);
    // The kind is tested before the object pointer is read, and a null object falls through to the
    // numeric reading. A script may thus pass either a method value or a plain function index.
    const bool method = Value_Kind(&args[2]) == VALUE_OBJECT && args[2].object &&
                        args[2].object->objectKind == OBJECT_KIND_METHOD;
    const int32_t function = method ? Method_GetIndex(&args[2]) : Value_GetArgInt32(args, 2);
    // A negative answer means no moment exists at this step, so one is added; otherwise the
    // existing moment is changed in place.
    if (timeline->FindMoment(step) < 0) {
        timeline->AddScriptMoment(step, function);
    } else {
        timeline->SetScriptMoment(step, function);
    }
}

void timeline_moment_add(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    g_DebugConsole->Output("timeline_moment_add :: deprecated function\n");
}

void timeline_size(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CTimeLine* timeline = ArgTimeLine(args);
    // The -1 tells a missing timeline from an empty one, which gives 0.
    Value_SetReal(&result, timeline ? timeline->MomentCount() : -1);
}

void timeline_max_moment(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CTimeLine* timeline = ArgTimeLine(args);
    // Reads the step of the last moment, index 2 when there are three. This is the greatest step
    // only while moments are kept in step order.
    Value_SetReal(&result, timeline ? timeline->GetMomentTime(timeline->MomentCount() - 1) : -1);
}

// The last field is the argument count. Handlers index args without looking at argc, so the count
// must cover the highest index read: timeline_moment_add_script reads args[2] and needs 3.
constexpr BuiltinFunctionRecord kTimelineBuiltins[] = {
    {"timeline_exists", timeline_exists, 1},
    {"timeline_get_name", timeline_get_name, 1},
    {"timeline_add", timeline_add, 0},
    {"timeline_delete", timeline_delete, 1},
    {"timeline_clear", timeline_clear, 1},
    {"timeline_moment_clear", timeline_moment_clear, 2},
    {"timeline_moment_add_script", timeline_moment_add_script, 3},
    {"timeline_moment_add", timeline_moment_add, 3},
    {"timeline_size", timeline_size, 1},
    {"timeline_max_moment", timeline_max_moment, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Resource_TimelineBuiltins{kTimelineBuiltins};
