// The effects manager's side of the rooms: layers get their effect instances, effects step once a
// frame and hear of room starts and ends, and a game's end takes them all away.
#include "graphics/effects/EffectInstance.h"
#include "graphics/effects/EffectsManager.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/Layers.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Value.h"

#include <cstring>
#include <string>

namespace {

bool HasDerivedEffectName(const CLayer* layer) {
    return layer->name && (std::strncmp(layer->name, "effect_", 7) == 0 || std::strncmp(layer->name, "filter_", 7) == 0);
}

void SetSingleLayer(EffectInstance* instance, bool single) {
    RValue flag;
    flag.v32 = single ? 1 : 0;
    flag.flags = 0;
    flag.kind = VALUE_INT32;
    instance->host->AddValue("ovAffectsSingleLayerOnly", &flag, 0);
}

// The layer's effect value as an instance, else null.
EffectInstance* LayerInstance(const CLayer* layer) {
    return EffectsManager::IsEffectInstance(&layer->effect) ? static_cast<EffectInstance*>(layer->effect.object)
                                                             : nullptr;
}

// The room's effect layers that exist, in list order. A step may change the list, so the ids are
// taken first.
template <class Visit>
void ForEachEffectLayer(CRoom* room, Visit visit) {
    if (!room) return;
    const std::vector<int32_t> ids = room->effectLayers;
    for (int32_t id : ids) {
        if (CLayer* layer = Layer_FindByID(room, id)) visit(layer);
    }
}

}  // namespace

void EffectsManager::Init() {
    if (initialised_) return;
    auto* dummy = new CInstance(0, 0, 0, InternalObjectIndex, false);
    GC_AddToGlobalContainer(dummy);
    dummyInstance_ = dummy;
    for (int32_t i = 0; i < Room_Count(); ++i) {
        CRoom* room = Room_Get(i);
        if (!room) continue;
        for (CLayer* layer = room->layers.head; layer; layer = layer->next) {
            if (layer->effectInfo) {
                CreateLayerEffect(room, layer);
            } else if (HasDerivedEffectName(layer)) {
                // Entered first, so that the name with "_" in front is a filter or an effect by its
                // prefix unless an info says otherwise.
                GetEffectInfo(std::string("_") + layer->name);
                CreateLayerEffect(room, layer);
            }
        }
    }
    initialised_ = true;
}

void EffectsManager::CreateLayerEffect(CRoom* room, CLayer* layer) {
    if (!room || !layer) return;
    if (const LayerEffectInfo* stored = layer->effectInfo) {
        if (!stored->typeName) return;
        EffectInstance* instance = CreateEffectInstance(stored->typeName);
        if (!instance) return;
        RValue value;
        Value_InitObject(&value, instance);
        Layer_SetEffect(layer, &value);
        room->AddEffectLayer(layer->id);
        for (int32_t i = 0; i < stored->paramCount; ++i) {
            const LayerEffectParam& p = stored->params[i];
            instance->SetParameter(p.name, p.type, p.count, p.values);
        }
        SetSingleLayer(instance, stored->affectsSingleLayer);
        return;
    }
    if (!HasDerivedEffectName(layer) || Value_Kind(&layer->effect) != VALUE_UNDEFINED) return;
    EffectInstance* instance = CreateEffectInstance(std::string("_") + layer->name);
    if (!instance) return;
    RValue value;
    Value_InitObject(&value, instance);
    Layer_SetEffect(layer, &value);
    room->AddEffectLayer(layer->id);
    SetSingleLayer(instance, false);
}

void EffectsManager::Update(CRoom* room) {
    ForEachEffectLayer(room ? room : Run_Room, [this](CLayer* layer) {
        layer->effectApplied = layer->effectEnabled;
        EffectInstance* instance = LayerInstance(layer);
        if (!layer->visible || !layer->effectApplied || !instance || instance->stepStamp == frameNumber_) return;
        // Stamped first: an instance on several layers steps once even when its step moves it.
        instance->stepStamp = frameNumber_;
        Effect_CallEvent(instance->host, "step", 0, nullptr);
    });
    AdvanceFrame();
}

void EffectsManager::BroadcastEvent(const char* name, CRoom* room, bool onlyVisible) {
    ForEachEffectLayer(room ? room : Run_Room, [&](CLayer* layer) {
        EffectInstance* instance = LayerInstance(layer);
        if (!instance || (onlyVisible && !layer->visible)) return;
        Effect_CallEvent(instance->host, name, 0, nullptr);
    });
}

void EffectsManager::Reset() {
    RValue none;
    none.v64 = 0;
    none.flags = 0;
    none.kind = VALUE_UNDEFINED;
    for (int32_t i = 0; i < Room_Count(); ++i) {
        CRoom* room = Room_Get(i);
        if (!room) continue;
        for (int32_t id : room->effectLayers) {
            if (CLayer* layer = Layer_FindByID(room, id)) Layer_SetEffect(layer, &none);
        }
        room->ClearEffectLayers();
    }
    if (dummyInstance_) {
        Instance_Release(static_cast<CInstance*>(dummyInstance_));
        dummyInstance_ = nullptr;
    }
    tempSurfaces_.FreeAll();
    initialised_ = false;
}
