/*
 * Copies what sprite information needs out of a sequence: playback speed, message strings with
 * their frames, and the images of the first track. It appends to the lists in facts and raises
 * flags without clearing anything, so a reused structure keeps its old entries.
 */
#include "layers/sequences/SequenceSpriteFacts.h"

#include "layers/sequences/Keyframe.h"
#include "layers/sequences/KeyframeStore.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/Track.h"
#include "sprites/SpriteInfoBuiltins.h"

namespace {

// The key of a keyframe's first occupied channel; null when no channel holds one.
template <typename K>
K* FirstKey(Keyframe<K>* keyframe) {
    K* key = nullptr;
    if (keyframe) keyframe->channels->ForEach([&key](auto& element) { key = key ? key : element.value; });
    return key;
}

}  // namespace

void Sequence_ReadSpriteFacts(const TVObjectBase* object, SpriteSequenceFacts* facts) {
    const auto* sequence = static_cast<const CSequence*>(object);
    facts->speed = sequence->playbackSpeed;
    facts->speedType = sequence->playbackSpeedType;
    if (const CKeyFrameStore<CMessageEventKey>* store = sequence->messageEvents) {
        facts->hasMessageStore = true;
        for (int32_t i = 0; i < store->count; ++i) {
            Keyframe<CMessageEventKey>* keyframe = store->At(i);
            const CMessageEventKey* key = FirstKey(keyframe);
            // A null key ends the loop before keyframe is read, and a null event string is
            // reported as an empty message.
            for (int32_t m = 0; key && m < key->eventCount; ++m)
                facts->messages.push_back({keyframe->frame, key->events[m] ? key->events[m] : ""});
        }
    }
    if (!sequence->firstTrack) return;
    facts->hasTrack = true;
    // The track is asked for its own store, so unlike Track_GetKeyframeStore this follows no link;
    // a track without a store adds no frames.
    const IKeyframeStore* store = sequence->firstTrack->GetKeyframeStore();
    for (int32_t i = 0; store && i < store->GetCount(); ++i) {
        Keyframe<CSpriteFramesTrackKey>* keyframe = Keyframe_As<CSpriteFramesTrackKey>(store->keyframes[i]);
        if (const CSpriteFramesTrackKey* key = FirstKey(keyframe))
            facts->frames.push_back({keyframe->frame, keyframe->length, key->imageIndex});
    }
}
