#include "sprites/skeleton/Skeleton.h"
#include "sprites/skeleton/SkeletonModel.h"

#include <cmath>

namespace skeleton {

namespace {

// The key in force at time t (the last one at or before it), or -1 before the first key.
int32_t KeyAt(const Timeline& timeline, float t) {
    int32_t key = -1;
    for (size_t i = 0; i < timeline.times.size() && timeline.times[i] <= t; ++i) key = int32_t(i);
    return key;
}

// The timeline's values at time t into out (ValuesPerKey of them); false before the first key.
bool ValuesAt(const Timeline& timeline, float t, float* out) {
    const int32_t key = KeyAt(timeline, t);
    if (key < 0) return false;
    const int32_t n = timeline.ValuesPerKey();
    const float* from = &timeline.values[size_t(key * n)];
    const size_t next = size_t(key) + 1;
    if (next >= timeline.times.size() || timeline.stepped[size_t(key)]) {
        for (int32_t i = 0; i < n; ++i) out[i] = from[i];
        return true;
    }
    const float span = timeline.times[next] - timeline.times[size_t(key)];
    const float fraction = span > 0 ? (t - timeline.times[size_t(key)]) / span : 0;
    const float* to = from + n;
    for (int32_t i = 0; i < n; ++i) out[i] = from[i] + (to[i] - from[i]) * fraction;
    return true;
}

float Blend(float current, float target, float alpha) { return alpha >= 1 ? target : current + (target - current) * alpha; }

// Angles blend the short way round.
float BlendAngle(float current, float target, float alpha) {
    return alpha >= 1 ? target : current + std::remainder(target - current, 360.0f) * alpha;
}

void ApplyTimeline(const Timeline& timeline, Skeleton& skeleton, float t, float alpha) {
    if (timeline.kind == TimelineKind::Attachment) {
        const int32_t key = KeyAt(timeline, t);
        if (key < 0) return;
        Slot& slot = skeleton.slots[size_t(timeline.target)];
        slot.attachment = skeleton.GetAttachment(timeline.target, timeline.names[size_t(key)]);
        return;
    }
    float v[4];
    if (timeline.kind == TimelineKind::Event || !ValuesAt(timeline, t, v)) return;
    if (timeline.kind == TimelineKind::Colour) {
        Colour& colour = skeleton.slots[size_t(timeline.target)].colour;
        colour = {Blend(colour.r, v[0], alpha), Blend(colour.g, v[1], alpha), Blend(colour.b, v[2], alpha),
                  Blend(colour.a, v[3], alpha)};
        return;
    }
    Bone& bone = skeleton.bones[size_t(timeline.target)];
    const BoneData& setup = *bone.data;
    switch (timeline.kind) {
    case TimelineKind::Rotate: bone.rotation = BlendAngle(bone.rotation, setup.rotation + v[0], alpha); break;
    case TimelineKind::Translate:
        bone.x = Blend(bone.x, setup.x + v[0], alpha);
        bone.y = Blend(bone.y, setup.y + v[1], alpha);
        break;
    case TimelineKind::Scale:
        bone.scaleX = Blend(bone.scaleX, setup.scaleX * v[0], alpha);
        bone.scaleY = Blend(bone.scaleY, setup.scaleY * v[1], alpha);
        break;
    default: break;
    }
}

// Events keyed after `after` up to and including `upTo`.
void CollectEvents(const Timeline& timeline, float after, float upTo, std::vector<const Event*>* events) {
    for (const Event& event : timeline.events)
        if (event.time > after && event.time <= upTo) events->push_back(&event);
}

}  // namespace

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* events,
                      float alpha) const {
    const bool looping = loop && duration > 0;
    const float t = time < 0 ? 0 : looping ? std::fmod(time, duration) : std::fmin(time, duration);
    for (const Timeline& timeline : timelines) {
        if (timeline.kind != TimelineKind::Event) {
            ApplyTimeline(timeline, skeleton, t, alpha);
            continue;
        }
        // Events fire once as the time passes them, once per loop; never when time goes back.
        if (!events || time < lastTime) continue;
        if (!looping) {
            CollectEvents(timeline, lastTime, std::fmin(time, duration), events);
            continue;
        }
        // A start before the first update (lastTime below 0) takes in keys at 0.
        const float lastLoop = lastTime < 0 ? 0 : std::floor(lastTime / duration);
        const float lastInLoop = lastTime < 0 ? -1 : lastTime - lastLoop * duration;
        const float loopNow = std::floor(time / duration);
        if (loopNow == lastLoop) {
            CollectEvents(timeline, lastInLoop, t, events);
        } else {
            CollectEvents(timeline, lastInLoop, duration, events);
            CollectEvents(timeline, -1, t, events);
        }
    }
}

}  // namespace skeleton
