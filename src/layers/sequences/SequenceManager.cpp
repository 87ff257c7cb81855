/*
 * Keeps sequences and their playing instances in two slot tables and handles their creation,
 * lookup, release and script events. Layers reach it through two hooks: one makes an instance and
 * runs its create event, the other runs the clean-up event and then lets go of what the instance
 * holds. A script event is a method found by member name on the sequence and called with the
 * instance as self. The tables live in g_SequenceManager, which the free functions below share,
 * and SequenceManager_InstallLayerHooks has to run before the layers know the hooks.
 */
#include "layers/sequences/SequenceManager.h"

#include "core/objects/Event.h"
#include "core/rooms/Room.h"
#include "core/services/AssetNames.h"
#include "functions/BuiltinResults.h"
#include "layers/LayerPools.h"
#include "layers/LayerRuntime.h"
#include "layers/Layers.h"
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/Track.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/ValueCall.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "simulation/particles/ParticleSystem.h"

#include <algorithm>
#include <cstring>

CSequenceManager g_SequenceManager;

namespace {

constexpr int32_t kAsyncSystem = 75;
constexpr int32_t kBroadcastMessage = 76;

// The member of a sequence that holds its method for an event, or null.
const char* EventMember(int32_t type, int32_t subtype) {
    // A null name tells the callers that sequences have no method for the event: PerformEvent then
    // leaves before walking the room. Create, destroy and clean-up ignore the subtype.
    switch (type) {
    case EVENT_CREATE: return "event_create";
    case EVENT_DESTROY: return "event_destroy";
    case EVENT_CLEANUP: return "event_clean_up";
    case EVENT_STEP: {
        constexpr const char* kSteps[] = {"event_step", "event_step_begin", "event_step_end"};
        // The subtype indexes the names directly, so their order matters: 1 gives
        // event_step_begin, 3 gives null.
        return subtype >= 0 && subtype < 3 ? kSteps[subtype] : nullptr;
    }
    case EVENT_OTHER:
        if (subtype == kAsyncSystem) return "event_async_system";
        return subtype == kBroadcastMessage ? "event_broadcast_message" : nullptr;
    default: return nullptr;
    }
}

// Cuts the tie to every game instance in the records. Those the sequence created are destroyed,
// the others are only detached and live on. Each record ends at -1, so a second pass finds nothing
// left to release.
void ReleaseGameInstances(CSequenceInstance* instance) {
    SequenceRecords_ForEach(instance->instanceMap, [](SequenceInstanceRecord* record) {
        if (record->instanceId < 0) return;
        if (CInstance* game = Instance_FindById(record->instanceId)) {
            // The flags and the back pointer go first, so that the destroy event no longer finds
            // the game instance tied to this sequence.
            game->instanceFlags &= ~(INSTANCE_FLAG_SEQUENCE_OWNED | INSTANCE_FLAG_IN_SEQUENCE);
            game->sequenceInstance = nullptr;
            if (record->createdBySequence) game->DestroyWithEvent();
        }
        record->instanceId = -1;
    });
}

void ReleaseParticleSystems(CSequenceInstance* instance) {
    // The ids are read out of the map here, so this must come before its elements are allocated
    // anew below.
    instance->particleMap.ForEach([](HashMap<int, int>::Element& element) {
        if (element.value != -1) ParticleSystem_Destroy(element.value);
    });
    instance->particleMap.AllocElements(instance->particleMap.capacity);
    instance->lastDrawnMap.AllocElements(instance->lastDrawnMap.capacity);
}

// The walk of Sequence_GetObjects. A sequence already on the path being walked is skipped: a
// sequence that leads back to itself would otherwise recurse for ever.
struct ObjectWalk {
    std::vector<int32_t> objects;
    std::vector<const CSequence*> path;

    void Sequence(const CSequence* sequence) {
        if (std::find(path.begin(), path.end(), sequence) != path.end()) return;
        path.push_back(sequence);
        Tracks(sequence->firstTrack);
        // A sequence stays on the path only while its own tracks are walked. One used twice side
        // by side is therefore walked twice, and Add drops the repeated objects.
        path.pop_back();
    }

    void Tracks(CSequenceBaseTrack* first) {
        for (CSequenceBaseTrack* track = first; track; track = track->next) {
            if (track->type == TRACK_INSTANCE) {
                ForEachKey<CInstanceTrackKey>(track, [this](CInstanceTrackKey* key) { Add(key->objectIndex); });
            } else if (track->type == TRACK_CLIP_MASK) {
                auto* clip = static_cast<CSequenceClipMaskTrack*>(track);
                Tracks(clip->mask);
                Tracks(clip->subject);
            } else if (track->type == TRACK_SEQUENCE) {
                ForEachKey<CSequenceTrackKey>(track, [this](CSequenceTrackKey* key) {
                    if (const CSequence* nested = g_SequenceManager.GetSequence(key->sequenceIndex)) Sequence(nested);
                });
            }
            // Siblings are taken by the loop and children by recursion, whatever the track's type,
            // so an instance track below a plain group is found too.
            Tracks(track->firstChild);
        }
    }

    // Every key of the track's own store.
    template <typename K, typename Visit>
    static void ForEachKey(CSequenceBaseTrack* track, Visit&& visit) {
        // The cast is unchecked: K must be the key type that belongs to the track's type, which
        // Tracks tests before it calls. A track without a store visits nothing.
        auto* store = static_cast<CKeyFrameStore<K>*>(track->GetKeyframeStore());
        for (int32_t i = 0; store && i < store->count; ++i) {
            if (Keyframe<K>* keyframe = store->At(i)) {
                keyframe->channels->ForEach([&](auto& element) { visit(element.value); });
            }
        }
    }

    void Add(int32_t object) {
        if (object != -1 && std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
    }
};

int32_t CreateLayerInstance(int32_t sequence, float headPosition, float speedScale) {
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    instance->sequenceIndex = sequence;
    instance->headPosition = headPosition;
    if (CSequence* played = g_SequenceManager.GetSequence(sequence)) {
        // The instance holds the sequence only as an index, so the collector is told of the link
        // here.
        GC_WriteBarrier(instance, played);
        instance->speedScale = speedScale;
    }
    // The create event runs last, so its method sees the sequence, the head position and the speed
    // already set.
    g_SequenceManager.CallScriptEvent(instance, 0, 0);
    return instance->id;
}

void DestroyLayerInstance(int32_t id) {
    CSequenceInstance* instance = g_SequenceManager.GetInstance(id);
    if (!instance) return;
    // The clean-up method runs while the instance still has its sounds, particle systems and game
    // instances; DestroyInstance takes them away.
    g_SequenceManager.CallScriptEvent(instance, 12, 0);
    g_SequenceManager.DestroyInstance(instance);
}

const LayerSequenceManager kLayerHooks = {CreateLayerInstance, DestroyLayerInstance};

}  // namespace

CSequence* CSequenceManager::CreateSequence() {
    auto* sequence = new CSequence();
    // The id must be the slot that Add returns, because GetSequence uses it as a plain index into
    // the table.
    sequence->id = sequences.Add(sequence);
    return sequence;
}

CSequenceInstance* CSequenceManager::CreateInstance() {
    auto* instance = new CSequenceInstance();
    instance->id = instances.Add(instance);
    return instance;
}

CSequence* CSequenceManager::FindSequence(const char* name) const {
    if (!name) return nullptr;
    // Runs to the capacity and not to the count, since a forgotten object leaves a hole: with
    // slots 0 to 2 filled and slot 0 freed, the count is 2 but slot 2 is still in use.
    for (int32_t i = 0; i < sequences.capacity; ++i) {
        CSequence* sequence = sequences.items[i];
        if (sequence && sequence->name && std::strcmp(sequence->name, name) == 0) return sequence;
    }
    return nullptr;
}

void CSequenceManager::DestroySequence(CSequence* sequence) {
    if (!sequence) return;
    // Forget only empties the slot; leaving the global container is a step of its own, without
    // which the collector would go on holding the sequence.
    sequences.Forget(sequence);
    GC_RemoveFromGlobalContainer(sequence);
}

void CSequenceManager::DestroyInstance(CSequenceInstance* instance) {
    if (!instance) return;
    ReleaseGameInstances(instance);
    instance->ReleaseSounds();
    ReleaseParticleSystems(instance);
    // What the instance holds is released even when it is not in the table, but the container is
    // told only if a slot was emptied, so a repeated call does not remove it twice.
    if (instances.Forget(instance)) GC_RemoveFromGlobalContainer(instance);
}

void CSequenceManager::CallScriptEvent(CSequenceInstance* instance, int32_t type, int32_t subtype) {
    const char* member = EventMember(type, subtype);
    CSequence* sequence = instance ? GetSequence(instance->sequenceIndex) : nullptr;
    if (!member || !sequence) return;
    RValue* method = sequence->FindMemberByName(member);
    // Script code may put any value into the member, so it is called only when it is an object and
    // that object is a method.
    if (!method || Value_Kind(method) != VALUE_OBJECT || !method->object || !TVObjectBase::IsMethod(method->object)) return;
    // Drops the self the method was bound to, so that it runs on the sequence instance passed
    // below. The binding is not put back afterwards.
    Value_InitUnset(&static_cast<CScriptRef*>(method->object)->boundSelf);
    RValue result;
    Value_InitUnset(&result);
    Value_CallMethodOnSelf(instance, &result, method, 0, nullptr);
    Value_Free(&result);
}

void CSequenceManager::PerformEvent(CRoom* room, int32_t type, int32_t subtype) {
    // Create, destroy and clean-up belong to a single instance and are refused here; only step and
    // other events go to the whole room.
    if (!room || (type != EVENT_STEP && type != EVENT_OTHER) || !EventMember(type, subtype)) return;
    // By index: a method may add sequence elements to the room.
    for (size_t i = 0; i < room->sequenceElements.size(); ++i) {
        CLayerElement* element = Layer_GetElement(room, room->sequenceElements[i]);
        if (!element || element->kind != LAYER_ELEMENT_SEQUENCE) continue;
        CSequenceInstance* instance = GetInstance(static_cast<CLayerSequenceElement*>(element)->instance);
        // Checked again for each element just before its call, so an instance paused by an earlier
        // method in this same walk is already passed over.
        if (!instance || instance->paused || instance->finished) continue;
        CallScriptEvent(instance, type, subtype);
    }
}

void CSequenceManager::Clear() {
    sequences.Clear();
    instances.Clear();
    dataCount = 0;
}

void Sequence_AddRoomSequencesLayer(CRoom* room, const int32_t* list) {
    // The first number is the count and the indices follow it: the list 2, 5, 7 names sequences 5
    // and 7. An empty list makes no layer.
    if (!room || !list || list[0] <= 0) return;
    CLayer* layer = Layer_CreateNamed(room, 0, "Sequence");
    // Raises the highest data layer id to cover the new layer and never lowers it.
    Layer_SetHighestDataLayerID(std::max(layer->id, Layer_HighestDataLayerID));
    const SequenceObjectTable<CSequence>& table = g_SequenceManager.sequences;
    for (int32_t i = 0; i < list[0]; ++i) {
        const int32_t index = list[1 + i];
        if (index < 0 || index >= table.count || !table.Get(index)) continue;
        CLayerSequenceElement* element = Layer_AllocSequenceElement();
        element->sequence = index;
        // No instance exists yet; -1 marks that until the create hook makes one.
        element->instance = -1;
        element->x = element->y = 0;
        Layer_AddElement(room, layer, element, false);
    }
}

std::vector<int32_t> Sequence_GetObjects(CSequence* sequence) {
    ObjectWalk walk;
    if (sequence) walk.Sequence(sequence);
    return walk.objects;
}

CAnimCurve* Track_FindOwnCurve(CSequenceBaseTrack* track, int32_t id) {
    // A null track ends the loop at once, and null entries among the curves are passed over.
    for (int32_t i = 0; track && i < track->ownCurveCount; ++i) {
        if (track->ownCurves[i] && track->ownCurves[i]->id == id) return track->ownCurves[i];
    }
    return nullptr;
}

bool Sequence_Exists(int32_t index) { return g_SequenceManager.GetSequence(index) != nullptr; }

const char* Sequence_GetName(int32_t index) {
    const CSequence* sequence = g_SequenceManager.GetSequence(index);
    return sequence ? sequence->name : nullptr;
}

int32_t Sequence_FindByName(const char* name) {
    const CSequence* sequence = g_SequenceManager.FindSequence(name);
    // -1 serves as the answer for no match, as slots start at 0.
    return sequence ? sequence->id : -1;
}

void SequenceManager_InstallLayerHooks() { Layer_SetSequenceManager(&kLayerHooks); }
