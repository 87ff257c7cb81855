/*
 * Answers which keyframe of a store holds a position and which keyframes a move of the playback
 * head meets. The binary searches need the keyframes in ascending order of frame. FindCrossedKeys
 * cuts a move that wraps or bounces into at most two straight pieces and gives each to
 * FindKeyRange, which finds its outer keyframes with LastBefore. The searches report indices and
 * leave the store unchanged.
 */
#include "layers/sequences/KeyframeStore.h"

#include <algorithm>
#include <limits>

// The index must lie inside the store. With keyframes at 0 and 10, the first ends at 10 when
// stretched, or at 4 when its length is 4; a stretched last one has no end.
float IKeyframeStore::EndOf(int32_t index) const {
    const KeyframeBase* keyframe = keyframes[index];
    if (!keyframe->stretch) return keyframe->frame + keyframe->length;
    return index + 1 < count ? keyframes[index + 1]->frame : std::numeric_limits<float>::infinity();
}

int32_t IKeyframeStore::FindKeyAt(float position, float end) const {
    if (count == 0) return -1;
    int32_t lo = 0, hi = count;
    int32_t mid = count / 2;
    auto holds = [&](int32_t i) { return keyframes[i]->frame <= position && position < EndOf(i); };
    while (mid != lo) {
        if (holds(mid)) return mid;
        if (keyframes[mid]->frame <= position) {
            lo = mid;
        } else {
            hi = mid;
        }
        mid = (lo + hi) / 2;
    }
    // The loop stops before testing the index it closed in on, and with a single keyframe it does
    // not run at all.
    if (holds(mid)) return mid;
    // Spans exclude their end, so the very end of the sequence would belong to no keyframe. With
    // end 60 and a last keyframe from 50 to 60, position 60 still finds it.
    if (mid == count - 1 && position == end && EndOf(mid) == end) return mid;
    return -1;
}

// A stretched length is one less than the distance to the next keyframe: frames 10 and 20 give 9,
// though EndOf gives 20.
float IKeyframeStore::GetKeyLength(int32_t index, float end) const {
    if (index < 0 || index >= count) return 0.0f;
    const KeyframeBase* keyframe = keyframes[index];
    if (!keyframe->stretch) return keyframe->length;
    const float next = index + 1 < count ? keyframes[index + 1]->frame : end;
    return next - keyframe->frame - 1.0f;
}

// Index 0 is returned untested when no keyframe qualifies, so callers must rule that out first.
// For frames 0, 10, 20 and bound 10, the result is 1 with atBound and 0 without.
int32_t IKeyframeStore::LastBefore(float bound, bool atBound) const {
    int32_t lo = 0, hi = count;
    int32_t mid = count / 2;
    while (mid != lo) {
        const float frame = keyframes[mid]->frame;
        if (frame < bound || (atBound && frame == bound)) {
            lo = mid;
        } else {
            hi = mid;
        }
        mid = (lo + hi) / 2;
    }
    return mid;
}

bool IKeyframeStore::FindKeyRange(float from, float to, int32_t* first, int32_t* last, float direction, bool inclusive,
                                  float end) const {
    if (count == 0) return false;
    const float lo = std::min(from, to), hi = std::max(from, to);
    bool loCounts, hiCounts;
    // The end a move arrives at is left out, so 0 to 5 followed by 5 to 10 meets a keyframe at 5
    // once.
    if (direction > 0) {
        loCounts = true;
        hiCounts = inclusive && hi == end;
        if (hiCounts ? keyframes[0]->frame > hi : keyframes[0]->frame >= hi) return false;
    } else {
        hiCounts = true;
        loCounts = inclusive && lo == 0;
        if (keyframes[0]->frame > hi) return false;
    }
    const KeyframeBase* final = keyframes[count - 1];
    if (!final->stretch) {
        const float finalEnd = final->frame + final->length;
        if (finalEnd < lo || (finalEnd == lo && !loCounts)) return false;
    }
    int32_t from_ = LastBefore(lo, true);
    const float firstEnd = keyframes[from_]->frame + keyframes[from_]->length;
    if (firstEnd < lo || (firstEnd == lo && !loCounts)) ++from_;
    const int32_t to_ = LastBefore(hi, hiCounts);
    // The range fell into a gap. Keyframes 0 to 2 and 10 to 12 with a range of 5 to 8 give from_ 1
    // and to_ 0.
    if (to_ < from_) return false;
    // A backward move meets the keyframes from the last to the first.
    *first = from > to ? to_ : from_;
    *last = from > to ? from_ : to_;
    return true;
}

bool IKeyframeStore::FindCrossedKeys(int32_t mode, float inverseSpeed, float length, float previous, float head,
                                     float direction, int32_t first[2], int32_t last[2], bool inclusive,
                                     bool wrapped) const {
    first[0] = first[1] = last[0] = last[1] = -1;
    const float step = inverseSpeed > 0 ? 1.0f / inverseSpeed : 0.0f;
    bool found = false;
    auto range = [&](int32_t slot, float from, float to, float towards, bool counts, float end) {
        // The |= does not short-circuit, so the second piece is searched even when the first found
        // something.
        found |= FindKeyRange(from, to, &first[slot], &last[slot], towards, counts, end);
    };
    switch (mode) {
    case 0:
        range(0, previous, head, direction, inclusive, length);
        break;
    case 1:
        // With length 60, a forward move from 58 to 3 becomes 58 to 60 in slot 0 and 0 to 3 in
        // slot 1.
        if (direction > 0) {
            if (!wrapped && !(previous > head)) {
                range(0, previous, head, direction, inclusive, length);
            } else {
                if (!(inclusive && previous == length)) range(0, previous, length, direction, inclusive, length);
                range(1, 0, head, direction, inclusive, length);
            }
        } else {
            if (!wrapped && !(head > previous)) {
                range(0, previous, head, direction, inclusive, length);
            } else {
                if (!(inclusive && previous == 0)) range(0, previous, 0, direction, inclusive, length);
                range(1, length, head, direction, inclusive, length);
            }
        }
        break;
    case 2:
        // A move shorter than 99 percent of a step is a bounce.
        if (direction > 0) {
            // The direction is the one after the bounce, so the first piece runs against it. With
            // step 5, moving from 2 to 3 is too short: it is searched as 2 to 0, then 0 to 3.
            if (!wrapped && !(previous > head) && !(0.99f * step > head - previous)) {
                range(0, previous, head, direction, !inclusive, -1);
            } else {
                if (!(inclusive && previous <= 0)) range(0, previous, 0, -direction, false, -1);
                range(1, 0, head, direction, inclusive, length);
            }
        } else {
            if (!wrapped && !(head > previous) && !(0.99f * step > previous - head)) {
                range(0, previous, head, direction, !inclusive, -1);
            } else {
                if (!(inclusive && length <= previous)) range(0, previous, length, -direction, false, -1);
                range(1, length, head, direction, inclusive, length);
            }
        }
        break;
    default:
        return false;
    }
    return found;
}
