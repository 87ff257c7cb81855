/*
 * Creates tracks, finds them by id, resolves the links between them and tells the collector what
 * they hold. A track's constructor takes the next id and enters the track in a map, and freeing
 * takes it out again. Links are tags that name a target by id rather than by pointer, so each use
 * looks the target up anew and a target that is gone just ends the chain. Track_GetKeyframeStore
 * reads keyframes from the end of that chain. Marking follows the same links, besides the tree and
 * list pointers.
 */
#include "layers/sequences/Track.h"
#include "layers/sequences/ScriptClasses.h"

#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "runtime/containers/GrowByDoubling.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <iterator>

namespace {

// Every live track by id. Tracks leave it when the collector frees them.
HashMap<int, CSequenceBaseTrack*>* s_trackIdMap = nullptr;
int32_t s_nextTrackId = 0;

HashMap<int, CSequenceBaseTrack*>& TrackIdMap() {
    if (!s_trackIdMap) s_trackIdMap = new HashMap<int, CSequenceBaseTrack*>(64);
    return *s_trackIdMap;
}

// The script class of each kind of track: the first three have their own, every other kind
// shares one.
struct TrackScriptClass {
    uint32_t type;
    const char* name;
    const char* prototypeName;
    // Starts null; InitScriptObject passes its address to InitWithPrototype, and tracks of the
    // same entry share it.
    TVObjectBase* prototype;
};
TrackScriptClass s_trackClasses[] = {
    {TRACK_REAL, "SequenceRealTrack", "SequenceRealTrackPrototype", nullptr},
    {TRACK_COLOUR, "SequenceColourTrack", "SequenceColourPrototype", nullptr},
    {TRACK_CLIP_MASK, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype", nullptr},
    {0, "SequenceTrack", "SequenceTrackPrototype", nullptr},
};

TrackScriptClass& ScriptClassOf(uint32_t type) {
    for (TrackScriptClass& entry : s_trackClasses) {
        if (entry.type == type) return entry;
    }
    // The shared entry has to stay last, as this fallback picks it by position.
    return s_trackClasses[std::size(s_trackClasses) - 1];
}

TagLink* LinkOf(const CSequenceBaseTrack* track) { return static_cast<TagLink*>(track->FindTag(TRACK_TAG_LINK)); }

// The end of the track's link chain: null when the track has no link, or when the chain meets a
// track twice or runs longer than TRACK_MAX_LINKS. A link to an id that no live track has ends the
// chain where it stands.
CSequenceBaseTrack* FinalLinkTarget(CSequenceBaseTrack* track) {
    CSequenceBaseTrack* visited[TRACK_MAX_LINKS + 1];
    int32_t count = 0;
    visited[count++] = track;
    CSequenceBaseTrack* current = track;
    while (const TagLink* link = LinkOf(current)) {
        CSequenceBaseTrack* target = Track_FindById(link->targetId);
        if (!target) break;
        if (std::find(visited, visited + count, target) != visited + count) return nullptr;
        // Tested before the write, so visited never overflows: were the limit 2, its 3 slots would
        // be full at count 3 and a third target would return null.
        if (count > TRACK_MAX_LINKS) return nullptr;
        visited[count++] = target;
        current = target;
    }
    // Still at the start means that there was no link or that the first one led to no live track.
    return current == track ? nullptr : current;
}

}  // namespace

CSequenceBaseTrack::CSequenceBaseTrack() : id(s_nextTrackId) {
    objectKind = OBJECT_KIND_SEQUENCE_TRACK;
    // Added as unsigned, so that 2147483647 wraps to -2147483648 instead of overflowing a signed
    // integer.
    s_nextTrackId = int32_t(uint32_t(s_nextTrackId) + 1u);
    TrackIdMap().Insert(id, this);
}

CSequenceBaseTrack::~CSequenceBaseTrack() {
    // Frees the array of curve pointers, not the curves, which the collector handles as objects of
    // their own. Tags belong to the track and are deleted with it.
    MemoryManager_Free(ownCurves);
    if (tags) {
        tags->ForEach([](TagMap::Element& element) { delete element.value; });
        delete tags;
    }
    MemoryManager_Free(name);
}

// Reads type, both for the script class and for the property table, so a constructor has to set
// type first.
void CSequenceBaseTrack::InitScriptObject() {
    TrackScriptClass& scriptClass = ScriptClassOf(type);
    const std::span<const PropertyTableEntry> properties = Track_ScriptProperties(type);
    InitWithPrototype(&scriptClass.prototype, scriptClass.name, scriptClass.prototypeName, properties.data(),
                      int32_t(properties.size()));
}

bool CSequenceBaseTrack::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    for (int32_t i = 0; i < ownCurveCount; ++i) {
        if (ownCurves[i]) QueueMark(ownCurves[i], false);
    }
    // The children and the later tracks of the list are reached one from the other.
    if (parent) QueueMark(parent, false);
    if (firstChild) QueueMark(firstChild, false);
    if (next) QueueMark(next, false);
    // With links A to B to C, A marks the store of C and the track B; B then marks C in its turn.
    // The chain end's store is marked in place of the track's own.
    CSequenceBaseTrack* linked = Track_GetLinkedTrack(this);
    if (IKeyframeStore* store = linked ? Track_GetKeyframeStore(this) : GetKeyframeStore()) QueueMark(store, false);
    if (linked) QueueMark(linked, false);
    return true;
}

void CSequenceBaseTrack::Unregister() {
    for (int32_t i = 0; i < ownCurveCount; ++i) g_AnimCurveManager.DestroyCurve(ownCurves[i]);
    if (s_trackIdMap) {
        auto* entry = s_trackIdMap->Find(id);
        // Ids can wrap round, so the entry is deleted only if it is this track's and not that of
        // another track with the same id.
        if (entry && entry->value == this) s_trackIdMap->Delete(id);
    }
}

void CSequenceBaseTrack::PreFree() {
    Unregister();
    TVObjectBase::PreFree();
}

void CSequenceBaseTrack::Free(bool keepSmallMap) {
    Unregister();
    FreeAndDelete(keepSmallMap, nullptr);
}

void CSequenceBaseTrack::AddOwnCurve(CAnimCurve* curve) {
    if (ownCurveCount == ownCurveCapacity) GrowByDoubling(ownCurves, ownCurveCapacity);
    ownCurves[ownCurveCount++] = curve;
    GC_WriteBarrier(this, curve);
}

// Takes ownership of tag. A tag of the same kind is deleted and replaced, so pointers to it from
// FindTag are no longer valid.
void CSequenceBaseTrack::AddTag(TrackTag* tag) {
    if (!tags) tags = new TagMap(8);
    if (TagMap::Element* old = tags->Find(tag->tag)) {
        delete old->value;
        old->value = tag;
        return;
    }
    tags->Insert(tag->tag, tag);
}

TrackTag* CSequenceBaseTrack::FindTag(int32_t kind) const {
    if (!tags) return nullptr;
    const TagMap::Element* element = tags->Find(kind);
    return element ? element->value : nullptr;
}

CSequenceParameterTrack::~CSequenceParameterTrack() {
    for (int32_t i = 0; i < rowCount; ++i) MemoryManager_Free(rows[i].points);
    MemoryManager_Free(rows);
}

// Grows the table to reach the row: with 1 row, Row(3) adds empty rows 1 to 3. Growing may move
// the array, which invalidates row pointers handed out earlier.
ParameterRow* CSequenceParameterTrack::Row(int32_t row) {
    if (row < 0) return nullptr;
    if (row >= rowCount) {
        MemoryManager_ReallocPtr(reinterpret_cast<void**>(&rows), sizeof(ParameterRow) * (size_t(row) + 1), __FILE__, __LINE__);
        for (int32_t i = rowCount; i <= row; ++i) rows[i] = ParameterRow{};
        rowCount = row + 1;
    }
    return &rows[row];
}

void CSequenceParameterTrack::AddRowPoint(int32_t row, float position, float value) {
    ParameterRow* target = Row(row);
    if (!target) return;
    if (target->pointCount < 0) target->pointCount = 0;
    if (target->pointCount == target->capacity) GrowByDoubling(target->points, target->capacity);
    target->points[target->pointCount++] = {position, value};
}

template <typename Base, typename K>
CSequenceStoreTrack<Base, K>::CSequenceStoreTrack() {
    this->type = K::kTrackType;
    store = new CKeyFrameStore<K>();
    GC_WriteBarrier(this, store);
    this->InitScriptObject();
}

CSequenceClipMaskTrack::CSequenceClipMaskTrack() {
    type = TRACK_CLIP_MASK;
    InitScriptObject();
}

bool CSequenceClipMaskTrack::Mark(uint32_t* bitmap, int32_t bits) {
    if (!CSequenceBaseTrack::Mark(bitmap, bits)) return false;
    // While a link resolves, mask and subject are not marked from here.
    if (Track_GetLinkedTrack(this)) return true;
    if (mask) QueueMark(mask, false);
    if (subject) QueueMark(subject, false);
    return true;
}

// An unknown type gives null. A new track has its id and script class but stands in no track list
// until it is added to one, as TrackList_PushFront does.
CSequenceBaseTrack* Track_Create(uint32_t type) {
    switch (type) {
    case TRACK_GRAPHIC: return new CSequenceGraphicTrack();
    case TRACK_AUDIO: return new CSequenceAudioTrack();
    case TRACK_REAL: return new CSequenceRealTrack();
    case TRACK_COLOUR: return new CSequenceColorTrack();
    case TRACK_BOOL: return new CSequenceBoolTrack();
    case TRACK_STRING: return new CSequenceStringTrack();
    case TRACK_SEQUENCE: return new CSequenceSequenceTrack();
    case TRACK_CLIP_MASK: return new CSequenceClipMaskTrack();
    case TRACK_CLIP_MASK_MASK: return new CSequenceClipMask_MaskTrack();
    case TRACK_CLIP_MASK_SUBJECT: return new CSequenceClipMask_SubjectTrack();
    case TRACK_GROUP: return new CSequenceGroupTrack();
    case TRACK_SPRITE_FRAMES: return new CSequenceSpriteFramesTrack();
    case TRACK_INSTANCE: return new CSequenceInstanceTrack();
    case TRACK_TEXT: return new CSequenceTextTrack();
    case TRACK_PARTICLE: return new CSequenceParticleTrack();
    default: return nullptr;
    }
}

CSequenceBaseTrack* Track_FindById(int32_t id) {
    if (!s_trackIdMap) return nullptr;
    const auto* entry = s_trackIdMap->Find(id);
    return entry ? entry->value : nullptr;
}

CSequenceBaseTrack* Track_GetLinkedTrack(CSequenceBaseTrack* track) {
    // A chain that FinalLinkTarget rejects counts as no link. Otherwise the direct target is
    // returned, B and not C for A to B to C, and neither lookup below can be null.
    if (!FinalLinkTarget(track)) return nullptr;
    return Track_FindById(LinkOf(track)->targetId);
}

CSequenceBaseTrack* Track_GetLinkChainEnd(CSequenceBaseTrack* track) {
    CSequenceBaseTrack* target = FinalLinkTarget(track);
    return target ? target : track;
}

IKeyframeStore* Track_GetKeyframeStore(CSequenceBaseTrack* track) { return Track_GetLinkChainEnd(track)->GetKeyframeStore(); }

// Updates the caller's first and last through the references. Adding A, B, C to an empty list
// leaves it as C, B, A, with last still at A.
void TrackList_PushFront(TVObjectBase* owner, CSequenceBaseTrack*& first, CSequenceBaseTrack*& last,
                         CSequenceBaseTrack* track) {
    if (!first) {
        first = last = track;
        track->next = nullptr;
    } else {
        track->next = first;
        first->previous = track;
        first = track;
    }
    track->previous = nullptr;
    GC_WriteBarrier(owner, track);
}

// The constructor template is defined in this source file, so each key type needs its line here.
template class CSequenceStoreTrack<CSequenceBaseTrack, CGraphicTrackKey>;
template class CSequenceStoreTrack<CSequenceBaseTrack, CAudioTrackKey>;
template class CSequenceStoreTrack<CSequenceParameterTrack, CRealTrackKey>;
template class CSequenceStoreTrack<CSequenceParameterTrack, CColorTrackKey>;
template class CSequenceStoreTrack<CSequenceBaseTrack, CBoolTrackKey>;
template class CSequenceStoreTrack<CSequenceBaseTrack, CStringTrackKey>;
template class CSequenceStoreTrack<CSequenceBaseTrack, CSequenceTrackKey>;
template class CSequenceStoreTrack<CSequenceBaseTrack, CSpriteFramesTrackKey>;
template class CSequenceStoreTrack<CSequenceBaseTrack, CInstanceTrackKey>;
template class CSequenceStoreTrack<CSequenceBaseTrack, CTextTrackKey>;
template class CSequenceStoreTrack<CSequenceBaseTrack, CParticleTrackKey>;
