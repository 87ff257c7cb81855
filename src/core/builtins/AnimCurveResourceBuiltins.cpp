/*
 * Gives scripts the builtins that create, look up, evaluate and destroy animation curves. A curve
 * argument may be a struct or an id, and CurveArg turns both into a pointer, null when there is no
 * such curve. The functions set a default result first, so an early return after a report still
 * answers something. Curves are made and dropped through g_AnimCurveManager, while new channels
 * and points are plain objects handed straight to the script.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

#include <cstring>

namespace {

bool IsObjectArg(const RValue* args, int index) { return Value_Kind(&args[index]) == VALUE_OBJECT; }

// The object pointer is tested before objectKind is read, so a null object is of no kind. The
// static_casts in this code rely on this check having passed.
bool IsKind(const RValue* args, int index, int32_t kind) {
    return IsObjectArg(args, index) && args[index].object && args[index].object->objectKind == kind;
}

// A curve struct itself; a struct of another kind is no curve; any other value is a curve id.
CAnimCurve* CurveArg(const RValue* args, int index) {
    if (IsObjectArg(args, index))
        return IsKind(args, index, OBJECT_KIND_ANIM_CURVE) ? static_cast<CAnimCurve*>(args[index].object) : nullptr;
    return g_AnimCurveManager.GetCurve(Value_GetArgInt32(args, index));
}

// The index of the first channel with exactly that name, -1 when none has it.
int32_t ChannelIndexByName(const CAnimCurve* curve, const char* name) {
    // Null and unnamed channels are passed over, so an index found here always refers to a real
    // channel. The comparison is case-sensitive, and of two channels with the same name the lower
    // index wins.
    for (int32_t i = 0; i < curve->channelCount; ++i) {
        const CAnimCurveChannel* channel = curve->channels[i];
        if (channel && channel->name && std::strcmp(channel->name, name) == 0) return i;
    }
    return -1;
}

void animcurve_create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetObject(&result, g_AnimCurveManager.CreateCurve());
}

// The curve leaves the table and the global container; the collector frees it once nothing holds it.
void animcurve_destroy(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Nothing below changes this, so the answer is -1 on success as well.
    Value_SetReal(&result, -1);
    // Surplus arguments are reported, but the first is still used; only a call without arguments
    // stops at the next check.
    if (argc != 1) Error_ReportText("animcurve_destroy() - requires a curve ID or object");
    if (argc < 1) return;
    CAnimCurve* curve = CurveArg(args, 0);
    if (!curve) {
        Error_ReportText("animcurve_destroy() - specified curve not valid");
    } else if (curve->fromData) {
        // Curves that came with the game's data are refused; only those made at run time can go.
        Error_ReportText("animcurve_destroy() - can't delete a curve created in the IDE");
    } else {
        g_AnimCurveManager.DestroyCurve(curve);
    }
}

void animcurve_exists(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc != 1) {
        Error_ReportText("animcurve_exists() - requires an animcurve ID or struct");
        return;
    }
    // A struct must also still be in the manager's table: a script can hold on to a curve after
    // animcurve_destroy, and that curve answers 0 here although its kind is right.
    const bool exists = IsObjectArg(args, 0)
                            ? IsKind(args, 0, OBJECT_KIND_ANIM_CURVE) &&
                                  g_AnimCurveManager.ContainsCurve(static_cast<CAnimCurve*>(args[0].object))
                            : g_AnimCurveManager.GetCurve(Value_GetArgInt32(args, 0)) != nullptr;
    Value_SetReal(&result, exists ? 1 : 0);
}

void animcurve_get(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc != 1) Error_ReportText("animcurve_get() - requires a curve ID");
    if (argc < 1) return;
    if (CAnimCurve* curve = CurveArg(args, 0)) {
        // Given a struct, this answers the same struct; given an id, the curve it stands for.
        Value_SetObject(&result, curve);
    } else {
        Error_ReportText("animcurve_get() - specified curve not valid");
    }
}

void animcurve_get_channel(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc != 2) {
        Error_ReportText("animcurve_get_channel() - wrong number of arguments");
        return;
    }
    // A wrong struct gets its own message here, since CurveArg would answer null for it just as
    // for an unknown id, and that case below returns -1 without a report.
    if (IsObjectArg(args, 0) && !IsKind(args, 0, OBJECT_KIND_ANIM_CURVE)) {
        Error_ReportText("animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
        return;
    }
    const CAnimCurve* curve = CurveArg(args, 0);
    if (!curve) return;
    if (Value_Kind(&args[1]) == VALUE_STRING) {
        const int32_t index = ChannelIndexByName(curve, Value_GetArgString(args, 1));
        // A name that no channel has leaves -1 without a report, unlike an index out of range.
        if (index >= 0) Value_SetObject(&result, curve->channels[index]);
        return;
    }
    const int32_t index = Value_GetArgInt32(args, 1);
    // With 3 channels, indices 0 to 2 pass, while -1 and 3 are reported. A slot within the range
    // can still be null, hence the next test.
    if (index < 0 || index >= curve->channelCount) {
        Error_ReportText("animcurve_get_channel() - specified channel index out of range");
    } else if (!curve->channels[index]) {
        Error_ReportText("animcurve_get_channel() - specified channel is invalid");
    } else {
        Value_SetObject(&result, curve->channels[index]);
    }
}

void animcurve_get_channel_index(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc != 2) {
        Error_ReportText("animcurve_get_channel_index() - wrong number of arguments");
        return;
    }
    const CAnimCurve* curve = CurveArg(args, 0);
    if (!curve) {
        Error_ReportText("animcurve_get_channel_index() - specified curve not valid");
    } else if (Value_Kind(&args[1]) != VALUE_STRING) {
        Error_ReportText("animcurve_get_channel_index() - channel name should be a string");
    } else {
        // An unknown name is not an error here: the -1 of the search is the answer.
        Value_SetReal(&result, ChannelIndexByName(curve, Value_GetArgString(args, 1)));
    }
}

void animcurve_channel_new(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // The channel belongs to no curve yet; the result is its only holder.
    Value_SetObject(&result, new CAnimCurveChannel());
}

void animcurve_point_new(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetObject(&result, new CCurvePoint());
}

void animcurve_channel_evaluate(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The default is 0 here, not the -1 of the lookups, because the result is a curve value.
    Value_SetReal(&result, 0);
    if (argc != 2) {
        Error_ReportText("animcurvechannel_evaluate() - wrong number of arguments");
        return;
    }
    // This must come before the cast below, which does no checking of its own.
    if (!IsKind(args, 0, OBJECT_KIND_ANIM_CURVE_CHANNEL)) {
        Error_ReportText("animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
        return;
    }
    auto* channel = static_cast<CAnimCurveChannel*>(args[0].object);
    Value_SetReal(&result, channel->Evaluate(Value_GetArgFloat(args, 1)));
}

// The last column is the argument count. When script_execute passes fewer, Execute pads the array
// with undefined values but leaves argc as given, so animcurve_get_channel called that way with
// one argument still reports a wrong number.
constexpr BuiltinFunctionRecord kAnimCurveBuiltins[] = {
    {"animcurve_create", animcurve_create, 0},
    {"animcurve_destroy", animcurve_destroy, 1},
    {"animcurve_exists", animcurve_exists, 1},
    {"animcurve_get", animcurve_get, 1},
    {"animcurve_get_channel", animcurve_get_channel, 2},
    {"animcurve_get_channel_index", animcurve_get_channel_index, 2},
    {"animcurve_channel_new", animcurve_channel_new, 0},
    {"animcurve_point_new", animcurve_point_new, 0},
    {"animcurve_channel_evaluate", animcurve_channel_evaluate, 2},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Resource_AnimCurveBuiltins{kAnimCurveBuiltins};
