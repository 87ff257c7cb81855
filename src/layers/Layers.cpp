/*
 * Keeps the layers of a room in a list ordered by depth, with maps from ids to layers, elements
 * and instances, and issues the ids. Creating goes from pool to id to linking, since the maps are
 * keyed by id and the list by depth. Removing goes through Layer_ReleaseElement, which takes the
 * element out of the maps and the cache, detaches and frees it, and runs the Destroy event last.
 * That event can change the room, so the callers look up their layer or list head again after each
 * release.
 */
#include "layers/Layers.h"

#include "core/builtins/InstanceBuiltins.h"
#include "core/datafile/GameData.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/startup/RunnerSettings.h"
#include "layers/LayerMaps.h"
#include "layers/LayerPools.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"

#include <algorithm>

int32_t Layer_NextElementID = 0;
int32_t Layer_LastLayerID = 0;
int32_t Layer_HighestDataLayerID = 0;
int32_t Layer_TargetRoom = -1;
CInstance* Layer_ScriptInstance = nullptr;
bool Layer_ForceDrawDepth = false;
float Layer_ForcedDrawDepth = 0;
bool Layer_PoolsReady = false;

namespace {

int32_t s_lastTileId = 0;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Layers made at run time never reuse an id of the room data nor one issued before.
int32_t TakeNewLayerId() {
    // With 7 issued last and 12 the highest in the data, the next ids are 13 and 14. Taking the
    // maximum on each call covers data read after the first layers were made.
    Layer_LastLayerID = std::max(Layer_LastLayerID, Layer_HighestDataLayerID) + 1;
    return Layer_LastLayerID;
}

CLayer* CreateLayer(CRoom* room, int32_t depth, const char* name, bool dynamic) {
    CLayer* layer = LayerPool_Alloc();
    layer->id = TakeNewLayerId();
    layer->depth = depth;
    layer->dynamic = dynamic;
    if (name) layer->name = MemoryManager_StrDup(name, __FILE__, __LINE__);
    // Depth and id must be set by now, as they decide the place in the list and the key in the
    // map. Without a room the layer stays unlinked.
    if (room) Layer_LinkLayer(room, layer);
    return layer;
}

// An element with no instance bound to it counts as inactive, which is the state of elements just
// read from data or copied.
bool IsActiveInstanceElement(const CLayerElement* element) {
    if (element->kind != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    return instance && !(instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED);
}

}  // namespace

void Tile_SetLastId(int32_t id) { s_lastTileId = id; }

int32_t Tile_GetLastId() { return s_lastTileId; }

bool Layer_NameEquals(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (AsciiLower(*a) != AsciiLower(*b)) return false;
    }
    // The loop ends at the end of the shorter text, so only two texts that end together are equal:
    // "Tile" against "tiles" compares a terminator with "s" and fails.
    return *a == *b;
}

CRoom* Layer_GetTargetRoom() {
    if (Layer_TargetRoom == -1) return Run_Room;
    CRoom* room = Room_Get(Layer_TargetRoom);
    // A target room that cannot be found falls back to the current room instead of giving null.
    return room ? room : Run_Room;
}

CLayer* Layer_FindByID(CRoom* room, int32_t id) { return room ? LayerMap_Find(room->layerIdMap, id) : nullptr; }

CLayer* Layer_FindByName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* layer = room->layers.head; layer; layer = layer->next) {
        // Layers without a name, such as those of Layer_CreateDynamic, are passed over.
        if (layer->name && Layer_NameEquals(layer->name, name)) return layer;
    }
    return nullptr;
}

CLayerElement* Layer_GetElement(CRoom* room, int32_t id, CLayer** layer) {
    if (!room) return nullptr;
    CLayerElement* element = room->elementCache;
    // The id is compared on each call, so a cached element for another id is just a miss. A failed
    // lookup leaves the cache and *layer as they were.
    if (!element || element->id != id) {
        element = LayerMap_Find(room->elementIdMap, id);
        if (element) room->elementCache = element;
    }
    if (element && layer) *layer = element->layer;
    return element;
}

int32_t Layer_GetInstanceLayerID(CRoom* room, int32_t instanceId) {
    if (!room) return -1;
    const CLayerInstanceElement* element = LayerMap_Find(room->instanceIdMap, instanceId);
    return element && element->layer ? element->layer->id : -1;
}

CLayer* Layer_CreateNamed(CRoom* room, int32_t depth, const char* name) { return CreateLayer(room, depth, name, false); }

CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth) { return CreateLayer(room, depth, nullptr, true); }

void Layer_LinkLayer(CRoom* room, CLayer* layer) {
    // Going past equal depths puts a newcomer last among its equals: 100 added to 0, 100, 200
    // lands just before 200.
    CLayer* before = room->layers.head;
    while (before && before->depth <= layer->depth) before = before->next;
    room->layers.InsertBefore(before, layer);
    LayerMap_Insert(room->layerIdMap, layer->id, layer);
}

void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd) {
    if (!room || !layer || !element) return;
    LayerElementList& list = layer->elements;
    if (atEnd) {
        list.PushBack(element);
    } else if (element->kind == LAYER_ELEMENT_INSTANCE) {
        list.PushFront(element);
    } else {
        CLayerElement* after = nullptr;
        // The walk stops at the first element that is not an active instance. With two active
        // instances and then a sprite, the new element goes between the second instance and the
        // sprite; with none leading, it becomes the head.
        for (CLayerElement* walk = list.head; walk && IsActiveInstanceElement(walk); walk = walk->next) after = walk;
        list.InsertAfter(after, element);
    }
    element->layer = layer;
    LayerMap_Insert(room->elementIdMap, element->id, element);
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
        LayerMap_Insert(room->instanceIdMap, instanceElement->instanceId, instanceElement);
    }
}

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool attach) {
    if (!room || !layer || !element) return -1;
    // The id is taken after the null checks, so a refused call uses none up. It must be set before
    // linking, which enters it in the map.
    element->id = Layer_NextElementID++;
    Layer_LinkElement(room, layer, element, false);
    if (attach) Layer_AttachElementRuntime(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool attach, bool dynamicOnly) {
    if (!room || !element) return -1;
    // If depth 100 holds only a layer that is not dynamic, dynamicOnly makes a second layer there,
    // while without it the existing one is used. On -1 the element is linked nowhere and stays
    // with the caller.
    CLayer* target = room->layers.head;
    while (target && !(target->depth == depth && (!dynamicOnly || target->dynamic))) target = target->next;
    if (!target) {
        if (!dynamicOnly) return -1;
        target = Layer_CreateDynamic(room, depth);
    }
    return Layer_AddElement(room, target, element, attach);
}

void Layer_ReleaseElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance) {
    if (!room || !element) return;
    LayerMap_Delete(room->elementIdMap, element->id);
    // The cache is checked before the map, so leaving the pointer there would let Layer_GetElement
    // return a freed element.
    if (room->elementCache == element) room->elementCache = nullptr;
    // Detaching unbinds an instance element; the instance it held is still the one to let go.
    CInstance* const bound =
        element->kind == LAYER_ELEMENT_INSTANCE ? static_cast<CLayerInstanceElement*>(element)->instance : nullptr;
    Layer_DetachElementRuntime(room, element);
    switch (element->kind) {
        case LAYER_ELEMENT_BACKGROUND: {
            auto* background = static_cast<CLayerBackgroundElement*>(element);
            delete background->data;
            background->data = nullptr;
            break;
        }
        case LAYER_ELEMENT_INSTANCE: {
            auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
            // The entry goes only if it is this element's own; another element with the same
            // instance id keeps its entry.
            if (LayerMap_Find(room->instanceIdMap, instanceElement->instanceId) == instanceElement)
                LayerMap_Delete(room->instanceIdMap, instanceElement->instanceId);
            if (CInstance* instance = bound) {
                // Done even when the instance lives on, so that it no longer claims a place on a
                // layer.
                instance->instanceFlags &= ~INSTANCE_FLAG_LAYER_ELEMENT;
                instance->layer = -1;
            }
            break;
        }
        case LAYER_ELEMENT_OLD_TILEMAP: {
            auto* tilemap = static_cast<CLayerOldTilemapElement*>(element);
            if (OldTileList* list = tilemap->tiles) {
                for (int32_t i = 0; i < list->count; ++i) delete list->tiles[i];
                delete[] list->tiles;
                delete list;
            }
            break;
        }
        case LAYER_ELEMENT_TILEMAP: {
            auto* tilemap = static_cast<CLayerTilemapElement*>(element);
            // Cells may point straight into the room data, as ReadTiles leaves them when they are
            // aligned; only an array of its own is freed.
            if (!GameData_Contains(tilemap->cells)) MemoryManager_Free(tilemap->cells);
            tilemap->cells = nullptr;
            break;
        }
        default:
            break;
    }
    CLayer* owner = layer ? layer : element->layer;
    // An element is taken only from the list it belongs to. With a null layer argument the
    // element's own layer is used.
    if (owner && element->layer == owner) owner->elements.Remove(element);
    LayerElementPool_Free(element);
    // The Destroy event runs last: its handler may destroy this layer or release other elements,
    // and finds this element already gone.
    if (bound && destroyInstance) Command_InstanceDestroy(bound, bound, bound->id, true);
}

void Layer_DeleteElement(CRoom* room, int32_t id, bool destroyEmptyDynamic, bool destroyInstance) {
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_GetElement(room, id, &layer);
    if (!element) return;
    // The id is saved first, as the layer itself may be gone after the release.
    const int32_t layerId = layer ? layer->id : -1;
    Layer_ReleaseElement(room, layer, element, destroyInstance);
    // A Destroy event may have destroyed the layer: find it again by its id, never reused.
    layer = Layer_FindByID(room, layerId);
    // Only a dynamic layer goes away when its last element does; other layers stay, even empty.
    if (destroyEmptyDynamic && layer && layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

void Layer_Destroy(CRoom* room, int32_t layerId) {
    CLayer* layer = Layer_FindByID(room, layerId);
    // A Destroy event may call this again for the same layer. The flag makes that call return, and
    // the loop already running finishes the work.
    if (!layer || layer->destroying) return;
    layer->destroying = true;
    // A Destroy event may release further elements of this layer: take the head again each time.
    while (CLayerElement* element = layer->elements.head) Layer_ReleaseElement(room, layer, element, true);
    Layer_UnlinkAndFree(room, layer);
}

void Layer_UnlinkAndFree(CRoom* room, CLayer* layer) {
    room->layers.Remove(layer);
    LayerMap_Delete(room->layerIdMap, layer->id);
    room->RemoveEffectLayer(layer->id);
    // Last, because the steps above still read the layer's links and id.
    LayerPool_Free(layer);
}

void Layer_SetHighestDataLayerID(int32_t id) { Layer_HighestDataLayerID = id; }

void Layer_CreateScriptInstance() {
    if (Layer_ScriptInstance) return;
    Layer_ScriptInstance = new CInstance(0, 0, 0, InternalObjectIndex, false);
    // With the collector on, the instance is entered as a root, so it stays alive while no other
    // object refers to it.
    if (g_RunnerSettings.garbageCollectorEnabled) GC_AddToGlobalContainer(Layer_ScriptInstance);
}

void Layer_DestroyScriptInstance() {
    if (!Layer_ScriptInstance) return;
    Instance_Release(Layer_ScriptInstance);
    // Cleared so that Layer_CreateScriptInstance makes a new one when a later room needs it.
    Layer_ScriptInstance = nullptr;
}
