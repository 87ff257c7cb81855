// Every instance of a room with layers sits on one layer through one instance element: a named
// layer, or a dynamic layer made for its depth that goes when its last element leaves.
#include "core/datafile/GameData.h"
#include "core/rooms/Room.h"
#include "layers/LayerMaps.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Double.h"

#include <cmath>

namespace {

// A depth change smaller than this carries a lone instance's dynamic layer along with it.
constexpr double kLayerFollowDistance = 20;

// The cast is only valid for an instance element, so callers test the kind first. An element whose
// instance is null counts as active.
bool InDeactivatedList(const CLayerElement* element) {
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    return instance && (instance->instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST);
}

bool IsInstanceElement(const CLayerElement* element) { return element->kind == LAYER_ELEMENT_INSTANCE; }

// Moves every element of `from` into the dynamic layer `into` in the order the lists keep:
// active instances at the head, other elements after the last active instance, deactivated
// instances before the first deactivated one. Then `from` goes back to the pool.
void MergeInto(CRoom* room, CLayer* from, CLayer* into) {
    // Splitting into three lists keeps the relative order inside each group. The elements keep
    // their ids and addresses, so the room's id maps need no change; only the layer pointer and
    // the instance's layer id are rewritten.
    LayerElementList active, others, deactivated;
    while (CLayerElement* element = from->elements.head) {
        from->elements.Remove(element);
        element->layer = into;
        if (!IsInstanceElement(element)) {
            others.PushBack(element);
            continue;
        }
        if (CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance) instance->layer = into->id;
        (InDeactivatedList(element) ? deactivated : active).PushBack(element);
    }
    // Both anchors are found before anything is inserted, so the moved elements cannot shift them.
    LayerElementList& list = into->elements;
    CLayerElement* lastActive = nullptr;
    CLayerElement* firstDeactivated = nullptr;
    for (CLayerElement* walk = list.head; walk; walk = walk->next) {
        if (!IsInstanceElement(walk)) continue;
        if (InDeactivatedList(walk)) {
            if (!firstDeactivated) firstDeactivated = walk;
        } else {
            lastActive = walk;
        }
    }
    // Taking from the tail and inserting after one fixed anchor keeps the order: for others A, B,
    // first B and then A goes in behind lastActive, giving lastActive, A, B.
    while (CLayerElement* element = others.tail) {
        others.Remove(element);
        list.InsertAfter(lastActive, element);
    }
    // This anchor lies behind the insertion point, so elements are taken from the head instead:
    // D1, then D2, each put right before firstDeactivated, end as D1, D2, firstDeactivated.
    while (CLayerElement* element = deactivated.head) {
        deactivated.Remove(element);
        list.InsertBefore(firstDeactivated, element);
    }
    while (CLayerElement* element = active.tail) {
        active.Remove(element);
        list.PushFront(element);
    }
    Layer_UnlinkAndFree(room, from);
}

}  // namespace

// An instance whose layer id still finds a layer goes there; otherwise its depth picks a dynamic
// layer, made when there is none.
void Layer_AddInstance(CRoom* room, CInstance* instance) {
    if (!g_GameData.version2 || !room || !instance || (instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT)) return;
    CLayer* target = instance->layer != -1 ? Layer_FindByID(room, instance->layer) : nullptr;
    if (!target) {
        const int32_t depth = Double_TruncToInt32(instance->depth);
        // The list runs from small to large depth, so the walk stops at the first greater one.
        // Layers that are not dynamic are passed over: with 0, 100 (named), 100 (dynamic) and 200,
        // an instance at depth 100 gets the third.
        for (CLayer* layer = room->layers.head; layer && layer->depth <= depth; layer = layer->next) {
            if (layer->dynamic && layer->depth == depth) {
                target = layer;
                break;
            }
        }
        if (!target) target = Layer_CreateDynamic(room, depth);
    }
    Layer_AddInstanceToLayer(room, target, instance);
}

// Placed on the layer, the instance takes its depth, as every placement does.
void Layer_BindInstance(CLayer* layer, CLayerInstanceElement* element, CInstance* instance) {
    // Once the flag is set, further add calls return early until a removal clears it. An instance
    // at depth 100.5 bound to a layer at 100 ends at exactly 100.
    element->instance = instance;
    instance->instanceFlags |= INSTANCE_FLAG_LAYER_ELEMENT;
    instance->layer = layer->id;
    instance->depth = float(layer->depth);
    element->runtimeAttached = true;
}

// The room may already hold an element for this instance id with no instance attached. That
// element is then taken over with its id, and no second one is made.
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || (instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT)) return;
    CLayerInstanceElement* element = LayerMap_Find(room->instanceIdMap, instance->id);
    if (element && element->instance) {
        g_DebugConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->id);
        return;
    }
    const bool reused = element != nullptr;
    if (!reused) {
        element = static_cast<CLayerInstanceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_INSTANCE));
        element->id = Layer_NextElementID++;
        element->instanceId = instance->id;
    }
    Layer_BindInstance(layer, element, instance);
    // Only a new element is linked. A reused one already sits in a list and keeps its place there,
    // unless its instance is deactivated, which sends it to the tail.
    if (!reused) {
        Layer_LinkElement(room, layer, element, (instance->instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST) != 0);
    } else if (g_GameData.version2 && (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) && element->layer) {
        element->layer->elements.Remove(element);
        element->layer->elements.PushBack(element);
    }
}

void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || !(instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT)) return;
    CLayerInstanceElement* element = LayerMap_Find(room->instanceIdMap, instance->id);
    if (!element || !element->layer) return;
    if (element->layer != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->id,
                               layer->id);
        return;
    }
    // The ids are read and the element is unlinked before the pool takes it back, because that
    // resets its fields and links. The cached pointer is dropped as well, or it would outlive the
    // element it was kept for.
    LayerMap_Delete(room->elementIdMap, element->id);
    LayerMap_Delete(room->instanceIdMap, instance->id);
    if (room->elementCache == element) room->elementCache = nullptr;
    layer->elements.Remove(element);
    LayerElementPool_Free(element);
    instance->instanceFlags &= ~INSTANCE_FLAG_LAYER_ELEMENT;
    instance->layer = -1;
    // The layer may be gone after this, so callers must not use the pointer once the call returns.
    if (layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (!room || !instance || !(instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT)) return;
    if (CLayer* layer = Layer_FindByID(room, instance->layer)) {
        Layer_RemoveInstanceFromLayer(room, layer, instance);
        return;
    }
    // The id finds no layer, so there is no list to leave. Clearing both fields lets the instance
    // be added again.
    instance->instanceFlags &= ~INSTANCE_FLAG_LAYER_ELEMENT;
    instance->layer = -1;
}

void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance) {
    if (!room || !instance || !(instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT)) return;
    CLayer* layer = Layer_FindByID(room, instance->layer);
    if (!layer) return;
    const int32_t depth = Double_TruncToInt32(instance->depth);
    if (depth == layer->depth) return;
    const CLayerElement* element = LayerMap_Find(room->instanceIdMap, instance->id);
    // The distance must be below 20: a lone instance going from 100 to 119 takes its dynamic layer
    // along, while one going to 120 leaves it and is placed anew.
    if (std::fabs(double(instance->depth) - double(layer->depth)) < kLayerFollowDistance && layer->dynamic &&
        layer->elements.count == 1 && layer->elements.head == element) {
        // The layer may merge into another dynamic one at the new depth and be freed, so it is not
        // touched afterwards.
        Layer_SetDepth(room, layer, depth, true);
        return;
    }
    Layer_RemoveInstanceFromLayer(room, layer, instance);
    // The removal can return early with both fields still set. Cleared here, they make
    // Layer_AddInstance search by depth instead of returning at once or going back to the old
    // layer.
    instance->instanceFlags &= ~INSTANCE_FLAG_LAYER_ELEMENT;
    instance->layer = -1;
    Layer_AddInstance(room, instance);
}

void Layer_InstanceActivationChanged(CRoom* room, CInstance* instance) {
    if (!g_GameData.version2 || !room || !instance || !(instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT)) return;
    CLayer* layer = Layer_FindByID(room, instance->layer);
    CLayerInstanceElement* element = LayerMap_Find(room->instanceIdMap, instance->id);
    if (!layer || !element || !element->layer) return;
    LayerElementList& list = element->layer->elements;
    // The list is edited directly because Layer_RemoveInstanceFromLayer would destroy a dynamic
    // layer whose only element this is.
    list.Remove(element);
    if (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) list.PushBack(element);
    else list.PushFront(element);
}

// Keeps the room's list in depth order. With merge set, a dynamic layer that meets another dynamic
// one at the new depth is emptied into it and freed, so the caller's pointer may be dead
// afterwards. The instances' own depth fields are not rewritten.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge) {
    if (!room || !layer || layer->depth == depth) return;
    const bool mayMerge = layer->dynamic && merge;
    // Taken before the old depth is overwritten.
    const bool towardHead = depth < layer->depth;
    layer->depth = depth;
    LayerList& list = room->layers;
    // Moving toward the head, the layer lands in front of others with its new depth: in 0, 50,
    // 100, 200, changing 200 to 50 stops the walk at 0 and inserts right after it.
    if (towardHead) {
        CLayer* walk = layer->prev;
        for (; walk; walk = walk->prev) {
            if (mayMerge && walk->dynamic && walk->depth == depth) return MergeInto(room, layer, walk);
            if (walk->depth < depth) break;
        }
        if (layer->prev == walk) return;
        list.Remove(layer);
        list.InsertAfter(walk, layer);
    } else {
        // Moving toward the tail, it lands behind its equals: in 0, 50, 100, 200, changing 0 to
        // 100 stops at 200 and inserts before it.
        CLayer* walk = layer->next;
        for (; walk; walk = walk->next) {
            if (mayMerge && walk->dynamic && walk->depth == depth) return MergeInto(room, layer, walk);
            if (walk->depth > depth) break;
        }
        if (layer->next == walk) return;
        list.Remove(layer);
        list.InsertBefore(walk, layer);
    }
}
