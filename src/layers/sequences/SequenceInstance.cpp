/*
 * Keeps what one playing sequence owns outside itself: voices, emitters and instances, in records
 * filed by the path that leads to a key. The walks push tracks, keyframes, keys and nested
 * sequences on g_SequencePathStack, and the lookups compare the stack as it stands, so both need
 * the root sequence pushed first and the same order of pushes. A map element holds a chain of
 * records whose paths share a hash. Pausing, stopping and releasing then run over the records
 * without any path.
 */
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/ScriptClasses.h"

#include "audio/Emitter.h"
#include "audio/Voice.h"
#include "core/instances/InstanceCommands.h"
#include "layers/sequences/KeyframeKeys.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/SequencePathStack.h"
#include "layers/sequences/Track.h"
#include "layers/sequences/TrackEvalNode.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"

#include <algorithm>
#include <vector>

namespace {

TVObjectBase* s_prototype = nullptr;

// Frees the records and their path copies but leaves the map's elements pointing at them, so the
// caller must empty or destroy the map next.
template <typename Record>
void DeleteRecords(HashMap<int, Record*>& map) {
    SequenceRecords_ForEach(map, [](Record* record) {
        PtrArray_Free(&record->path);
        delete record;
    });
}

// Whether the record's path is the one the stack holds now.
template <typename Record>
bool OnCurrentPath(const Record* record) {
    const SequencePathStack& stack = g_SequencePathStack;
    // The counts are compared first, so std::equal never reads past the shorter path. Entries
    // match by address, not by content.
    return record->path.count == stack.count &&
           std::equal(stack.items, stack.items + stack.count, record->path.items,
                      [](const TVObjectBase* a, const void* b) { return a == b; });
}

// The record of the current path, or null.
template <typename Record>
Record* FindRecord(HashMap<int, Record*>& map, uint32_t hash) {
    // The hash only picks the bucket; different paths can share it, so each record in the chain is
    // compared by its whole path.
    auto* element = map.Find(int32_t(hash));
    for (Record* record = element ? element->value : nullptr; record; record = record->nextInBucket) {
        if (OnCurrentPath(record)) return record;
    }
    return nullptr;
}

// Files the record under the current path, which it takes a copy of.
template <typename Record>
void AddRecord(HashMap<int, Record*>& map, uint32_t hash, Record* record) {
    // Only a view of the stack's own items, made to hand them to PtrArray_Assign; the record needs
    // its own copy because the stack changes with the next push or pop.
    const SequencePathArray current{g_SequencePathStack.count, reinterpret_cast<void**>(g_SequencePathStack.items)};
    PtrArray_Assign(&record->path, &current);
    // A taken bucket gets the new record at its head: adding B to a chain holding A gives B, then
    // A. Nothing checks for a duplicate path here, so callers look up or remove the old record
    // first.
    if (auto* element = map.Find(int32_t(hash))) {
        record->nextInBucket = element->value;
        element->value = record;
        return;
    }
    map.Insert(int32_t(hash), record);
}

// Takes the record out of its bucket and frees it.
template <typename Record>
void RemoveRecord(HashMap<int, Record*>& map, uint32_t hash, Record* record) {
    auto* element = map.Find(int32_t(hash));
    if (!element) return;
    // Points at the pointer that leads to the record, so the head and later records unlink alike:
    // in A, B, C, removing B makes A's link point to C.
    Record** link = &element->value;
    while (*link && *link != record) link = &(*link)->nextInBucket;
    if (!*link) return;
    *link = record->nextInBucket;
    // An emptied bucket leaves the map, so no element stays behind with a null chain.
    if (!element->value) map.Delete(int32_t(hash));
    PtrArray_Free(&record->path);
    delete record;
}

// The keyframe's keys whose asset is set, in slot order. Listed before any is visited: a visit
// may run a create event, whose script may change the keyframe's channels.
template <typename K>
std::vector<K*> KeysWith(Keyframe<K>* keyframe, int32_t K::* asset) {
    std::vector<K*> keys;
    keyframe->channels->ForEach([&keys, asset](auto& element) {
        if (element.value->*asset != -1) keys.push_back(element.value);
    });
    return keys;
}

// The walk over a track list that both record makers share: visitKeys is called at each track
// of the kind they look for, with the track pushed. Nested sequences are entered through their
// keyframe, key and sequence; one already on the path is not entered again.
template <typename VisitKeys>
void WalkTracks(CSequenceBaseTrack* first, TrackType kind, VisitKeys& visitKeys) {
    for (CSequenceBaseTrack* track = first; track; track = track->next) {
        // Each push in this walk has its pop at the same level, so siblings see the same path
        // prefix and the caller gets its stack back unchanged.
        SequencePathStack_Push(nullptr, track);
        if (track->type == uint32_t(kind)) visitKeys(track);
        if (track->type == TRACK_CLIP_MASK) {
            auto* clip = static_cast<CSequenceClipMaskTrack*>(track);
            WalkTracks(clip->mask, kind, visitKeys);
            WalkTracks(clip->subject, kind, visitKeys);
        }
        if (track->type == TRACK_SEQUENCE) {
            auto* store = static_cast<CKeyFrameStore<CSequenceTrackKey>*>(track->GetKeyframeStore());
            for (int32_t i = 0; store && i < store->count; ++i) {
                Keyframe<CSequenceTrackKey>* keyframe = store->At(i);
                if (!keyframe) continue;
                SequencePathStack_Push(nullptr, keyframe);
                for (CSequenceTrackKey* key : KeysWith(keyframe, &CSequenceTrackKey::sequenceIndex)) {
                    SequencePathStack_Push(nullptr, key);
                    CSequence* nested = g_SequenceManager.GetSequence(key->sequenceIndex);
                    // Stops endless recursion: if sequence 3 nests 5 and 5 nests 3 again, the
                    // second 3 is already on the path and is skipped. Two keys that nest the same
                    // sequence side by side are both entered, under different paths.
                    if (nested && !SequencePathStack_Contains(nested)) {
                        SequencePathStack_Push(nullptr, nested);
                        WalkTracks(nested->firstTrack, kind, visitKeys);
                        SequencePathStack_Pop();
                    }
                    SequencePathStack_Pop();
                }
                SequencePathStack_Pop();
            }
        }
        // Children are walked before the pop, so their paths include this track.
        WalkTracks(track->firstChild, kind, visitKeys);
        SequencePathStack_Pop();
    }
}

// Calls visit(key, hash) with each key whose asset is set, the keyframe and the key pushed. The
// keys are those the track's evaluation walks: a linked track's come from the end of its link, so
// that the paths of the records are the paths the evaluation looks up.
template <typename K, typename Visit>
void ForEachPathKey(CSequenceBaseTrack* track, int32_t K::* asset, Visit&& visit) {
    const IKeyframeStore* store = Track_GetKeyframeStore(track);
    for (int32_t i = 0; store && i < store->count; ++i) {
        Keyframe<K>* keyframe = KeyframeAt<K>(store, i);
        if (!keyframe) continue;
        SequencePathStack_Push(nullptr, keyframe);
        for (K* key : KeysWith(keyframe, asset)) {
            SequencePathStack_Push(nullptr, key);
            // The hash is taken with the key pushed, so it covers the full path, and the visitor
            // can pass it to FindRecord and AddRecord while the stack still matches. A visitor
            // must leave the stack as it found it.
            visit(key, SequencePathHash());
            SequencePathStack_Pop();
        }
        SequencePathStack_Pop();
    }
}

// A new instance of the object for the sequence: by depth 0, or on the layer.
CInstance* CreateTrackInstance(CSequenceInstance* owner, int32_t object, int32_t layerId) {
    if (layerId == -1) return Command_InstanceCreateDepth(object, 0.0f, 0.0f, 0.0f, owner, nullptr);
    return Command_InstanceCreateLayer(object, 0.0f, 0.0f, layerId, owner, nullptr);
}

}  // namespace

CSequenceInstance::CSequenceInstance() {
    objectKind = OBJECT_KIND_SEQUENCE_INSTANCE;
    const std::span<const PropertyTableEntry> properties = SequenceInstance_ScriptProperties();
    InitWithPrototype(&s_prototype, "SequenceInstance", "SequenceInstancePrototype", properties.data(),
                      int32_t(properties.size()));
}

// Frees only the records' memory. Voices and emitters are released in PreFree, after which the
// sound map is already empty; instances are not touched.
CSequenceInstance::~CSequenceInstance() {
    DeleteRecords(soundMap);
    DeleteRecords(instanceMap);
}

bool CSequenceInstance::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    // The sequence is held by index, not by pointer, so it has to be looked up to be marked.
    if (CSequence* sequence = g_SequenceManager.GetSequence(sequenceIndex)) QueueMark(sequence, false);
    if (activeTracks) QueueMark(activeTracks, false);
    SequenceRecords_ForEach(instanceMap, [](SequenceInstanceRecord* record) {
        // An id of -1 means that no instance has been made for this path yet.
        if (record->instanceId < 0) return;
        if (CInstance* instance = Instance_FindById(record->instanceId)) QueueMark(instance, false);
    });
    return true;
}

void CSequenceInstance::PreFree() {
    ReleaseSounds();
    CSequenceBaseClass::PreFree();
}

// Finds a record only if the caller has pushed the path just as the walks do: root sequence,
// track, keyframe, key, with each nested sequence after its key.
SequenceSoundRecord* CSequenceInstance::FindSoundRecord() { return FindRecord(soundMap, SequencePathHash()); }

SequenceInstanceRecord* CSequenceInstance::FindInstanceRecord() { return FindRecord(instanceMap, SequencePathHash()); }

void CSequenceInstance::PrepareEmitters(CSequenceBaseTrack* first) {
    auto visitKeys = [this](CSequenceBaseTrack* track) {
        ForEachPathKey<CAudioTrackKey>(track, &CAudioTrackKey::soundIndex, [this](CAudioTrackKey*, uint32_t hash) {
            // A path that already has a record keeps its emitter, so calling this again adds
            // emitters only for new paths.
            if (FindRecord(soundMap, hash)) return;
            const int32_t emitter = Audio_CreateEmitter();
            // Without an emitter no record is filed, so a later call tries this path again.
            if (!Audio_EmitterExists(emitter)) return;
            auto* record = new SequenceSoundRecord();
            record->emitterIndex = emitter;
            AddRecord(soundMap, hash, record);
        });
    };
    WalkTracks(first, TRACK_AUDIO, visitKeys);
}

void CSequenceInstance::SyncTrackInstances(CSequenceBaseTrack* first, int32_t object, int32_t replacement,
                                           int32_t layerId) {
    constexpr int32_t kEveryObject = -3;
    constexpr int32_t kHighestObject = 9999;
    auto visitKeys = [&](CSequenceBaseTrack* track) {
        ForEachPathKey<CInstanceTrackKey>(track, &CInstanceTrackKey::objectIndex, [&](CInstanceTrackKey* key, uint32_t hash) {
            SequenceInstanceRecord* entry = FindRecord(instanceMap, hash);
            // KeysWith leaves out keys whose object is -1, so an object of -1 matches no key here
            // and falls through to the creating part below.
            if (object == kEveryObject || object == key->objectIndex) {
                if (entry) {
                    // Only an instance that the sequence made is destroyed; one handed in by id
                    // stays alive and merely loses its record.
                    CInstance* made = entry->createdBySequence ? Instance_FindById(entry->instanceId) : nullptr;
                    if (made) made->DestroyWithEvent();
                    RemoveRecord(instanceMap, hash, entry);
                }
                auto* record = new SequenceInstanceRecord();
                record->key = key;
                // A replacement of 100001 is taken as an existing instance and is not marked as
                // made by the sequence. A replacement of 5 is an object index: the record waits
                // with instanceId -1 until a call that does not override this key creates the
                // instance.
                if (replacement > kHighestObject) {
                    record->instanceId = replacement;
                } else {
                    record->replacement = replacement;
                    record->createdBySequence = 1;
                }
                AddRecord(instanceMap, hash, record);
                return;
            }
            if (entry) {
                // With no replacement and no instance, the record keeps the key's own object from
                // being created, which is how an override with -1 empties a key. An instanceId
                // already set is not checked for a living instance, so a destroyed one is not made
                // again here.
                if (entry->replacement == -1 || entry->instanceId != -1) return;
                // A failed creation leaves instanceId at -1, so the next call tries again.
                if (CInstance* made = CreateTrackInstance(this, entry->replacement, layerId)) entry->instanceId = made->id;
                return;
            }
            // No record yet: the key's own object is created, and the record filed below keeps
            // later calls from making a second one.
            CInstance* made = CreateTrackInstance(this, key->objectIndex, layerId);
            if (!made) return;
            auto* record = new SequenceInstanceRecord();
            record->key = key;
            record->instanceId = made->id;
            record->createdBySequence = 1;
            AddRecord(instanceMap, hash, record);
        });
    };
    WalkTracks(first, TRACK_INSTANCE, visitKeys);
}

void CSequenceInstance::ReleaseInstances() {
    // The records keep their ids and the instances live on; only the tie to the sequence is cut.
    // Instances handed in by id are released too.
    SequenceRecords_ForEach(instanceMap, [](SequenceInstanceRecord* record) {
        CInstance* instance = record->instanceId >= 0 ? Instance_FindById(record->instanceId) : nullptr;
        if (!instance) return;
        instance->instanceFlags &= ~INSTANCE_FLAG_IN_SEQUENCE;
        instance->sequenceInstance = nullptr;
    });
}

void CSequenceInstance::Pause() {
    if (paused) return;
    paused = 1;
    SequenceRecords_ForEach(soundMap, [](SequenceSoundRecord* record) {
        // Voices already paused are left alone. Resume goes by the voice's state at that time, so
        // no note is kept of which voices were paused here.
        if (!Audio_IsPaused(record->voiceId)) Audio_PauseSound(record->voiceId);
    });
    ReleaseInstances();
}

void CSequenceInstance::Resume() {
    if (!paused) return;
    paused = 0;
    SequenceRecords_ForEach(soundMap, [](SequenceSoundRecord* record) {
        if (Audio_IsPaused(record->voiceId)) Audio_ResumeSound(record->voiceId);
    });
}

void CSequenceInstance::StopSounds() {
    SequenceRecords_ForEach(soundMap, [](SequenceSoundRecord* record) {
        Audio_StopSound(record->voiceId);
        // Clears the stopped voice's id so that later calls do not act on it; the emitter stays in
        // the record.
        record->voiceId = -1;
    });
}

void CSequenceInstance::ReleaseSounds() {
    SequenceRecords_ForEach(soundMap, [](SequenceSoundRecord* record) {
        // The voice is stopped before the emitter in its record is freed.
        Audio_StopSound(record->voiceId);
        if (Audio_EmitterExists(record->emitterIndex)) Audio_FreeEmitter(record->emitterIndex);
    });
    // The map's elements now point at freed records, so the table must be replaced at once: the
    // destructor runs DeleteRecords on this map again and would free them twice.
    DeleteRecords(soundMap);
    // The smallest table: the records' slots go with them.
    soundMap.AllocElements(1);
}
