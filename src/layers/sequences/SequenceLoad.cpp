#include "layers/sequences/SequenceLoad.h"

#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/AnimCurveRead.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceDataCursor.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/Track.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/Method.h"
#include "runtime/values/Value.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

// Smallest sizes of the records that counts announce: a count that cannot fit them in what is
// left of the chunk is refused before anything is made for it.
constexpr uint64_t kKeyframeHeader = 20;
constexpr uint64_t kChannelRecord = 8;
constexpr uint64_t kTrackRecord = 32;
constexpr uint64_t kEventFunctionEntry = 8;
constexpr uint64_t kWord = 4;

// The kind names of track records, in the order they are compared.
struct TrackKind {
    const char* name;
    uint32_t type;
};
constexpr TrackKind kTrackKinds[] = {
    {"RealTrack", TRACK_REAL},           {"GraphicTrack", TRACK_GRAPHIC},
    {"InstanceTrack", TRACK_INSTANCE},   {"ParticleTrack", TRACK_PARTICLE},
    {"ColourTrack", TRACK_COLOUR},       {"SpriteFramesTrack", TRACK_SPRITE_FRAMES},
    {"SequenceTrack", TRACK_SEQUENCE},   {"AudioTrack", TRACK_AUDIO},
    {"TextTrack", TRACK_TEXT},           {"GroupTrack", TRACK_GROUP},
    {"ClipMaskTrack", TRACK_CLIP_MASK},  {"ClipMask_Mask", TRACK_CLIP_MASK_MASK},
    {"ClipMask_Subject", TRACK_CLIP_MASK_SUBJECT}, {"StringTrack", TRACK_STRING},
    {"BoolTrack", TRACK_BOOL},
};

// The track type of a model name (two prefix characters, then the kind name); 0 for none.
uint32_t TrackTypeOf(const char* model) {
    if (!model || std::strlen(model) < 2) return 0;
    for (const TrackKind& kind : kTrackKinds) {
        if (std::strcmp(model + 2, kind.name) == 0) return kind.type;
    }
    return 0;
}

// The members that event ids 0-6 of the event-function list bind.
constexpr const char* kEventFunctionMembers[] = {
    "event_create",     "event_destroy",  "event_clean_up",     "event_step",
    "event_step_begin", "event_step_end", "event_async_system",
};

char* CopyText(const char* text) { return text ? MemoryManager_StrDup(text) : nullptr; }

bool Fail(SequenceDataCursor& cursor) {
    cursor.file->Fail();
    cursor.at = cursor.end;
    return false;
}

// A count read earlier, checked against what is left now.
bool FitsCount(SequenceDataCursor& cursor, int32_t count, uint64_t minimum) {
    if (count >= 0 && uint64_t(count) * minimum <= cursor.Left()) return true;
    return Fail(cursor);
}

// An animation-curve body: an unread word, then the channels. Own curves go into the curve table;
// the others belong to the key that holds them.
CAnimCurve* ReadAnimCurve(SequenceDataCursor& cursor, bool own) {
    CAnimCurve* curve = own ? g_AnimCurveManager.CreateCurve() : new CAnimCurve();
    cursor.U32();
    AnimCurve_ReadChannels(cursor, curve);
    return curve;
}

// The fields of each key class's channel record after the channel number.
void ReadKey(SequenceDataCursor& c, CGraphicTrackKey* key) { key->spriteIndex = c.I32(); }
void ReadKey(SequenceDataCursor& c, CAudioTrackKey* key) {
    key->soundIndex = c.I32();
    key->emitterIndex = c.I32();
    key->playbackMode = c.I32();
}
void ReadKey(SequenceDataCursor& c, CBoolTrackKey* key) { key->value = uint8_t(c.U32() & 0xff); }
void ReadKey(SequenceDataCursor& c, CStringTrackKey* key) { key->value = CopyText(c.String()); }
void ReadKey(SequenceDataCursor& c, CSequenceTrackKey* key) { key->sequenceIndex = c.I32(); }
void ReadKey(SequenceDataCursor& c, CSpriteFramesTrackKey* key) { key->imageIndex = c.I32(); }
void ReadKey(SequenceDataCursor& c, CInstanceTrackKey* key) { key->objectIndex = c.I32(); }
void ReadKey(SequenceDataCursor& c, CParticleTrackKey* key) { key->particleSystemIndex = c.I32(); }
void ReadKey(SequenceDataCursor& c, CTextTrackKey* key) {
    key->text = CopyText(c.String());
    key->wrap = c.I32() == 1;
    key->alignment = c.I32();
    key->fontIndex = c.I32();
}
// The curve reference of real and colour keys, with the curve body that follows a set flag.
void ReadCurveRef(SequenceDataCursor& c, CTrackKeyBase* key, KeyCurveRef& curve) {
    curve.embedded = c.I32();
    curve.curveIndex = c.I32();
    if (curve.embedded && !c.Failed()) {
        curve.embeddedCurve = ReadAnimCurve(c, false);
        GC_WriteBarrier(key, curve.embeddedCurve);
    }
}
void ReadKey(SequenceDataCursor& c, CRealTrackKey* key) {
    key->value = c.F32();
    ReadCurveRef(c, key, key->curve);
}
void ReadKey(SequenceDataCursor& c, CColorTrackKey* key) {
    key->colour = c.I32();
    ReadCurveRef(c, key, key->curve);
}
void ReadKey(SequenceDataCursor& c, CMessageEventKey* key) {
    const int32_t count = c.Count(kWord);
    key->events = count ? static_cast<char**>(MemoryManager_Alloc(sizeof(char*) * size_t(count), __FILE__, __LINE__, true))
                        : nullptr;
    for (int32_t i = 0; i < count && !c.Failed(); ++i) key->events[key->eventCount++] = CopyText(c.String());
}
// A moment carries at most one function, whatever its event count says.
void ReadKey(SequenceDataCursor& c, CMomentEventKey* key) {
    if (c.I32() > 0) key->eventFunctionName = CopyText(c.String());
}

// The keyframes of a list into the store. The sequence's own event lists snap a frame just short
// of the sequence's end onto it and keep no length.
template <typename K>
bool ReadKeyframes(SequenceDataCursor& cursor, CKeyFrameStore<K>* store, const float* snapLength) {
    const int32_t count = cursor.Count(kKeyframeHeader);
    for (int32_t i = 0; i < count && !cursor.Failed(); ++i) {
        float frame = cursor.F32();
        float length = cursor.F32();
        const bool stretch = cursor.I32() != 0;
        const bool disabled = cursor.I32() != 0;
        const int32_t channels = cursor.Count(kChannelRecord);
        if (snapLength) {
            if (frame > *snapLength - 0.0002f && frame < *snapLength) frame = *snapLength;
            length = 0;
        }
        auto* map = new typename CKeyFrameStore<K>::ChannelMap(1);
        for (int32_t j = 0; j < channels && !cursor.Failed(); ++j) {
            auto* key = new K();
            key->channel = cursor.I32();
            ReadKey(cursor, key);
            // A later key of the same channel replaces the earlier one.
            map->Insert(key->channel, key);
        }
        if (cursor.Failed() || !store->AddKeyframe(frame, length, stretch, disabled, map)) {
            // Refused: the keys go with the map and are left to the collector.
            delete map;
            continue;
        }
        if constexpr (std::is_same_v<K, CRealTrackKey>) {
            map->ForEach([store](auto& element) {
                if (CAnimCurve* curve = g_AnimCurveManager.GetCurve(element.value->curve.curveIndex))
                    GC_WriteBarrier(store, curve);
            });
        }
    }
    return !cursor.Failed();
}

// The keyframe section of a track kind with a store. Keys go to the store at the end of the
// track's link chain when that store holds keys of the same class; otherwise to the track's own.
template <typename K>
bool ReadTrackKeyframes(SequenceDataCursor& cursor, CSequenceBaseTrack* track) {
    cursor.Align();
    IKeyframeStore* target = Track_GetLinkedTrack(track) ? Track_GetKeyframeStore(track) : nullptr;
    if (!target || target->KeyType() != K::kTrackType) target = track->GetKeyframeStore();
    if constexpr (std::is_same_v<K, CRealTrackKey> || std::is_same_v<K, CColorTrackKey>) {
        static_cast<CSequenceParameterTrack*>(track)->interpolation = cursor.I32();
    }
    return ReadKeyframes(cursor, static_cast<CKeyFrameStore<K>*>(target), nullptr);
}

bool ReadKeyframeSection(SequenceDataCursor& cursor, CSequenceBaseTrack* track) {
    switch (track->type) {
    case TRACK_GRAPHIC: return ReadTrackKeyframes<CGraphicTrackKey>(cursor, track);
    case TRACK_AUDIO: return ReadTrackKeyframes<CAudioTrackKey>(cursor, track);
    case TRACK_REAL: return ReadTrackKeyframes<CRealTrackKey>(cursor, track);
    case TRACK_COLOUR: return ReadTrackKeyframes<CColorTrackKey>(cursor, track);
    case TRACK_BOOL: return ReadTrackKeyframes<CBoolTrackKey>(cursor, track);
    case TRACK_STRING: return ReadTrackKeyframes<CStringTrackKey>(cursor, track);
    case TRACK_SEQUENCE: return ReadTrackKeyframes<CSequenceTrackKey>(cursor, track);
    case TRACK_SPRITE_FRAMES: return ReadTrackKeyframes<CSpriteFramesTrackKey>(cursor, track);
    case TRACK_INSTANCE: return ReadTrackKeyframes<CInstanceTrackKey>(cursor, track);
    case TRACK_TEXT: return ReadTrackKeyframes<CTextTrackKey>(cursor, track);
    case TRACK_PARTICLE: return ReadTrackKeyframes<CParticleTrackKey>(cursor, track);
    default: return true;  // group and clip-mask kinds have no keyframes
    }
}

// A tag record; kinds other than the three add nothing.
void ReadTag(SequenceDataCursor& cursor, CSequenceBaseTrack* track) {
    switch (cursor.I32()) {
    case TRACK_TAG_LINK: track->AddTag(new TagLink(cursor.I32())); break;
    case TRACK_TAG_INVISIBLE: track->AddTag(new TagInvisible()); break;
    case TRACK_TAG_DISABLE: track->AddTag(new TagDisable()); break;
    default: break;
    }
}

// A method value of the callable with no bound context, as the `method` builtin makes one.
bool MakeMethod(RValue* out, int32_t callable) {
    RValue args[2];
    Value_InitUnset(&args[0]);
    args[0].kind = VALUE_UNDEFINED;
    Value_InitReal(&args[1], callable);
    Value_InitUnset(out);
    Method_Builtin(*out, nullptr, nullptr, 2, args);
    return Value_Kind(out) == VALUE_OBJECT && out->object;
}

void BindEventFunctions(CSequence* sequence) {
    sequence->eventFunctions.ForEach([sequence](HashMap<int, int>::Element& element) {
        if (element.key < 0 || element.key >= int32_t(std::size(kEventFunctionMembers))) return;
        RValue method;
        if (MakeMethod(&method, element.value)) sequence->AddValue(kEventFunctionMembers[element.key], &method, 0);
        Value_Free(&method);
    });
}

// Each moment keyframe runs the function of the key in its first occupied slot.
void BindMoments(CSequence* sequence) {
    CKeyFrameStore<CMomentEventKey>* moments = sequence->moments;
    for (int32_t i = 0; moments && i < moments->count; ++i) {
        Keyframe<CMomentEventKey>* keyframe = moments->At(i);
        CMomentEventKey* key = nullptr;
        if (keyframe) keyframe->channels->ForEach([&key](auto& element) { key = key ? key : element.value; });
        if (!key || !key->eventFunctionName) continue;
        int32_t callable = -1;
        RValue method;
        Value_InitUnset(&method);
        if (Code_Function_IndexOf(key->eventFunctionName, &callable) && MakeMethod(&method, callable))
            key->AddValue("event", &method, 0);
        Value_Free(&method);
        MemoryManager_Free(key->eventFunctionName);
        key->eventFunctionName = nullptr;
    }
}

}  // namespace

CSequenceBaseTrack* Sequence_ReadTrack(SequenceDataCursor& cursor, int32_t depth) {
    const uint64_t record = cursor.at;
    if (depth >= SEQUENCE_MAX_TRACK_DEPTH) {
        g_DebugConsole->Output("Sequence track at %llu is nested deeper than %d tracks\n",
                               static_cast<unsigned long long>(record), SEQUENCE_MAX_TRACK_DEPTH);
        Fail(cursor);
        return nullptr;
    }
    const char* model = cursor.String();
    const char* name = cursor.String();
    if (cursor.Failed()) return nullptr;
    // Without a known kind the size of the keyframe section is unknown: nothing after this record
    // could be read right.
    CSequenceBaseTrack* track = Track_Create(TrackTypeOf(model));
    if (!track) {
        g_DebugConsole->Output("Sequence track at %llu is of no known kind (%s)\n",
                               static_cast<unsigned long long>(record), model ? model : "no model name");
        Fail(cursor);
        return nullptr;
    }
    track->name = CopyText(name);
    track->subType = cursor.I32();
    track->traits = cursor.I32();
    track->creationFlag = cursor.I32() != 0;
    const int32_t tags = cursor.I32();
    const int32_t resources = cursor.I32();
    const int32_t subTracks = cursor.I32();
    if (!FitsCount(cursor, tags, kWord)) return nullptr;
    for (int32_t i = 0; i < tags && !cursor.Failed(); ++i) ReadTag(cursor, track);
    if (!FitsCount(cursor, resources, kWord)) return nullptr;
    for (int32_t i = 0; i < resources && !cursor.Failed(); ++i) {
        const char* type = cursor.String();
        if (!type || std::strcmp(type, "OVAnimCurve") != 0) continue;
        track->AddOwnCurve(ReadAnimCurve(cursor, true));
    }
    if (!FitsCount(cursor, subTracks, kTrackRecord)) return nullptr;
    for (int32_t i = 0; i < subTracks && !cursor.Failed(); ++i) {
        CSequenceBaseTrack* child = Sequence_ReadTrack(cursor, depth + 1);
        if (!child) return nullptr;
        child->parent = track;
        GC_WriteBarrier(child, track);
        TrackList_PushFront(track, track->firstChild, track->lastChild, child);
    }
    if (cursor.Failed() || !ReadKeyframeSection(cursor, track)) return nullptr;
    return track;
}

bool Sequence_LoadFromData(CSequence* sequence, SequenceDataCursor& cursor) {
    sequence->name = CopyText(cursor.String());
    sequence->loopmode = cursor.I32();
    sequence->playbackSpeed = cursor.F32();
    sequence->playbackSpeedType = cursor.I32();
    sequence->length = cursor.F32();
    sequence->xorigin = float(cursor.I32());
    sequence->yorigin = float(cursor.I32());
    sequence->volume = cursor.F32();
    if (!ReadKeyframes(cursor, sequence->messageEvents, &sequence->length)) return false;
    const int32_t tracks = cursor.Count(kTrackRecord);
    for (int32_t i = 0; i < tracks && !cursor.Failed(); ++i) {
        CSequenceBaseTrack* track = Sequence_ReadTrack(cursor, 0);
        if (!track) return false;
        TrackList_PushFront(sequence, sequence->firstTrack, sequence->lastTrack, track);
    }
    const int32_t functions = cursor.Count(kEventFunctionEntry);
    sequence->eventFunctionCount = 0;
    for (int32_t i = 0; i < functions && !cursor.Failed(); ++i) {
        const int32_t event = cursor.I32();
        const char* function = cursor.String();
        if (!function || !*function) continue;
        ++sequence->eventFunctionCount;
        int32_t callable = -1;
        if (event != -1 && Code_Function_IndexOf(function, &callable)) sequence->eventFunctions.Insert(event, callable);
    }
    return ReadKeyframes(cursor, sequence->moments, &sequence->length);
}

bool Sequence_Load(GameDataChunk& chunk) {
    SequenceDataCursor table = SequenceDataCursor::InChunk(chunk, chunk.offset);
    table.U32();
    const int32_t count = table.Count(kWord);
    for (int32_t i = 0; i < count && !table.Failed(); ++i) {
        const uint32_t record = table.U32();
        // The table is empty while the data file loads: record i takes slot i.
        CSequence* sequence = g_SequenceManager.CreateSequence();
        sequence->fromData = 1;
        if (record == 0) continue;
        SequenceDataCursor cursor = SequenceDataCursor::InChunk(chunk, record);
        if (!Sequence_LoadFromData(sequence, cursor)) {
            g_DebugConsole->Output("Sequence %d (record at %u) is damaged\n", i, record);
            return false;
        }
    }
    if (table.Failed()) return false;
    g_SequenceManager.dataCount = count;
    return true;
}

bool Sequence_LoadSpriteSequences(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    for (int32_t i = 0; i < Sprite_Count(); ++i) {
        CSprite* sprite = Sprite_Get(i);
        if (!sprite || !sprite->sequenceRecord || sprite->sequence) continue;
        // The record's first word is skipped; the sequence record follows it.
        const uint64_t record = uint64_t(sprite->sequenceRecord - file.Image());
        SequenceDataCursor cursor = SequenceDataCursor::InChunk(chunk, record + 4);
        auto* sequence = new CSequence();
        GC_AddToGlobalContainer(sequence);
        sprite->sequence = sequence;
        if (cursor.Failed() || !Sequence_LoadFromData(sequence, cursor)) {
            g_DebugConsole->Output("The sequence of sprite %d (record at %llu) is damaged\n", i,
                                   static_cast<unsigned long long>(record));
            return false;
        }
        // The origins came from int32 words, so they convert back exactly.
        sprite->originX = int32_t(sequence->xorigin);
        sprite->originY = int32_t(sequence->yorigin);
    }
    return true;
}

bool Sequence_Prepare() {
    const SequenceObjectTable<CSequence>& table = g_SequenceManager.sequences;
    for (int32_t i = 0; i < table.capacity; ++i) {
        if (CSequence* sequence = table.items[i]) {
            BindEventFunctions(sequence);
            BindMoments(sequence);
        }
    }
    SequenceManager_InstallLayerHooks();
    return true;
}
