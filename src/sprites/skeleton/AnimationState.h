#pragma once

// Animations playing on a skeleton: numbered tracks, each with its current entry, mixing from the
// entry it replaced over a mix duration; higher tracks are applied over lower ones.

#include "sprites/skeleton/SkeletonModel.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace skeleton {

class Skeleton;

// Mix durations between pairs of animations; the default for pairs never set.
class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& skeletonData) : data(skeletonData) {}

    const SkeletonData& data;
    float defaultMix = 0;

    float GetMix(const Animation* from, const Animation* to) const;
    void SetMix(const Animation* from, const Animation* to, float duration);
    // False when either name is not an animation.
    bool SetMixByName(const std::string& from, const std::string& to, float duration);
    const std::map<std::pair<const Animation*, const Animation*>, float>& Mixes() const { return mixes_; }

private:
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
};

struct TrackEntry {
    int32_t trackIndex = 0;
    const Animation* animation = nullptr;
    bool loop = false;
    float trackTime = 0;
    float trackLast = -1;  // the track time events were last collected up to; -1 before the first
    float timeScale = 1;
    float mixDuration = 0;
    float mixTime = 0;
    std::unique_ptr<TrackEntry> mixingFrom;  // the entry this one replaces while they mix
};

// What the listener hears; only Event carries an event.
enum EventKind : int32_t {
    EVENT_KIND_START = 0,
    EVENT_KIND_INTERRUPT = 1,
    EVENT_KIND_END = 2,
    EVENT_KIND_COMPLETE = 3,
    EVENT_KIND_DISPOSE = 4,
    EVENT_KIND_EVENT = 5,
};

class AnimationState;
using AnimationStateListener = void (*)(AnimationState* state, int32_t kind, TrackEntry* entry, const Event* event);

class AnimationState {
public:
    explicit AnimationState(const AnimationStateData& stateData) : data(stateData) {}

    const AnimationStateData& data;
    void* rendererObject = nullptr;
    AnimationStateListener listener = nullptr;
    float timeScale = 1;

    // Starts the animation on the track, mixing from what played there by the pair's mix
    // duration; the previous entry is dropped at once when that is 0. Null for a negative track.
    TrackEntry* SetAnimation(int32_t track, const Animation* animation, bool loop);
    // Mixes the track out to nothing over the duration (at once for 0).
    TrackEntry* SetEmptyAnimation(int32_t track, float mixDuration);
    void ClearTrack(int32_t track);
    void ClearTracks();
    TrackEntry* GetCurrent(int32_t track) const;
    int32_t TrackCount() const { return int32_t(tracks_.size()); }

    // Moves every entry on by delta seconds (times their time scales); finished mixes end.
    void Update(float delta);
    // Poses the skeleton from the tracks; keyed events of the current entries reach the listener.
    void Apply(Skeleton& skeleton);

    // The animation of an empty entry: no timelines, no duration.
    static const Animation* EmptyAnimation();

private:
    std::vector<std::unique_ptr<TrackEntry>> tracks_;
};

}  // namespace skeleton
