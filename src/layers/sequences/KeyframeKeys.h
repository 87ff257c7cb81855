#pragma once

#include "layers/sequences/KeyframeStore.h"

#include <cstdint>

// The keyframe of key class K at the index, or null when the index is outside the store or the
// store holds another kind there (a link may lead to a track of another kind).
template <typename K>
Keyframe<K>* KeyframeAt(const IKeyframeStore* store, int32_t index) {
    return store && index >= 0 && index < store->count ? Keyframe_As<K>(store->keyframes[index]) : nullptr;
}

// A keyframe's key: the one in the first occupied slot of its channel map; null without one.
template <typename K>
K* FirstKey(Keyframe<K>* keyframe) {
    K* first = nullptr;
    if (keyframe) keyframe->channels->ForEach([&first](auto& element) { first = first ? first : element.value; });
    return first;
}
