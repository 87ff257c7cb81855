/*
 * Builds keyframes and their stores, marks what they hold for the garbage collector and passes
 * change stamps upward. AddKeyframe finds the place by frame, gives the channel map to a new
 * keyframe and stores it through InsertAt, while SetKeyframes overwrites the array as given. On a
 * refresh a store takes the newest stamp of its keyframes, and a keyframe that of its channel
 * values or curves.
 */
#include "layers/sequences/KeyframeStore.h"
#include "layers/sequences/ScriptClasses.h"

#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "runtime/containers/GrowByDoubling.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// One slot serves keyframes of every key type, because the constructor that passes its address
// belongs to the untemplated base.
TVObjectBase* s_keyframePrototype = nullptr;

}  // namespace

KeyframeBase::KeyframeBase() {
    objectKind = OBJECT_KIND_KEYFRAME;
    const std::span<const PropertyTableEntry> properties = Keyframe_ScriptProperties();
    InitWithPrototype(&s_keyframePrototype, "SequenceKeyframe", "SequenceKeyframePrototype", properties.data(),
                      int32_t(properties.size()));
}

template <typename K>
bool Keyframe<K>::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    channels->ForEach([](typename ChannelMap::Element& element) {
        if (element.value) QueueMark(element.value, false);
    });
    return true;
}

// A real keyframe follows the curves its keys name in the curve table, not the keys.
template <typename K>
void Keyframe<K>::RefreshChangeStamp() {
    // The entry stamp is kept because changeStamp may rise inside the loop. With 5 on entry and
    // changed parts stamped 9 and 7, both are compared with 5 and the result is 9.
    const int32_t since = changeStamp;
    channels->ForEach([&](typename ChannelMap::Element& element) {
        CSequenceBaseClass* part = element.value;
        if constexpr (std::is_same_v<K, CRealTrackKey>) {
            part = element.value ? g_AnimCurveManager.GetCurve(element.value->curve.curveIndex) : nullptr;
        }
        if (part && part->ChangedSince(since)) changeStamp = std::max(changeStamp, part->changeStamp);
    });
}

IKeyframeStore::IKeyframeStore() {
    objectKind = OBJECT_KIND_KEYFRAME_STORE;
    // A plain script object that goes by its own class name.
    RValue self;
    Value_InitObject(&self, this);
    Struct_InitPlainObject(&self);
    GC_WriteBarrier(this, prototype);
    className = "SequenceKeyframeStore";
    KeyframeStore_AddKeyframesMember(this);
}

IKeyframeStore::~IKeyframeStore() {
    // Only the pointer array is freed; the keyframes are left to the collector, which reaches them
    // through Mark.
    MemoryManager_Free(keyframes);
    count = 0;
}

bool IKeyframeStore::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (keyframes[i]) QueueMark(keyframes[i], false);
    }
    return true;
}

void IKeyframeStore::RefreshChangeStamp() {
    const int32_t since = changeStamp;
    for (int32_t i = 0; i < count; ++i) {
        KeyframeBase* keyframe = keyframes[i];
        if (keyframe && keyframe->ChangedSince(since)) changeStamp = std::max(changeStamp, keyframe->changeStamp);
    }
}

void IKeyframeStore::SetKeyframes(KeyframeBase* const* items, int32_t itemCount) {
    // Capacity grows but does not shrink here: 5 items in an empty store give 8, and a later 3
    // keep it. Above 1 << 30 the next power of two would overflow int32_t, so the exact count is
    // used.
    if (itemCount > capacity) {
        // Powers of two while one fits in the count type.
        capacity = itemCount > (1 << 30) ? itemCount : int32_t(std::bit_ceil(uint32_t(itemCount)));
        MemoryManager_ReallocPtr(reinterpret_cast<void**>(&keyframes), sizeof(KeyframeBase*) * size_t(capacity), __FILE__,
                                 __LINE__);
    }
    count = itemCount;
    for (int32_t i = 0; i < itemCount; ++i) {
        keyframes[i] = items[i];
        GC_WriteBarrier(this, items[i]);
    }
}

void IKeyframeStore::InsertAt(int32_t place, KeyframeBase* keyframe) {
    // Growth comes first because the shift writes one slot past the old end. With place equal to
    // count the move covers zero bytes and the keyframe is appended.
    if (count == capacity) GrowByDoubling(keyframes, capacity);
    std::memmove(&keyframes[place + 1], &keyframes[place], sizeof(KeyframeBase*) * size_t(count - place));
    keyframes[place] = keyframe;
    ++count;
    GC_WriteBarrier(this, keyframe);
}

template <typename K>
bool CKeyFrameStore<K>::AddKeyframe(float frame, float length, bool stretch, bool disabled, ChannelMap* channels) {
    int32_t place = count;
    // The whole array is searched, as SetKeyframes may have left it unsorted, and before anything
    // is allocated, so that a refusal changes nothing.
    for (int32_t i = 0; i < count; ++i) {
        if (keyframes[i]->frame == frame) return false;
    }
    // With frames 0, 10 and 20, a new 15 stops at index 2, before 20; a new 30 finds no later
    // frame and keeps place at 3.
    for (int32_t i = 0; i < count; ++i) {
        if (keyframes[i]->frame > frame) {
            place = i;
            break;
        }
    }
    Keyframe<K>* keyframe = new Keyframe<K>();
    keyframe->frame = frame;
    keyframe->length = length;
    keyframe->stretch = stretch;
    keyframe->disabled = disabled;
    keyframe->TakeChannels(channels);
    InsertAt(place, keyframe);
    channels->ForEach([keyframe](typename ChannelMap::Element& element) { GC_WriteBarrier(keyframe, element.value); });
    keyframe->MarkChanged();
    MarkChanged();
    return true;
}

// The template bodies are in this source file, so a new key type needs its line in both lists, or
// its users will not link.
template class Keyframe<CGraphicTrackKey>;
template class Keyframe<CAudioTrackKey>;
template class Keyframe<CRealTrackKey>;
template class Keyframe<CColorTrackKey>;
template class Keyframe<CBoolTrackKey>;
template class Keyframe<CStringTrackKey>;
template class Keyframe<CSequenceTrackKey>;
template class Keyframe<CSpriteFramesTrackKey>;
template class Keyframe<CInstanceTrackKey>;
template class Keyframe<CMessageEventKey>;
template class Keyframe<CMomentEventKey>;
template class Keyframe<CTextTrackKey>;
template class Keyframe<CParticleTrackKey>;

template class CKeyFrameStore<CGraphicTrackKey>;
template class CKeyFrameStore<CAudioTrackKey>;
template class CKeyFrameStore<CRealTrackKey>;
template class CKeyFrameStore<CColorTrackKey>;
template class CKeyFrameStore<CBoolTrackKey>;
template class CKeyFrameStore<CStringTrackKey>;
template class CKeyFrameStore<CSequenceTrackKey>;
template class CKeyFrameStore<CSpriteFramesTrackKey>;
template class CKeyFrameStore<CInstanceTrackKey>;
template class CKeyFrameStore<CMessageEventKey>;
template class CKeyFrameStore<CMomentEventKey>;
template class CKeyFrameStore<CTextTrackKey>;
template class CKeyFrameStore<CParticleTrackKey>;
