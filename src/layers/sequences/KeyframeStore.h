#pragma once

#include "layers/sequences/Keyframe.h"

#include <cstdint>

// The keyframes of a track, or of a sequence's message events or moments, ascending by frame when
// added through AddKeyframe. Scripts see it as a plain struct of class "SequenceKeyframeStore".
class IKeyframeStore : public CSequenceBaseClass {
public:
    IKeyframeStore();
    ~IKeyframeStore() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void RefreshChangeStamp() override;

    int32_t GetCount() const { return count; }
    // The track kind of the keys its keyframes hold.
    virtual TrackType KeyType() const = 0;
    // Replaces the keyframes with these, in this order: no sorting, no duplicate check and no new
    // change stamp, as a script's replacement of the whole array does.
    void SetKeyframes(KeyframeBase* const* items, int32_t itemCount);

    // The keyframe whose span holds the position, or -1. A position exactly at the sequence's end
    // still finds the last keyframe when that keyframe ends there.
    int32_t FindKeyAt(float position, float end) const;
    // The frames the keyframe covers; a stretched one up to the next keyframe (or the end).
    float GetKeyLength(int32_t index, float end) const;
    // The keyframes whose spans a move from `from` to `to` overlaps, first to last in the order the
    // head met them. Which end of the move counts follows the direction: the upper bound of a
    // forward move only when inclusive and at the end, the lower of a backward one only when
    // inclusive and at 0.
    bool FindKeyRange(float from, float to, int32_t* first, int32_t* last, float direction, bool inclusive,
                      float end) const;
    // The keyframes a step from previous to head crossed under a playback mode (0 once, 1 loop,
    // 2 ping-pong), as up to two ranges: a loop's wrap or a ping-pong's bounce splits the step at
    // the end it passed. An empty range has first -1.
    bool FindCrossedKeys(int32_t mode, float inverseSpeed, float length, float previous, float head, float direction,
                         int32_t first[2], int32_t last[2], bool inclusive, bool wrapped) const;

    KeyframeBase** keyframes = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

protected:
    // Where the keyframe's span ends: the next keyframe's position when it is stretched (none,
    // infinity, for the last), else its position plus its length.
    float EndOf(int32_t index) const;
    // The last index in [0, count) whose position is below the bound (or at it, with atBound); 0
    // when there is none.
    int32_t LastBefore(float bound, bool atBound) const;
    // Room for one more keyframe at place, the later ones shifted up; the count grows by one.
    void InsertAt(int32_t place, KeyframeBase* keyframe);
};

template <typename K>
class CKeyFrameStore final : public IKeyframeStore {
public:
    using ChannelMap = typename Keyframe<K>::ChannelMap;

    TrackType KeyType() const override { return K::kTrackType; }

    // A new keyframe holding the caller's channel map, at its place by frame. False, with nothing
    // changed and the map still the caller's, when a keyframe has that frame already.
    bool AddKeyframe(float frame, float length, bool stretch, bool disabled, ChannelMap* channels);

    Keyframe<K>* At(int32_t index) const {
        return index >= 0 && index < count ? Keyframe_As<K>(keyframes[index]) : nullptr;
    }
};

extern template class CKeyFrameStore<CGraphicTrackKey>;
extern template class CKeyFrameStore<CAudioTrackKey>;
extern template class CKeyFrameStore<CRealTrackKey>;
extern template class CKeyFrameStore<CColorTrackKey>;
extern template class CKeyFrameStore<CBoolTrackKey>;
extern template class CKeyFrameStore<CStringTrackKey>;
extern template class CKeyFrameStore<CSequenceTrackKey>;
extern template class CKeyFrameStore<CSpriteFramesTrackKey>;
extern template class CKeyFrameStore<CInstanceTrackKey>;
extern template class CKeyFrameStore<CMessageEventKey>;
extern template class CKeyFrameStore<CMomentEventKey>;
extern template class CKeyFrameStore<CTextTrackKey>;
extern template class CKeyFrameStore<CParticleTrackKey>;
