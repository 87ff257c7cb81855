#pragma once

#include "layers/sequences/SequenceBase.h"
#include "layers/sequences/TrackKeys.h"
#include "runtime/containers/HashMap.h"

#include <cstdint>

// A span of frames of a track (frame and length) with one key per channel number. Keyframes of
// every key class share this part, so that a store can hold what a script hands it.
class KeyframeBase : public CSequenceBaseClass {
public:
    KeyframeBase();

    // The track kind of the keys it holds.
    virtual TrackType KeyType() const = 0;

    float frame = 0.0f;
    float length = 0.0f;
    uint8_t stretch = 0;
    uint8_t disabled = 0;
};

// A keyframe of one key class: its channel map from channel number to key.
template <typename K>
class Keyframe final : public KeyframeBase {
public:
    using ChannelMap = HashMap<int, K*>;

    Keyframe() : channels(new ChannelMap(1)) {}
    ~Keyframe() override { delete channels; }

    TrackType KeyType() const override { return K::kTrackType; }
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void RefreshChangeStamp() override;

    // Takes over a channel map that the caller built; the old one is freed.
    void TakeChannels(ChannelMap* map) {
        delete channels;
        channels = map;
    }

    ChannelMap* channels;
};

// The keyframe as one of key class K, or null when it holds keys of another class.
template <typename K>
Keyframe<K>* Keyframe_As(KeyframeBase* keyframe) {
    return keyframe && keyframe->KeyType() == K::kTrackType ? static_cast<Keyframe<K>*>(keyframe) : nullptr;
}

extern template class Keyframe<CGraphicTrackKey>;
extern template class Keyframe<CAudioTrackKey>;
extern template class Keyframe<CRealTrackKey>;
extern template class Keyframe<CColorTrackKey>;
extern template class Keyframe<CBoolTrackKey>;
extern template class Keyframe<CStringTrackKey>;
extern template class Keyframe<CSequenceTrackKey>;
extern template class Keyframe<CSpriteFramesTrackKey>;
extern template class Keyframe<CInstanceTrackKey>;
extern template class Keyframe<CMessageEventKey>;
extern template class Keyframe<CMomentEventKey>;
extern template class Keyframe<CTextTrackKey>;
extern template class Keyframe<CParticleTrackKey>;
