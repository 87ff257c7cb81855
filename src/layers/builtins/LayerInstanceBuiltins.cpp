// Instances on layers as scripts see them: put on a layer, looked for, destroyed, activated and
// deactivated a layer at a time.
#include "layers/builtins/LayerInstanceBuiltins.h"

#include "core/objects/ObjectClass.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/LayerMaps.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "layers/builtins/LayerArguments.h"
#include "layers/builtins/LayerBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceRefList.h"

#include <vector>

namespace {

// Ids from here up name instances; below, objects.
constexpr int32_t kFirstInstanceId = 100000;
constexpr int32_t kNoOne = -4;

CInstance* InstanceOf(const CLayerElement* element) {
    return element->kind == LAYER_ELEMENT_INSTANCE ? static_cast<const CLayerInstanceElement*>(element)->instance
                                                   : nullptr;
}

// A stored room's element for the instance id leaves its layer, when the room's maps agree that
// it lies there; a dynamic layer it empties goes too, unless it is the layer the id moves to.
void TakeStoredElement(CRoom* room, int32_t instanceId, const CLayer* destination) {
    CLayerInstanceElement* element = LayerMap_Find(room->instanceIdMap, instanceId);
    if (!element || !element->layer) return;
    CLayer* layer = element->layer;
    if (Layer_FindByID(room, layer->id) != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                               layer->id);
        return;
    }
    Layer_ReleaseElement(room, layer, element, false);
    if (layer != destination && layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

void LayerInstanceGetInstance(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, kNoOne);
    if (!LayerArgs_CountIsNamed(argc, 1, "layer_instance_get_instance")) return;
    const CLayerElement* element = LayerArgs_FindElement(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_INSTANCE);
    if (element) Value_SetInstanceRef(&result, static_cast<const CLayerInstanceElement*>(element)->instanceId);
}

// From the tail, where deactivated instances lie, to the first active one.
void InstanceActivateLayer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    if (!LayerArgs_CountIsNamed(argc, 1, "instance_activate_layer")) return;
    const CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    for (const CLayerElement* element = layer->elements.tail; element; element = element->prev) {
        CInstance* instance = InstanceOf(element);
        if (!instance) continue;
        if (!(instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED)) break;
        instance->SetDeactivated(false);
        ActivationChangeList.Add(instance);
    }
}

// From the head, where active instances lie, to the first deactivated one.
void InstanceDeactivateLayer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    if (!LayerArgs_CountIsNamed(argc, 1, "instance_deactivate_layer")) return;
    const CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    for (const CLayerElement* element = layer->elements.head; element; element = element->next) {
        CInstance* instance = InstanceOf(element);
        if (!instance) continue;
        if (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) break;
        instance->SetDeactivated(true);
        ActivationChangeList.Add(instance);
    }
}

constexpr BuiltinFunctionRecord kActivationBuiltins[] = {
    {"instance_activate_layer", InstanceActivateLayer, 1},
    {"instance_deactivate_layer", InstanceDeactivateLayer, 1},
};

constexpr BuiltinFunctionRecord kInstanceElementBuiltins[] = {
    {"layer_instance_get_instance", LayerInstanceGetInstance, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Layer_ActivationBuiltins{kActivationBuiltins};
const std::span<const BuiltinFunctionRecord> Layer_InstanceElementBuiltins{kInstanceElementBuiltins};

// In the running room the instance must exist and moves at once; a stored room takes any id, and
// the instance joins the new element when the room is entered.
void LayerAddInstance(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 2, "layer_add_instance")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!layer) {
        Error_ReportText("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    const int32_t id = Value_GetArgInt32(args, 1);
    if (room == Run_Room) {
        CInstance* instance = Instance_FindById(id);
        if (!instance) {
            Error_ReportText("layer_add_instance() - could not find specified instance");
            return;
        }
        // Taking it off its own dynamic layer would free the layer it is put back on.
        if ((instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT) && instance->layer == layer->id) return;
        Layer_RemoveInstance(room, instance);
        Layer_AddInstanceToLayer(room, layer, instance);
        return;
    }
    TakeStoredElement(room, id, layer);
    auto* element = static_cast<CLayerInstanceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_INSTANCE));
    element->instanceId = id;
    Layer_AddElement(room, layer, element, false);
}

void LayerHasInstance(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetBool(&result, false);
    if (!LayerArgs_CountIsNamed(argc, 2, "layer_has_instance")) return;
    const CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        g_DebugConsole->Output("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t value = Value_GetArgInt32(args, 1);
    if (value >= kFirstInstanceId) {
        const CInstance* instance = Instance_FindById(value);
        if (!instance) {
            g_DebugConsole->Output("layer_has_instance() - could not find specified instance\n");
            return;
        }
        Value_SetBool(&result, (instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT) && instance->layer == layer->id);
        return;
    }
    for (const CLayerElement* element = layer->elements.head; element; element = element->next) {
        const CInstance* instance = InstanceOf(element);
        if (instance && (instance->objectIndex == value || (instance->object && instance->object->InheritsFrom(value)))) {
            Value_SetBool(&result, true);
            return;
        }
    }
}

// Destroy events run while the walk goes on and may destroy the layer, or move or delete any of
// its elements: the walk visits the instance elements that were there when it began, by their
// ids (never reused), and only while they and the layer are still in place.
void LayerDestroyInstances(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!layer) {
        g_DebugConsole->Output("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    const int32_t layerId = layer->id;
    std::vector<int32_t> elementIds;
    for (const CLayerElement* element = layer->elements.head; element; element = element->next) {
        if (element->kind == LAYER_ELEMENT_INSTANCE) elementIds.push_back(element->id);
    }
    for (const int32_t elementId : elementIds) {
        const CLayer* current = Layer_FindByID(room, layerId);
        if (!current) return;
        const CLayerElement* element = Layer_GetElement(room, elementId);
        if (element && element->layer == current) Layer_DeleteElement(room, elementId, false, true);
    }
}
