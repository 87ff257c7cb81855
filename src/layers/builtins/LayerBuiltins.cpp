// The layers of a room as scripts see them: made, found, moved, scrolled, hidden and destroyed,
// given scripts and a shader, listed with their elements; and the room they act on.
#include "layers/builtins/LayerBuiltins.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "functions/BuiltinResults.h"
#include "graphics/state/RenderStateManager.h"
#include "layers/LayerMaps.h"
#include "layers/Layers.h"
#include "layers/builtins/LayerArguments.h"
#include "layers/builtins/LayerInstanceBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/memory/MemoryManager.h"

#include <cstdio>
#include <vector>

namespace {

// Instances about to go are no longer listed among a layer's elements.
constexpr uint32_t kGoneInstanceFlags = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_ROLLBACK_DESTROYED;

// A layer getter or setter: how the layer argument's builtin reports, and what it does.
struct LayerAccess {
    // Used only in the message for a wrong argument count; missingLine carries its own text.
    const char* name;
    // The count must match exactly: both fewer and more arguments are refused.
    int required;
    double defaultResult;   // stored before the count test
    double missingResult;   // stored after it, for a missing layer
    const char* missingLine;  // the console line for a missing layer; null for none
    // Called only with a layer that was found; args[0] is the layer argument and args[1] the
    // value, if there is one. It may leave the result alone, and the script then gets
    // missingResult, which is why the setters below answer -1 on success as well.
    void (*apply)(RValue& result, CLayer* layer, const RValue* args);
};

// Each record gives a separate function with the plain builtin signature, so it can stand in the
// table at the end. The records must have static storage to be template arguments by reference.
template <const LayerAccess& kAccess>
void LayerAccessBuiltin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The result is set before anything can fail, so the script gets a defined value on every
    // path.
    Value_SetReal(&result, kAccess.defaultResult);
    if (!LayerArgs_CountIsNamed(argc, kAccess.required, kAccess.name)) return;
    Value_SetReal(&result, kAccess.missingResult);
    CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        // Printed through a format of its own, so a percent sign in the line would not be read as
        // a conversion.
        if (kAccess.missingLine) g_DebugConsole->Output("%s", kAccess.missingLine);
        return;
    }
    kAccess.apply(result, layer, args);
}

// The field is a template argument, so one body serves position and speed and still has the
// signature that LayerAccess expects.
template <float CLayer::*kField>
void SetFloatField(RValue&, CLayer* layer, const RValue* args) {
    layer->*kField = Value_GetArgFloat(args, 1);
}
template <float CLayer::*kField>
void GetFloatField(RValue& result, CLayer* layer, const RValue*) {
    Value_SetReal(&result, layer->*kField);
}

void CopyScript(RValue& result, const RValue& script) {
    // The result already holds the number that LayerAccessBuiltin stored, so it is released before
    // the copy is built in its place.
    Value_Free(&result);
    Value_InitCopy(&result, &script);
}

constexpr LayerAccess kGetDepth{"layer_get_depth", 1, -1, -1, "layer_get_depth() - layer not found in current room\n",
                                [](RValue& r, CLayer* l, const RValue*) { Value_SetReal(&r, l->depth); }};
// The layer may have been given by name, so its id is taken from the layer that was found. The
// room is asked for again because apply does not receive it.
constexpr LayerAccess kDestroy{"layer_destroy", 1, -1, -1, "layer_destroy() - layer not found in current room\n",
                               [](RValue&, CLayer* l, const RValue*) { Layer_Destroy(Layer_GetTargetRoom(), l->id); }};
constexpr LayerAccess kSetVisible{"layer_set_visible", 2, -1, -1,
                                  "layer_set_visible() - could not find specified layer in current room\n",
                                  [](RValue&, CLayer* l, const RValue* a) { l->visible = Value_GetArgBool(a, 1); }};
// A missing layer answers 0, the same as a hidden one; layer_exists tells the two apart.
constexpr LayerAccess kGetVisible{"layer_get_visible", 1, 0, 0,
                                  "layer_get_visible() - could not find specified layer in current room\n",
                                  [](RValue& r, CLayer* l, const RValue*) { Value_SetReal(&r, l->visible ? 1 : 0); }};
// The lookup in LayerAccessBuiltin does the work: reaching apply already proves that the layer
// exists. A missing layer is a normal answer here, so nothing is printed.
constexpr LayerAccess kExists{"layer_exists", 1, 0, 0, nullptr,
                              [](RValue& r, CLayer*, const RValue*) { Value_SetReal(&r, 1); }};
constexpr LayerAccess kX{"layer_x", 2, -1, -1, nullptr, SetFloatField<&CLayer::x>};
constexpr LayerAccess kY{"layer_y", 2, -1, -1, nullptr, SetFloatField<&CLayer::y>};
// A missing layer answers 0, which is also what a layer at position 0 gives.
constexpr LayerAccess kGetX{"layer_get_x", 1, 0, 0, nullptr, GetFloatField<&CLayer::x>};
constexpr LayerAccess kGetY{"layer_get_y", 1, 0, 0, nullptr, GetFloatField<&CLayer::y>};
// Only the speed is stored; the layer's position does not change in this call.
constexpr LayerAccess kHSpeed{"layer_hspeed", 2, -1, -1, nullptr, SetFloatField<&CLayer::hspeed>};
constexpr LayerAccess kVSpeed{"layer_vspeed", 2, -1, -1, nullptr, SetFloatField<&CLayer::vspeed>};
constexpr LayerAccess kGetHSpeed{"layer_get_hspeed", 1, 0, 0, nullptr, GetFloatField<&CLayer::hspeed>};
constexpr LayerAccess kGetVSpeed{"layer_get_vspeed", 1, 0, 0, nullptr, GetFloatField<&CLayer::vspeed>};
// A callable script needs the one instance that every layer script runs with.
constexpr LayerAccess kScriptBegin{"layer_script_begin", 2, -1, -1, nullptr, [](RValue&, CLayer* l, const RValue* a) {
                                       // The script is stored before the test, because the test
                                       // looks at what the layer now holds.
                                       l->SetBeginScript(&a[1]);
                                       if (l->HasBeginScript()) Layer_CreateScriptInstance();
                                   }};
constexpr LayerAccess kScriptEnd{"layer_script_end", 2, -1, -1, nullptr, [](RValue&, CLayer* l, const RValue* a) {
                                     l->SetEndScript(&a[1]);
                                     // Tested after the store for the same reason as the begin
                                     // script, and on its own, since a layer may have only one of
                                     // the two.
                                     if (l->HasEndScript()) Layer_CreateScriptInstance();
                                 }};
// Answers the stored value itself, so the result can be something other than a number; -1 is left
// for a missing layer.
constexpr LayerAccess kGetScriptBegin{"layer_get_script_begin", 1, -1, -1, nullptr,
                                      [](RValue& r, CLayer* l, const RValue*) { CopyScript(r, l->beginScript); }};
constexpr LayerAccess kGetScriptEnd{"layer_get_script_end", 1, -1, -1, nullptr,
                                    [](RValue& r, CLayer* l, const RValue*) { CopyScript(r, l->endScript); }};
// The shader number is stored as given, without a check that such a shader exists.
constexpr LayerAccess kShader{"layer_shader", 2, -1, -1, nullptr,
                              [](RValue&, CLayer* l, const RValue* a) { l->shader = Value_GetArgInt32(a, 1); }};
constexpr LayerAccess kGetShader{"layer_get_shader", 1, -1, -1, nullptr,
                                 [](RValue& r, CLayer* l, const RValue*) { Value_SetReal(&r, l->shader); }};

// Takes the name as text, whatever its kind.
void LayerGetId(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Goes straight to the search by name and not through LayerArgs_FindLayer, which would take a
    // number as an id and merely give that id back.
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 1, "layer_get_id")) return;
    if (CLayer* layer = Layer_FindByName(Layer_GetTargetRoom(), Value_GetArgString(args, 0)))
        Value_SetReal(&result, layer->id);
}

void SetIdArray(RValue& result, const std::vector<int32_t>& ids) {
    // The array is made at its full length first, then filled in the order of the ids. With no ids
    // the loop never touches the items.
    RValue* items = Result_NewArray(result, int32_t(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) Value_SetReal(&items[i], ids[i]);
}

// The ids of the room's layers made by the room data or by scripts, not for instances at a depth.
std::vector<int32_t> NamedLayerIds(const CRoom* room, const int32_t* depth) {
    // The room must not be null; both callers test it first. The ids come out in the order of the
    // room's layer list.
    std::vector<int32_t> ids;
    for (const CLayer* layer = room->layers.head; layer; layer = layer->next) {
        // A null depth means every depth. With a depth of 100, a room holding a plain layer at
        // 100, a dynamic one at 100 and a plain one at 200 gives only the first.
        if (!layer->dynamic && (!depth || layer->depth == *depth)) ids.push_back(layer->id);
    }
    return ids;
}

// Never an empty array: no layer at the depth gives [-1].
void LayerGetIdAtDepth(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Stays empty for a wrong argument count, a missing room or a depth without layers, and all
    // three then end as [-1].
    std::vector<int32_t> ids;
    if (argc == 1) {
        const int32_t depth = Value_GetArgInt32(args, 0);
        if (const CRoom* room = Layer_GetTargetRoom()) ids = NamedLayerIds(room, &depth);
    }
    if (ids.empty()) ids.push_back(-1);
    SetIdArray(result, ids);
    // The count is reported last, so that even a faulty call has its array stored; the returned
    // bool is not needed any more.
    LayerArgs_CountIs(argc, 1, "layer_get_id_at_depth() - takes a single argument");
}

// Without a room there is no layer to make.
void LayerCreate(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    // The name is optional, so this is a minimum and not an exact count; arguments after the
    // second are ignored.
    if (argc < 1) {
        Error_ReportText("layer_create() - must have at least 1 argument");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const int32_t depth = Value_GetArgInt32(args, 0);
    // The count is tested before the second argument is read, because with a single argument there
    // is none.
    const char* name = argc > 1 ? Value_GetArgString(args, 1) : nullptr;
    // An empty name counts as no name, so layer_create(100, "") gets a generated name just as
    // layer_create(100) does.
    CLayer* layer = Layer_CreateNamed(room, depth, name && *name ? name : nullptr);
    if (!layer->name) {
        char generated[32];
        // The id is written in hexadecimal: layer 26 becomes _layer_1a. The longest name is 7
        // characters plus 8 digits and the terminator, 16 bytes, so the buffer is large enough.
        std::snprintf(generated, sizeof generated, "%s_%x", "_layer", unsigned(layer->id));
        // The buffer ends with this block, so the layer needs a copy that outlives it.
        layer->name = MemoryManager_StrDup(generated, __FILE__, __LINE__);
    }
    Value_SetReal(&result, layer->id);
}

void LayerSetTargetRoom(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The number is stored without a check that such a room exists. Without arguments the earlier
    // target stays.
    if (argc > 0) Layer_TargetRoom = Value_GetArgInt32(args, 0);
}

void LayerGetTargetRoom(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // Answers the stored number, not the room it leads to, so after a reset a script reads -1.
    Value_SetReal(&result, Layer_TargetRoom);
}

// The target is one global shared by the layer builtins, so it stays set across calls until it is
// reset or replaced.
void LayerResetTargetRoom(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { Layer_TargetRoom = -1; }

void LayerGetAll(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue*) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    // A room without such layers gives an empty array, unlike layer_get_id_at_depth, while a
    // missing room leaves the number -1.
    if (const CRoom* room = Layer_GetTargetRoom()) SetIdArray(result, NamedLayerIds(room, nullptr));
}

bool IsGoneInstanceElement(const CLayerElement* element) {
    // The kind must be tested before the cast, since only instance elements have an instance to
    // look at.
    if (element->kind != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    // Either flag is enough. An element whose instance pointer is null does not count as gone and
    // is still listed.
    return instance && (instance->instanceFlags & kGoneInstanceFlags);
}

void LayerGetAllElements(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!layer) {
        g_DebugConsole->Output("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    std::vector<int32_t> ids;
    for (const CLayerElement* element = layer->elements.head; element; element = element->next) {
        // Such elements are still linked in the layer's list, so they have to be skipped one by
        // one.
        if (!IsGoneInstanceElement(element)) ids.push_back(element->id);
    }
    SetIdArray(result, ids);
}

void LayerGetName(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    const CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        g_DebugConsole->Output("layer_get_name() - can't find specified layer\n");
        return;
    }
    // A layer without a name gives an empty text; -1 is left for a layer that was not found.
    Result_SetText(result, layer->name ? layer->name : "");
}

// The layer moves in the list; its instances take the new depth, which the end of the step
// carries to their layer elements.
void LayerDepth(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!layer) {
        g_DebugConsole->Output("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = Value_GetArgInt32(args, 1);
    // Nothing to do at the same depth, so the layer keeps its place and no instance is queued.
    if (depth == layer->depth) return;
    // Only the layer is moved by this call; the loop below brings the instances along.
    Layer_SetDepth(room, layer, depth, false);
    for (const CLayerElement* element = layer->elements.head; element; element = element->next) {
        if (element->kind != LAYER_ELEMENT_INSTANCE) continue;
        // An instance element may have no instance at the moment, and then there is no depth to
        // change.
        if (CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance) {
            // Instances hold their depth in single precision, which is exact for whole numbers up
            // to 16777216; 16777217 would become 16777216.
            instance->depth = float(depth);
            // Queued so that the new depth is taken up later, and not while this loop is still
            // walking the layer's elements.
            DepthChangeList.Add(instance);
        }
    }
}

// The element of the id argument, or null after the console line that says why.
CLayerElement* ElementOrReport(const char* name, CRoom* room, const RValue* args) {
    // Tested apart from the element, so the console can tell a missing room from a missing
    // element.
    if (!room) {
        g_DebugConsole->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* element = Layer_GetElement(room, Value_GetArgInt32(args, 0));
    if (!element) g_DebugConsole->Output("%s() - can't find specified element\n", name);
    return element;
}

void LayerGetElementLayer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    const CLayerElement* element = ElementOrReport("layer_get_element_layer", Layer_GetTargetRoom(), args);
    if (!element) return;
    // An element can be found in the room without lying on a layer, so the pointer is tested
    // before its id is read.
    if (!element->layer) {
        g_DebugConsole->Output("layer_get_element_layer() - element is not on a valid layer\n");
        return;
    }
    Value_SetReal(&result, element->layer->id);
}

void LayerGetElementType(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    // The answer is the number of the element's kind as stored, the same value that the kind tests
    // in the builtins compare with.
    if (const CLayerElement* element = ElementOrReport("layer_get_element_type", Layer_GetTargetRoom(), args))
        Value_SetReal(&result, element->kind);
}

// The target is an id only: a name finds no layer. The old layer stays, even when it is dynamic
// and now empty, and an instance keeps its depth.
void LayerElementMove(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    // Also covers a missing room: once an element is returned, the room is known to be valid.
    CLayerElement* element = ElementOrReport("layer_element_move", room, args);
    if (!element) return;
    // Strings are ruled out before the conversion, so "12" does not become layer 12.
    CLayer* target =
        Value_Kind(&args[1]) == VALUE_STRING ? nullptr : Layer_FindByID(room, Value_GetArgInt32(args, 1));
    if (!target) {
        g_DebugConsole->Output("layer_element_move() - can't find target layer\n");
        return;
    }
    // An element already on the target keeps its place in the list.
    if (element->layer == target) return;
    // The list runs through the element's own next pointer, so it must leave the old list before
    // it joins another; linking it first would overwrite that pointer and cut the old list.
    if (element->layer) element->layer->elements.Remove(element);
    CInstance* instance = element->kind == LAYER_ELEMENT_INSTANCE
                              ? static_cast<CLayerInstanceElement*>(element)->instance
                              : nullptr;
    if (instance) {
        // The instance refers to its layer by id, apart from the element's pointer, so both have
        // to change together.
        instance->layer = target->id;
        instance->instanceFlags |= INSTANCE_FLAG_LAYER_ELEMENT;
    }
    Layer_LinkElement(room, target, element, false);
    // Comes after the link, so the element is already on its new layer when the room takes note of
    // the instance.
    if (instance) Layer_InstanceActivationChanged(room, instance);
}

void LayerForceDrawDepth(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!LayerArgs_CountIs(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    // The switch and the depth are stored together, so a call that turns forcing off still
    // replaces the depth.
    Layer_ForceDrawDepth = Value_GetArgBool(args, 0);
    // Read as a whole number first, so a fraction given by the script is lost.
    const float depth = float(Value_GetArgInt32(args, 1));
    Layer_ForcedDrawDepth = Graphics_ClampDepth(depth);  // in the range every vertex depth lies in
}

void LayerIsDrawDepthForced(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, Layer_ForceDrawDepth ? 1 : 0);
}

void LayerGetForcedDepth(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // Answers the depth after clamping, which can differ from the one the script passed, and does
    // so even while forcing is off.
    Value_SetReal(&result, Layer_ForcedDrawDepth);
}

// For most rows the number is the exact count the function demands. layer_create is listed with 2
// but also accepts 1, and the target room functions do not report a wrong count at all.
constexpr BuiltinFunctionRecord kGeneralBuiltins[] = {
    {"layer_get_id", LayerGetId, 1},
    {"layer_get_id_at_depth", LayerGetIdAtDepth, 1},
    {"layer_get_depth", LayerAccessBuiltin<kGetDepth>, 1},
    {"layer_create", LayerCreate, 2},
    {"layer_destroy", LayerAccessBuiltin<kDestroy>, 1},
    {"layer_set_visible", LayerAccessBuiltin<kSetVisible>, 2},
    {"layer_get_visible", LayerAccessBuiltin<kGetVisible>, 1},
    {"layer_exists", LayerAccessBuiltin<kExists>, 1},
    {"layer_x", LayerAccessBuiltin<kX>, 2},
    {"layer_y", LayerAccessBuiltin<kY>, 2},
    {"layer_get_x", LayerAccessBuiltin<kGetX>, 1},
    {"layer_get_y", LayerAccessBuiltin<kGetY>, 1},
    {"layer_hspeed", LayerAccessBuiltin<kHSpeed>, 2},
    {"layer_vspeed", LayerAccessBuiltin<kVSpeed>, 2},
    {"layer_get_hspeed", LayerAccessBuiltin<kGetHSpeed>, 1},
    {"layer_get_vspeed", LayerAccessBuiltin<kGetVSpeed>, 1},
    {"layer_script_begin", LayerAccessBuiltin<kScriptBegin>, 2},
    {"layer_script_end", LayerAccessBuiltin<kScriptEnd>, 2},
    {"layer_get_script_begin", LayerAccessBuiltin<kGetScriptBegin>, 1},
    {"layer_get_script_end", LayerAccessBuiltin<kGetScriptEnd>, 1},
    {"layer_shader", LayerAccessBuiltin<kShader>, 2},
    {"layer_get_shader", LayerAccessBuiltin<kGetShader>, 1},
    {"layer_set_target_room", LayerSetTargetRoom, 1},
    {"layer_get_target_room", LayerGetTargetRoom, 0},
    {"layer_reset_target_room", LayerResetTargetRoom, 0},
    {"layer_get_all", LayerGetAll, 0},
    {"layer_get_all_elements", LayerGetAllElements, 1},
    {"layer_get_name", LayerGetName, 1},
    {"layer_depth", LayerDepth, 2},
    {"layer_get_element_layer", LayerGetElementLayer, 1},
    {"layer_get_element_type", LayerGetElementType, 1},
    {"layer_element_move", LayerElementMove, 2},
    {"layer_force_draw_depth", LayerForceDrawDepth, 2},
    {"layer_is_draw_depth_forced", LayerIsDrawDepthForced, 0},
    {"layer_get_forced_depth", LayerGetForcedDepth, 0},
    {"layer_add_instance", LayerAddInstance, 2},
    {"layer_has_instance", LayerHasInstance, 2},
    {"layer_destroy_instances", LayerDestroyInstances, 1},
};

}  // namespace

// The only way to the table from outside, as the array and the functions written here are local to
// this file.
const std::span<const BuiltinFunctionRecord> Layer_GeneralBuiltins{kGeneralBuiltins};
