/*
 * Gives scripts their functions for time sources, delayed calls and tempo conversion. Most source
 * handlers turn their first argument into a source through a lookup helper, which prints a console
 * message and answers null when the source is missing or of a refused kind, and then pass the work
 * on to the source or to the TimeSource functions. The kind is checked before a downcast. Delayed
 * calls live in a tree of their own that the general lookup does not search. The table at the end
 * binds handlers to script names.
 */
#include "simulation/TimeBuiltins.h"

#include "functions/BuiltinResults.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "simulation/TimeSource.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr double kMicrosecondsPerSecond = 1000000.0;

// Relies on the order of the kind constants: the root kinds lie below TIME_SOURCE_CONFIGURABLE,
// and the kinds held by CConfigurableTimeSource objects start there.
bool IsRoot(const CTimeSource& source) { return source.kind < TIME_SOURCE_CONFIGURABLE; }

void ReportMissing(int32_t index) {
    g_DebugConsole->Output("Error: Index %d does not correspond to an existing time source\n", index);
}

// The script-visible source that the first argument names, or null after the console message.
CTimeSource* Lookup(RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    // TimeSource_Find covers the real-time and game trees, so the index of a call_later source
    // counts as missing here.
    CTimeSource* source = TimeSource_Find(index);
    if (!source) ReportMissing(index);
    return source;
}

// A script source, or null after the refusal's message for a root.
CConfigurableTimeSource* LookupConfigurable(RValue* args, const char* refusal) {
    CTimeSource* source = Lookup(args);
    if (!source) return nullptr;
    // Without this test a root, which is no CConfigurableTimeSource, would be cast to one.
    if (IsRoot(*source)) {
        g_DebugConsole->Output("%s", refusal);
        return nullptr;
    }
    return static_cast<CConfigurableTimeSource*>(source);
}

// A source with a state (the game root or a script source), or null after the message for a
// stateless root.
CStatefulTimeSource* LookupStateful(RValue* args) {
    CTimeSource* source = Lookup(args);
    if (!source) return nullptr;
    // The game root passes, so scripts can pause and resume it together with the sources below it.
    if (source->kind == TIME_SOURCE_STATELESS_ROOT) {
        g_DebugConsole->Output("Error: Cannot change the state of a stateless built-in time source\n");
        return nullptr;
    }
    return static_cast<CStatefulTimeSource*>(source);
}

// The configuration arguments from the second on, as time_source_create and _reconfigure take them.
struct Configuration {
    double period;
    int32_t units;
    const RValue* callback;
    const RValue* arguments;  // null when not given
    int64_t repetitions;
    int32_t expiry;
};

// Reads args[1] to args[3] unconditionally, so the count has to be checked before. The callback
// and arguments pointers lead into args and must not outlive the builtin call. With four arguments
// the callback runs once, with the expiry TIME_SOURCE_EXPIRY_AFTER.
Configuration ReadConfiguration(int argc, RValue* args) {
    return {Value_GetArgReal(args, 1),
            Value_GetArgInt32(args, 2),
            &args[3],
            argc > 4 ? &args[4] : nullptr,
            argc > 5 ? Value_GetArgInt64(args, 5) : 1,
            argc > 6 ? Value_GetArgInt32(args, 6) : TIME_SOURCE_EXPIRY_AFTER};
}

bool CheckConfigurationCount(int argc, const char* message) {
    if (argc >= 4 && argc <= 7) return true;
    Error_ReportText(message);
    return false;
}

void TimeSourceCreate(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Minus 1 stands as the answer until a source has been made, so the early returns give it.
    Value_SetReal(&result, -1);
    if (!CheckConfigurationCount(argc, "time_source_create: 4-7 arguments are required")) return;
    CTimeSource* parent = Lookup(args);
    if (!parent) return;
    const Configuration c = ReadConfiguration(argc, args);
    const CConfigurableTimeSource* source =
        TimeSource_Create(parent, c.period, c.units, *c.callback, c.arguments, c.repetitions, c.expiry);
    Value_SetReal(&result, source->index);
}

void TimeSourceReconfigure(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!CheckConfigurationCount(argc, "time_source_reconfigure: 4-7 arguments are required")) return;
    CConfigurableTimeSource* source = LookupConfigurable(args, "Error: Cannot reset a built-in time source\n");
    if (!source) return;
    const Configuration c = ReadConfiguration(argc, args);
    // The source keeps its index, parent and children, but has to be started again, since
    // Configure ends with a reset to the initial state.
    source->Configure(c.period, c.units, *c.callback, c.arguments, c.repetitions, c.expiry);
}

void TimeSourceDestroy(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 1) return;
    CTimeSource* source = Lookup(args);
    if (!source) return;
    // Without a true second argument the source must have no children and must not be a root; with
    // it, the source is passed on together with its tree.
    const bool tree = argc > 1 && Value_GetArgBool(args, 1);
    if (!tree && IsRoot(*source)) {
        g_DebugConsole->Output("Error: Cannot destroy a built-in time source\n");
        return;
    }
    if (!tree && !source->children.empty()) {
        g_DebugConsole->Output(
            "Error: Cannot destroy the time source (index %d) until its children have been destroyed\n", source->index);
        return;
    }
    TimeSource_Destroy(source, tree);
}

void TimeSourceStart(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CStatefulTimeSource* source = LookupStateful(args)) source->Start();
}

// The source and its descendants are judged one by one, and one in a state other than From keeps
// it: resuming a tree leaves a stopped child stopped.
template <int32_t From, int32_t To>
void TimeSourceChangeState(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CStatefulTimeSource* source = LookupStateful(args)) source->ChangeState(From, To);
}

void TimeSourceStop(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CConfigurableTimeSource* source = LookupConfigurable(args, "Error: Cannot stop a built-in time source\n"))
        source->Stop();
}

void TimeSourceReset(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CConfigurableTimeSource* source = LookupConfigurable(args, "Error: Cannot reset a built-in time source\n"))
        source->Reset();
}

// In seconds or frames, as the source counts.
double InUnits(const CConfigurableTimeSource& source, double amount) {
    // A seconds source counts in microseconds, so 1,500,000 reads as 1.5; a frames source already
    // counts in frames.
    return source.units == TIME_SOURCE_SECONDS ? amount / kMicrosecondsPerSecond : amount;
}

double PeriodOf(const CConfigurableTimeSource& source) { return InUnits(source, double(source.period)); }
double RepetitionsCompletedOf(const CConfigurableTimeSource& source) { return double(source.repetitionsCompleted); }
double RepetitionsRemainingOf(const CConfigurableTimeSource& source) { return double(source.repetitionsRemaining); }
double UnitsOf(const CConfigurableTimeSource& source) { return source.units; }
double TimeRemainingOf(const CConfigurableTimeSource& source) {
    // Elapsed can pass the period before the source fires, hence the lower bound of 0. After an
    // early firing it can be negative, and then more than one period remains. A seconds period of
    // 2,000,000 with 500,000 elapsed gives 1.5.
    return InUnits(source, std::max(0.0, double(source.period) - double(source.elapsed)));
}
double ParentOf(const CConfigurableTimeSource& source) { return source.parent->index; }

// The answer of a getter: -1 (a source it does not describe, a missing one, for-ever repetitions)
// reads as undefined.
void SetAnswer(RValue& result, double answer) {
    if (answer != -1) Value_SetReal(&result, answer);
}

template <double (*Read)(const CConfigurableTimeSource&)>
void TimeSourceGet(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CTimeSource* source = Lookup(args);
    // The kind test comes before the cast; a root leaves result as it came in, without a message.
    if (source && !IsRoot(*source)) SetAnswer(result, Read(*static_cast<const CConfigurableTimeSource*>(source)));
}

void TimeSourceGetState(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CTimeSource* source = Lookup(args);
    if (source && source->kind != TIME_SOURCE_STATELESS_ROOT)
        SetAnswer(result, static_cast<const CStatefulTimeSource*>(source)->state);
}

void TimeSourceGetChildren(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CTimeSource* source = Lookup(args);
    if (!source) return;
    RValue* items = Result_NewArray(result, static_cast<int32_t>(source->children.size()));
    for (size_t i = 0; i < source->children.size(); ++i) Value_SetReal(&items[i], source->children[i]->index);
}

void TimeSourceExists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Searches directly instead of through Lookup, so a missing source gives false without a
    // console message.
    Value_SetBool(&result, TimeSource_Find(Value_GetArgInt32(args, 0)) != nullptr);
}

// Seconds per beat and beats per minute are the same function of each other.
void TimeTempo(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const double value = Value_GetArgReal(args, 0);
    // 120 gives 0.5 and 0.5 gives 120. Zero, negative numbers and NaN fail the comparison and give
    // infinity.
    Value_SetReal(&result, value > 0 ? 60.0 / value : std::numeric_limits<double>::infinity());
}

void CallLater(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc < 3 || argc > 4) {
        Error_ReportText("call_later: 3-4 arguments are required");
        return;
    }
    const bool loop = argc > 3 && Value_GetArgBool(args, 3);
    CConfigurableTimeSource* source =
        TimeSource_CallLater(Value_GetArgReal(args, 0), Value_GetArgInt32(args, 1), args[2], loop);
    Value_SetReal(&result, source->index);
}

void CallCancel(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    // This search covers the call-later tree alone, so a source from time_source_create is not
    // found. It can find that tree's root by its index, which the kind test below refuses.
    CTimeSource* source = TimeSource_FindCallLater(index);
    if (!source) {
        ReportMissing(index);
        return;
    }
    if (IsRoot(*source)) {
        g_DebugConsole->Output("Error: Cannot destroy a built-in time source\n");
        return;
    }
    // A callback may cancel its own repeating call: the source is then marked and removed after
    // the callback has returned.
    TimeSource_Destroy(source, false);
}

// Handlers entered with -1 check argc themselves; those entered with 1 read args[0] without
// looking at it.
const BuiltinFunctionRecord kTimeBuiltins[] = {
    {"time_source_create", TimeSourceCreate, -1},
    {"time_source_destroy", TimeSourceDestroy, -1},
    {"time_source_start", TimeSourceStart, 1},
    {"time_source_stop", TimeSourceStop, 1},
    {"time_source_pause", TimeSourceChangeState<TIME_SOURCE_ACTIVE, TIME_SOURCE_PAUSED>, 1},
    {"time_source_resume", TimeSourceChangeState<TIME_SOURCE_PAUSED, TIME_SOURCE_ACTIVE>, 1},
    {"time_source_reset", TimeSourceReset, 1},
    {"time_source_reconfigure", TimeSourceReconfigure, -1},
    {"time_source_get_period", TimeSourceGet<PeriodOf>, 1},
    {"time_source_get_reps_completed", TimeSourceGet<RepetitionsCompletedOf>, 1},
    {"time_source_get_reps_remaining", TimeSourceGet<RepetitionsRemainingOf>, 1},
    {"time_source_get_units", TimeSourceGet<UnitsOf>, 1},
    {"time_source_get_time_remaining", TimeSourceGet<TimeRemainingOf>, 1},
    {"time_source_get_state", TimeSourceGetState, 1},
    {"time_source_get_parent", TimeSourceGet<ParentOf>, 1},
    {"time_source_get_children", TimeSourceGetChildren, 1},
    {"time_source_exists", TimeSourceExists, 1},
    {"time_seconds_to_bpm", TimeTempo, 1},
    {"time_bpm_to_seconds", TimeTempo, 1},
    {"call_later", CallLater, -1},
    {"call_cancel", CallCancel, 1},
};

}  // namespace

void Function_Time_Init() { Code_Function_AddAll(kTimeBuiltins); }
