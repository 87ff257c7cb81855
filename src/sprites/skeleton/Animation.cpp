/*
 * Turns keyed timelines into changes on a Skeleton. Animation::Apply maps the running time to a
 * time within the animation, then sends each timeline either to ApplyTimeline, which writes the
 * pose, or to CollectEvents, which only gathers pointers. Posing goes through KeyAt for the key in
 * force, PercentAt for the way to the next, and a blend by alpha over what the skeleton already
 * holds. Because of that blend, the order of calls matters: a later Apply at alpha 1 replaces the
 * numbers an earlier one wrote, a smaller alpha mixes with them.
 */
#include "sprites/skeleton/Skeleton.h"
#include "sprites/skeleton/SkeletonModel.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {

// The key in force at time t (the last one at or before it), or -1 before the first key.
int32_t KeyAt(const Timeline& timeline, float t) {
    // Needs times in ascending order, which ReadKeys enforces. Among keys at the same time the
    // last wins: with times 0, 1, 1, 2 and t = 1, upper_bound stops at index 3 and the result is
    // 2.
    const auto after = std::upper_bound(timeline.times.begin(), timeline.times.end(), t);
    return int32_t(after - timeline.times.begin()) - 1;
}

// How far from `key` toward the next one the value is at t, through the key's curve; 0 at the last.
float PercentAt(const Timeline& timeline, int32_t key, float t) {
    const auto k = size_t(key);
    // The last key has no next one, so its value holds; the 0 also tells callers not to read a
    // following key. `key` must not be -1 here.
    if (k + 1 >= timeline.times.size()) return 0;
    const float span = timeline.times[k + 1] - timeline.times[k];
    // The curve gets the linear share of the span: keys at 1 and 3 with t = 1.5 give 0.25. The
    // span test keeps the division from dividing by zero.
    return timeline.CurvePercent(k, span > 0 ? (t - timeline.times[k]) / span : 0);
}

// The timeline's values at time t into out (ValuesPerKey of them); false before the first key.
// Angles go the short way round between keys.
bool ValuesAt(const Timeline& timeline, float t, float* out) {
    const int32_t key = KeyAt(timeline, t);
    if (key < 0) return false;
    const int32_t n = timeline.ValuesPerKey();
    // Values lie flat, key after key: with two values per key, key 3 starts at index 6.
    const float* from = &timeline.values[size_t(key * n)];
    const float percent = PercentAt(timeline, key, t);
    for (int32_t i = 0; i < n; ++i) {
        // Besides saving work, this keeps from[i + n] below from reading past the end at the last
        // key, where percent is 0.
        if (percent == 0) {
            out[i] = from[i];
            continue;
        }
        // For rotation from 170 to -170 the change is -340, which remainder turns into 20, so
        // halfway gives 180 and not 0.
        const float change = from[i + n] - from[i];
        out[i] = from[i] + (timeline.kind == TimelineKind::Rotate ? std::remainder(change, 360.0f) : change) * percent;
    }
    return true;
}

// At alpha 1 or more the target is returned as it is, free of rounding and of the current value.
// Below that, 10 toward 20 at 0.25 gives 12.5.
float Blend(float current, float target, float alpha) { return alpha >= 1 ? target : current + (target - current) * alpha; }

// Angles blend the short way round.
float BlendAngle(float current, float target, float alpha) {
    // From 350 toward 10 at 0.5 the step is 20 * 0.5, giving 360: the result is not wrapped back
    // into one turn.
    return alpha >= 1 ? target : current + std::remainder(target - current, 360.0f) * alpha;
}

void BlendColour(Colour& colour, const float* v, float alpha) {
    colour = {Blend(colour.r, v[0], alpha), Blend(colour.g, v[1], alpha), Blend(colour.b, v[2], alpha),
              Blend(colour.a, v[3], alpha)};
}

// A deform key's offset for float i of the attachment's deform (0 outside what the key lists).
float DeformAt(const DeformKey& key, size_t i) {
    // With offset 4 and two listed values, only floats 4 and 5 get a nonzero offset; the first
    // test also keeps the unsigned subtraction from wrapping.
    return i >= size_t(key.offset) && i - size_t(key.offset) < key.values.size() ? key.values[i - size_t(key.offset)]
                                                                                 : 0;
}

// Blends one attachment's deform into its slot. It does nothing while the slot shows another
// attachment, so an attachment timeline applied earlier in the same pass decides whether this one
// counts.
void ApplyDeform(const Timeline& timeline, Skeleton& skeleton, float t, float alpha) {
    Slot& slot = skeleton.slots[size_t(timeline.target)];
    const Attachment& attachment = *timeline.attachment;
    const int32_t key = KeyAt(timeline, t);
    if (slot.attachment != &attachment || key < 0) return;
    // Unweighted vertices are keyed as offsets from their setup places; weighted ones as offsets
    // of their bone-space places, which stay where the attachment has them.
    const bool bound = attachment.bones.empty();
    // Weighted vertices take three floats each, of which two are deformable: 12 floats give a
    // deform length of 8. ReadDeformTimelines checks keys against the same formula, so the two
    // must change together.
    const size_t length = bound ? attachment.vertices.size() : attachment.vertices.size() / 3 * 2;
    // A deform left by another attachment would be a wrong starting point for the blend, so it
    // restarts from the undeformed state: the setup vertices when unweighted, zeros when weighted.
    if (slot.deformFor != &attachment || slot.deform.size() != length) {
        slot.deform.assign(length, 0);
        if (bound) slot.deform = attachment.vertices;
        slot.deformFor = &attachment;
    }
    const DeformKey& from = timeline.deforms[size_t(key)];
    const float percent = PercentAt(timeline, key, t);
    // At percent 0 there may be no next key, so the key is paired with itself and the difference
    // below becomes 0.
    const DeformKey& to = percent == 0 ? from : timeline.deforms[size_t(key) + 1];
    for (size_t i = 0; i < length; ++i) {
        const float a = DeformAt(from, i);
        const float target = (bound ? attachment.vertices[i] : 0) + a + (DeformAt(to, i) - a) * percent;
        slot.deform[i] = Blend(slot.deform[i], target, alpha);
    }
}

// Draw order cannot be blended, so it takes no alpha and switches as soon as its key is reached.
void ApplyDrawOrder(const Timeline& timeline, Skeleton& skeleton, float t) {
    const int32_t key = KeyAt(timeline, t);
    if (key < 0) return;
    const auto& offsets = timeline.drawOrders[size_t(key)];
    // Kept between calls to reuse its memory, one per thread so that threads do not share the
    // buffer.
    thread_local std::vector<int32_t> order;
    // A key without offsets means the setup order, in which slots are drawn as they are stored.
    // Offsets that give no valid order end up there too.
    if (offsets.empty() || !DrawOrderFromOffsets(offsets, skeleton.slots.size(), &order)) {
        for (size_t i = 0; i < skeleton.slots.size(); ++i) skeleton.drawOrder[i] = &skeleton.slots[i];
        return;
    }
    for (size_t i = 0; i < order.size(); ++i) skeleton.drawOrder[i] = &skeleton.slots[size_t(order[i])];
}

// Handles first the kinds whose keys are not plain numbers, then reads the numbers once for the
// rest. Before a timeline's first key the skeleton is left as it is.
void ApplyTimeline(const Timeline& timeline, Skeleton& skeleton, float t, float alpha) {
    switch (timeline.kind) {
    case TimelineKind::Attachment: {
        const int32_t key = KeyAt(timeline, t);
        if (key < 0) return;
        Slot& slot = skeleton.slots[size_t(timeline.target)];
        slot.attachment = skeleton.GetAttachment(timeline.target, timeline.names[size_t(key)]);
        return;
    }
    case TimelineKind::Deform: ApplyDeform(timeline, skeleton, t, alpha); return;
    case TimelineKind::DrawOrder: ApplyDrawOrder(timeline, skeleton, t); return;
    case TimelineKind::Event: return;
    default: break;
    }
    // Must hold the values of the widest kind: two-colour uses seven, four for the light colour
    // and three for the dark.
    float v[7];
    if (!ValuesAt(timeline, t, v)) return;
    const auto target = size_t(timeline.target);
    switch (timeline.kind) {
    case TimelineKind::Colour: BlendColour(skeleton.slots[target].colour, v, alpha); return;
    case TimelineKind::TwoColour: {
        Slot& slot = skeleton.slots[target];
        BlendColour(slot.colour, v, alpha);
        // The dark colour has no keyed alpha; passing the slot's own back makes the blend leave it
        // unchanged.
        const float dark[4] = {v[4], v[5], v[6], slot.darkColour.a};
        BlendColour(slot.darkColour, dark, alpha);
        return;
    }
    case TimelineKind::IkConstraint: {
        IkConstraint& constraint = skeleton.ikConstraints[target];
        constraint.mix = Blend(constraint.mix, v[0], alpha);
        constraint.softness = Blend(constraint.softness, v[1], alpha);
        // ValuesAt has succeeded, so KeyAt cannot be -1 here. The flags step from key to key and
        // ignore alpha; 5, for example, means bendPositive and stretch without compress.
        const uint8_t flags = timeline.flags[size_t(KeyAt(timeline, t))];
        constraint.bendPositive = flags & 1;
        constraint.compress = flags & 2;
        constraint.stretch = flags & 4;
        return;
    }
    case TimelineKind::TransformConstraint: {
        TransformConstraint& constraint = skeleton.transformConstraints[target];
        constraint.rotateMix = Blend(constraint.rotateMix, v[0], alpha);
        constraint.translateMix = Blend(constraint.translateMix, v[1], alpha);
        constraint.scaleMix = Blend(constraint.scaleMix, v[2], alpha);
        constraint.shearMix = Blend(constraint.shearMix, v[3], alpha);
        return;
    }
    case TimelineKind::PathPosition: {
        PathConstraint& constraint = skeleton.pathConstraints[target];
        constraint.position = Blend(constraint.position, v[0], alpha);
        return;
    }
    case TimelineKind::PathSpacing: {
        PathConstraint& constraint = skeleton.pathConstraints[target];
        constraint.spacing = Blend(constraint.spacing, v[0], alpha);
        return;
    }
    case TimelineKind::PathMix: {
        PathConstraint& constraint = skeleton.pathConstraints[target];
        constraint.rotateMix = Blend(constraint.rotateMix, v[0], alpha);
        constraint.translateMix = Blend(constraint.translateMix, v[1], alpha);
        return;
    }
    default: break;
    }
    // The kinds left all target a bone, and their values are relative to its setup pose.
    Bone& bone = skeleton.bones[target];
    const BoneData& setup = *bone.data;
    switch (timeline.kind) {
    case TimelineKind::Rotate: bone.rotation = BlendAngle(bone.rotation, setup.rotation + v[0], alpha); break;
    case TimelineKind::Translate:
        bone.x = Blend(bone.x, setup.x + v[0], alpha);
        bone.y = Blend(bone.y, setup.y + v[1], alpha);
        break;
    case TimelineKind::Scale:
        // Scale keys multiply the setup where the other bone kinds add to it: setup 2 with key 1.5
        // gives 3.
        bone.scaleX = Blend(bone.scaleX, setup.scaleX * v[0], alpha);
        bone.scaleY = Blend(bone.scaleY, setup.scaleY * v[1], alpha);
        break;
    case TimelineKind::Shear:
        bone.shearX = Blend(bone.shearX, setup.shearX + v[0], alpha);
        bone.shearY = Blend(bone.shearY, setup.shearY + v[1], alpha);
        break;
    default: break;
    }
}

// Events keyed after `after` up to and including `upTo`.
void CollectEvents(const Timeline& timeline, float after, float upTo, std::vector<const Event*>* events) {
    // Leaving out the start and taking in the end lets consecutive updates share a boundary
    // without firing an event twice. The pointers lead into the timeline, so they last only as
    // long as it does.
    for (const Event& event : timeline.events)
        if (event.time > after && event.time <= upTo) events->push_back(&event);
}

}  // namespace

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* events,
                      float alpha) const {
    // A zero duration cannot loop, as the fmod and the divisions below would divide by it.
    const bool looping = loop && duration > 0;
    // With duration 2, time 5 poses at 1 when looping and holds at 2 otherwise.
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
            // The update crossed a loop's end: with duration 2, going from 1.5 to 2.5 collects the
            // keys after 1.5 up to 2, then those from 0 to 0.5. The -1 lets keys at 0 fire again.
            CollectEvents(timeline, lastInLoop, duration, events);
            CollectEvents(timeline, -1, t, events);
        }
    }
}

}  // namespace skeleton
