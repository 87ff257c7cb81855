/*
 * Plays animations on numbered tracks and crossfades when a track switches. SetAnimation puts a
 * new entry on a track and, if there is a mix time, hangs the old one beneath it, which can form a
 * chain. Update only moves times forward and drops entries whose mix is over; Apply then poses the
 * skeleton, lower tracks first, and reports events. Each track owns its entry and each entry the
 * one it mixes from, so pointers handed out die with them.
 */
#include "sprites/skeleton/AnimationState.h"

#include "sprites/skeleton/Skeleton.h"

#include <algorithm>

namespace skeleton {

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
    // The pair is ordered: a mix set from one animation to another does not apply the other way
    // round.
    const auto found = mixes_.find({from, to});
    return found == mixes_.end() ? defaultMix : found->second;
}

void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration) {
    mixes_[{from, to}] = duration;
}

bool AnimationStateData::SetMixByName(const std::string& from, const std::string& to, float duration) {
    const Animation* a = data.FindAnimation(from);
    const Animation* b = data.FindAnimation(to);
    // An unknown name on either side changes nothing.
    if (!a || !b) return false;
    SetMix(a, b, duration);
    return true;
}

const Animation* AnimationState::EmptyAnimation() {
    // It has no timelines, so applying it writes nothing to the skeleton. Being static, it can be
    // pointed to by entries for the whole run.
    static const Animation empty{"<empty>", 0, {}};
    return &empty;
}

TrackEntry* AnimationState::GetCurrent(int32_t track) const {
    return track >= 0 && size_t(track) < tracks_.size() ? tracks_[size_t(track)].get() : nullptr;
}

TrackEntry* AnimationState::SetAnimation(int32_t track, const Animation* animation, bool loop) {
    if (track < 0 || !animation) return nullptr;
    if (size_t(track) >= tracks_.size()) tracks_.resize(size_t(track) + 1);
    auto entry = std::make_unique<TrackEntry>();
    entry->trackIndex = track;
    entry->animation = animation;
    entry->loop = loop;
    std::unique_ptr<TrackEntry>& slot = tracks_[size_t(track)];
    if (slot) {
        // Must come before the move below, which empties the slot.
        entry->mixDuration = data.GetMix(slot->animation, animation);
        // A switch without a mix leaves nothing to mix from.
        if (entry->mixDuration > 0) entry->mixingFrom = std::move(slot);
    }
    // If the old entry was not moved into the new one, this assignment destroys it.
    slot = std::move(entry);
    return slot.get();
}

TrackEntry* AnimationState::SetEmptyAnimation(int32_t track, float mixDuration) {
    TrackEntry* entry = SetAnimation(track, EmptyAnimation(), false);
    if (!entry) return nullptr;
    entry->mixDuration = mixDuration;
    if (mixDuration <= 0) entry->mixingFrom.reset();
    return entry;
}

void AnimationState::ClearTrack(int32_t track) {
    if (track >= 0 && size_t(track) < tracks_.size()) tracks_[size_t(track)].reset();
}

void AnimationState::ClearTracks() { tracks_.clear(); }

void AnimationState::Update(float delta) {
    delta *= timeScale;
    for (const auto& current : tracks_) {
        if (!current) continue;
        // trackTime runs at the entry's own speed as well as the state's, whereas mixTime below
        // follows the state's alone, so slowing an animation does not lengthen its fade.
        current->trackTime += delta * current->timeScale;
        // Each entry the current one replaces moves on with it until its mix is over.
        for (TrackEntry* entry = current.get(); entry->mixingFrom;) {
            TrackEntry* from = entry->mixingFrom.get();
            entry->mixTime += delta;
            if (entry->mixTime >= entry->mixDuration) {
                // Frees the replaced entry together with everything it was still mixing from. With
                // a duration of 0.2 and steps of 0.1, this happens on the second update.
                entry->mixingFrom.reset();
                break;
            }
            from->trackTime += delta * from->timeScale;
            entry = from;
        }
    }
}

namespace {

// The entries an entry mixes from first, fully, then the entry over them by how far its mix is.
void ApplyEntry(const TrackEntry& entry, Skeleton& skeleton, std::vector<const Event*>* events) {
    float alpha = 1;
    if (entry.mixingFrom) {
        // Passing null keeps fading-out entries from firing events.
        ApplyEntry(*entry.mixingFrom, skeleton, nullptr);
        // Halfway through the mix alpha is 0.5, so the new animation covers the old one by half.
        alpha = entry.mixDuration > 0 ? std::min(1.0f, entry.mixTime / entry.mixDuration) : 1;
    }
    entry.animation->Apply(skeleton, entry.trackLast, entry.trackTime, entry.loop, events, alpha);
}

}  // namespace

void AnimationState::Apply(Skeleton& skeleton) {
    struct Fired {
        int32_t track;
        const Event* event;
    };
    std::vector<Fired> fired;
    std::vector<const Event*> events;
    for (const auto& entry : tracks_) {
        if (!entry) continue;
        events.clear();
        ApplyEntry(*entry, skeleton, &events);
        // Set only after applying, so the next call collects just the events after this point.
        entry->trackLast = entry->trackTime;
        for (const Event* event : events) fired.push_back({entry->trackIndex, event});
    }
    // The listener hears the events after the pose, and may change the tracks as it does: each
    // event names its track's entry as it is at that moment.
    for (const Fired& each : fired) {
        // Tested for each event, as the listener may remove itself while handling one.
        if (!listener) break;
        TrackEntry* entry = GetCurrent(each.track);
        // If the listener has cleared the track meanwhile, it gets this temporary entry, which
        // carries just the track number and is gone after the call.
        TrackEntry gone;
        gone.trackIndex = each.track;
        listener(this, EVENT_KIND_EVENT, entry ? entry : &gone, each.event);
    }
}

}  // namespace skeleton
