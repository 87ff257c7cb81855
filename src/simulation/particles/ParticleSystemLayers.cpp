// How particle systems sit on room layers: each has one particle-system element in the running
// room, moved when its depth or layer changes, dropped at room end and made again at room start
// for the systems that outlive their room.
#include "core/datafile/GameData.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleSystemRecord.h"

#include <cstdint>
#include <vector>

namespace {

// Systems whose depth changed during the step, in order, each once.
std::vector<int32_t> s_depthQueue;

// A system's depth as a layer depth: truncated, within the int32 range, NaN as 0.
int32_t LayerDepth(float depth) {
    if (!(depth == depth)) return 0;
    if (depth <= -2147483648.0f) return INT32_MIN;
    if (depth >= 2147483647.0f) return INT32_MAX;
    return int32_t(depth);
}

int32_t SystemSlots() {
    int32_t slots = 0;
    ParticleCounts_Systems(nullptr, &slots);
    return slots;
}

CLayerParticleElement* NewElement(int32_t system) {
    CLayerParticleElement* element = Layer_AllocParticleSystemElement();
    if (element) element->system = system;
    return element;
}

// Adds the element to the layer; the id, or -1 with the element given back to its pool.
int32_t AddToLayer(CRoom* room, CLayer* layer, CLayerParticleElement* element) {
    const int32_t id = Layer_AddElement(room, layer, element, true);
    if (id < 0) LayerElementPool_Free(element);
    return id;
}

int32_t AddAtDepth(CRoom* room, float depth, CLayerParticleElement* element) {
    const int32_t id = Layer_AddElementAtDepth(room, LayerDepth(depth), element, true, true);
    if (id < 0) LayerElementPool_Free(element);
    return id;
}

// A new element for the system at its depth on a dynamic layer of the running room.
void PlaceAtDepth(int32_t index, CParticleSystem& system) {
    CLayerParticleElement* element = NewElement(index);
    system.element = element ? AddAtDepth(Run_Room, system.depth, element) : -1;
}

}  // namespace

int32_t ParticleSystem_Alloc(int32_t layerId, bool persistent, CLayerParticleElement* element) {
    const int32_t index = ParticleSystem_TakeSlot();
    CParticleSystem& system = *ParticleSystem_Get(index);
    if (element) {
        system.element = element->id;
        element->system = index;
    }
    system.destroyAtRoomEnd = !persistent;
    if (layerId != -1) {
        if (const CLayer* layer = Layer_FindByID(Layer_GetTargetRoom(), layerId)) system.depth = float(layer->depth);
    }
    return index;
}

int32_t ParticleSystem_Create(int32_t layerId, bool persistent) {
    if (!g_GameData.version2) return -1;
    CLayerParticleElement* element = Layer_AllocParticleSystemElement();
    if (!element) return -1;
    if (layerId == -1) {
        // Without a running room the system has no element until the next room starts.
        if (AddAtDepth(Run_Room, 0, element) < 0) element = nullptr;
        return ParticleSystem_Alloc(-1, persistent, element);
    }
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_FindByID(room, layerId);
    if (!layer) {
        LayerElementPool_Free(element);
        return -1;
    }
    const int32_t id = room == Run_Room ? AddToLayer(room, layer, element) : AddAtDepth(Run_Room, 0, element);
    if (id < 0) return -1;
    return ParticleSystem_Alloc(layerId, persistent, element);
}

void ParticleSystem_DeleteElement(CParticleSystem& system) {
    if (system.element >= 0) Layer_DeleteElement(Run_Room, system.element, false, false);
    system.element = -1;
}

void ParticleSystem_Clear(int32_t index, bool relayer) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (!system) return;
    ParticleSystem_RemoveEmitters(*system);
    system->oldestFirst = true;
    system->depth = 0;
    system->x = system->y = 0;
    system->automaticUpdate = system->automaticDraw = true;
    if (!relayer) return;
    CLayer* layer = nullptr;
    if (Layer_GetElement(Run_Room, system->element, &layer) && layer && layer->depth == 0) return;
    ParticleSystem_DeleteElement(*system);
    PlaceAtDepth(index, *system);
}

void ParticleSystem_SetDepth(int32_t index, float depth) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (!system) return;
    system->depth = depth;
    if (system->depthQueued) return;
    system->depthQueued = true;
    s_depthQueue.push_back(index);
}

void ParticleSystem_ApplyDepth() {
    // A move never queues a system again: the list is stable while walked.
    for (int32_t index : s_depthQueue) {
        CParticleSystem* system = ParticleSystem_Get(index);
        if (!system || !system->depthQueued) continue;
        system->depthQueued = false;
        ParticleSystem_DeleteElement(*system);
        PlaceAtDepth(index, *system);
    }
    s_depthQueue.clear();
}

void ParticleSystem_SetLayer(int32_t index, int32_t layerId) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (!system) return;
    ParticleSystem_DeleteElement(*system);
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_FindByID(room, layerId);
    if (layer && room == Run_Room) {
        CLayerParticleElement* element = NewElement(index);
        if (element && (system->element = AddToLayer(room, layer, element)) >= 0) {
            system->depth = float(layer->depth);
            return;
        }
    }
    PlaceAtDepth(index, *system);
}

int32_t ParticleSystem_GetLayer(int32_t index) {
    const CParticleSystem* system = ParticleSystem_Get(index);
    CLayer* layer = nullptr;
    if (!system || !Layer_GetElement(Run_Room, system->element, &layer) || !layer) return -1;
    return layer->id;
}

void ParticleSystem_RoomEnd() {
    if (!g_GameData.version2) return;
    for (int32_t index = 0; index < SystemSlots(); ++index) {
        CParticleSystem* system = ParticleSystem_Get(index);
        if (!system) continue;
        CLayer* layer = nullptr;
        const bool placed = Layer_GetElement(Run_Room, system->element, &layer) != nullptr;
        const char* name = placed && layer && !layer->dynamic ? layer->name : nullptr;
        if (name) system->layerName = name;
        ParticleSystem_DeleteElement(*system);
        // A system that is not persistent goes with its room, whether it still had an element or not.
        if (system->destroyAtRoomEnd) ParticleSystem_Destroy(index);
    }
}

void ParticleSystem_RoomStart() {
    if (!g_GameData.version2) return;
    for (int32_t index = 0; index < SystemSlots(); ++index) {
        CParticleSystem* system = ParticleSystem_Get(index);
        if (!system || system->element >= 0) continue;
        if (!system->layerName.empty()) {
            CLayer* layer = Layer_FindByName(Run_Room, system->layerName.c_str());
            if (!layer) layer = Layer_CreateNamed(Run_Room, LayerDepth(system->depth), system->layerName.c_str());
            CLayerParticleElement* element = layer ? NewElement(index) : nullptr;
            if (element) system->element = AddToLayer(Run_Room, layer, element);
        }
        if (system->element < 0) PlaceAtDepth(index, *system);
    }
    for (int32_t index = 0; index < SystemSlots(); ++index)
        if (CParticleSystem* system = ParticleSystem_Get(index)) system->layerName.clear();
}
