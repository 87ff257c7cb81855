/*
 * Gives scripts access to effect objects and to the layers that carry them. An effect comes from
 * fx_create as an object value, is read or changed through the fx_ calls, and is put on a layer by
 * layer_set_fx, which also enters the layer's id with the target room; layer_clear_fx undoes both.
 * Each function writes a default result, checks the argument count, then the arguments, and only
 * then acts. The setters keep their default of -1 on success too, so the result doesn't tell a
 * script whether they worked.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "core/rooms/Room.h"
#include "functions/BuiltinResults.h"
#include "graphics/effects/EffectInstance.h"
#include "graphics/effects/EffectsManager.h"
#include "layers/Layers.h"
#include "layers/builtins/LayerArguments.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

namespace {

// The effect instance of an argument, else null.
EffectInstance* EffectOf(const RValue* args, int index) {
    // The cast holds only because the test before it passed. args[index] is read without a bound,
    // so callers settle the argument count first.
    return EffectsManager::IsEffectInstance(&args[index]) ? static_cast<EffectInstance*>(args[index].object) : nullptr;
}

// The count check, then the effect argument; each failure reported with the builtin's own text.
// The default result -1 stays.
EffectInstance* CheckedEffect(RValue& result, int argc, int required, const char* countText, const char* effectText,
                              const RValue* args) {
    // The -1 goes in first so that each early return leaves a defined result. The count must be
    // settled before EffectOf reads args[0], which may not be there in a call without arguments.
    // Callers get null for either failure, already reported, and need only stop.
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, required, countText)) return nullptr;
    EffectInstance* effect = EffectOf(args, 0);
    if (!effect) Error_ReportText(effectText);
    return effect;
}

void fx_create(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "fx_create() - wrong number of arguments")) return;
    const char* name = Value_GetArgString(args, 0);
    if (!name) return;
    if (EffectInstance* effect = g_EffectsManager.CreateEffectInstance(name)) Value_SetObject(&result, effect);
}

void fx_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const EffectInstance* effect = CheckedEffect(result, argc, 1, "fx_get_name() - wrong number of arguments",
                                                 "fx_get_name() - parameter should be an FX object", args);
    // An effect without an effectInfo leaves the -1 in place instead of a string.
    if (effect && effect->effectInfo) Result_SetText(result, effect->effectInfo->name);
}

void fx_get_parameter_names(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const EffectInstance* effect = CheckedEffect(result, argc, 1, "fx_get_parameter_names() - wrong number of arguments",
                                                 "fx_get_parameter_names() - parameter should be an FX object", args);
    if (effect) effect->GetParameterNames(&result);
}

void fx_get_parameter(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const EffectInstance* effect = CheckedEffect(result, argc, 2, "fx_get_parameter() - wrong number of arguments",
                                                 "fx_get_parameter() - first parameter should be an FX object", args);
    // The two conditionals form a chain: without an effect no name is read, without a name no
    // value is looked up, and a null value is not assigned. Each break leaves the -1 from
    // CheckedEffect.
    const char* name = effect ? Value_GetArgString(args, 1) : nullptr;
    if (const RValue* value = name ? effect->GetParameter(name) : nullptr) Value_Assign(&result, value);
}

void fx_get_parameters(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const EffectInstance* effect = CheckedEffect(result, argc, 1, "fx_get_parameters() - wrong number of arguments",
                                                 "fx_get_parameters() - parameter should be an FX object", args);
    if (effect) effect->GetParameters(&result);
}

// Three arguments store the value itself; more store the values from the third on as one array.
void fx_set_parameter(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    // CheckedEffect takes one exact count, while this builtin accepts three or more, so its steps
    // are repeated here with a lower bound.
    if (argc < 3) {
        Error_ReportText("fx_set_parameter() - wrong number of arguments");
        return;
    }
    EffectInstance* effect = EffectOf(args, 0);
    if (!effect) {
        Error_ReportText("fx_set_parameter() - first parameter should be an FX object");
        return;
    }
    const char* name = Value_GetArgString(args, 1);
    if (!name) return;
    if (argc == 3) {
        effect->SetParameterValue(name, &args[2]);
        return;
    }
    // With five arguments, argc - 2 = 3 slots are made, and args[2], args[3] and args[4] land in
    // items 0, 1 and 2. The value is initialised first so that Result_NewArray starts from a
    // defined one.
    RValue values;
    Value_InitUnset(&values);
    RValue* items = Result_NewArray(values, argc - 2);
    for (int i = 2; i < argc; ++i) Value_Assign(&items[i - 2], &args[i]);
    effect->SetParameterValue(name, &values);
    // Releases this function's own hold on the array. The path for a single value has nothing to
    // release, as it passes the caller's argument.
    Value_Free(&values);
}

void fx_set_parameters(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    EffectInstance* effect = CheckedEffect(result, argc, 2, "fx_set_parameters() - wrong number of arguments",
                                           "fx_set_parameters() - first parameter should be an FX object", args);
    if (!effect) return;
    // The kind is tested before the pointer, because args[1].object means something only for an
    // object value. Which members are used is left to SetParameters.
    if (Value_Kind(&args[1]) != VALUE_OBJECT || !args[1].object) {
        Error_ReportText("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    effect->SetParameters(args[1].object);
}

void fx_get_single_layer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const EffectInstance* effect = CheckedEffect(result, argc, 1, "fx_get_single_layer() - wrong number of arguments",
                                                 "fx_get_single_layer() - parameter should be an FX object", args);
    const RValue* flag = effect ? effect->GetMember("ovAffectsSingleLayerOnly") : nullptr;
    // This overwrites the -1 from CheckedEffect, so the script gets a bool in each case: a wrong
    // count, a bad argument and a missing member all read as false.
    Value_SetBool(&result, flag && Value_ToBool(flag));
}

void fx_set_single_layer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const EffectInstance* effect = CheckedEffect(result, argc, 2, "fx_set_single_layer() - wrong number of arguments",
                                                 "fx_set_single_layer() - first parameter should be an FX object", args);
    if (!effect || !effect->host) return;
    RValue flag;
    // The bool is built by hand as an int32 of 1 or 0; fx_get_single_layer reads a member of the
    // same name and turns it back with Value_ToBool.
    flag.v32 = Value_GetArgBool(args, 1) ? 1 : 0;
    flag.flags = 0;
    flag.kind = VALUE_INT32;
    effect->host->AddValue("ovAffectsSingleLayerOnly", &flag, 0);
}

CLayer* TargetLayer(const RValue* args) { return LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0); }

// The effect argument is checked before the layer is looked for.
void layer_set_fx(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 2, "layer_set_fx() - wrong number of arguments")) return;
    if (!EffectOf(args, 1)) {
        Error_ReportText("layer_set_fx() - second parameter should be an FX object");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!layer) return;
    // The two steps belong together: the layer gets the effect, and the room learns the layer's
    // id. One without the other would leave layer and room out of step.
    Layer_SetEffect(layer, &args[1]);
    room->AddEffectLayer(layer->id);
}

void layer_get_fx(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "layer_get_fx() - wrong number of arguments")) return;
    const CLayer* layer = TargetLayer(args);
    if (layer && EffectsManager::IsEffectInstance(&layer->effect)) Value_Assign(&result, &layer->effect);
}

void layer_clear_fx(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 1, "layer_clear_fx")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!layer) return;
    // Undefined stands for no effect here. As in layer_set_fx, the layer and the room's entry
    // change together.
    RValue none;
    Value_InitUnset(&none);
    none.kind = VALUE_UNDEFINED;
    Layer_SetEffect(layer, &none);
    room->RemoveEffectLayer(layer->id);
}

void layer_enable_fx(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 2, "layer_enable_fx() - wrong number of arguments")) return;
    // Only the layer's flag changes; its effect and the room's entry stay, so switching back on
    // needs no new layer_set_fx.
    if (CLayer* layer = TargetLayer(args)) layer->effectEnabled = Value_GetArgBool(args, 1);
}

// A missing layer answers true, as does a wrong count.
void layer_fx_is_enabled(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetBool(&result, true);
    if (!LayerArgs_CountIs(argc, 1, "layer_fx_is_enabled() - wrong number of arguments")) return;
    if (const CLayer* layer = TargetLayer(args)) Value_SetBool(&result, layer->effectEnabled);
}

// The number in each row equals the count its function checks, and -1 goes with fx_set_parameter,
// whose count varies. A change to one needs the same change to the other.
constexpr BuiltinFunctionRecord kEffectBuiltins[] = {
    {"fx_create", fx_create, 1},
    {"fx_get_name", fx_get_name, 1},
    {"fx_get_parameter_names", fx_get_parameter_names, 1},
    {"fx_get_parameter", fx_get_parameter, 2},
    {"fx_get_parameters", fx_get_parameters, 1},
    {"fx_set_parameter", fx_set_parameter, -1},
    {"fx_set_parameters", fx_set_parameters, 2},
    {"fx_get_single_layer", fx_get_single_layer, 1},
    {"fx_set_single_layer", fx_set_single_layer, 2},
    {"layer_set_fx", layer_set_fx, 2},
    {"layer_get_fx", layer_get_fx, 1},
    {"layer_clear_fx", layer_clear_fx, 1},
    {"layer_enable_fx", layer_enable_fx, 2},
    {"layer_fx_is_enabled", layer_fx_is_enabled, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Resource_EffectBuiltins{kEffectBuiltins};
