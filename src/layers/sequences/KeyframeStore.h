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
    // Replaces the keyframes with these, in this order: no sorting, no duplicate check and no new
    // change stamp, as a script's replacement of the whole array does.
    void SetKeyframes(KeyframeBase* const* items, int32_t itemCount);

    KeyframeBase** keyframes = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

protected:
    // Room for one more keyframe at place, the later ones shifted up; the count grows by one.
    void InsertAt(int32_t place, KeyframeBase* keyframe);
};

template <typename K>
class CKeyFrameStore final : public IKeyframeStore {
public:
    using ChannelMap = typename Keyframe<K>::ChannelMap;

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
